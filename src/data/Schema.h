#pragma once
// Every database file of a warehouse and every table in it, declared once.
//
// The same declaration creates the empty template files that an update delivers, tells any
// window or tool which columns a table has and in what order, and lets the maintenance tool
// compare an old file with the new structure. Column order is part of the definition: several
// windows and statements reach fields by position, so a column is never inserted in front of
// another one; new columns go to the end of their table.

#include "Database.h"
#include "Value.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace data {

// The database files of a warehouse folder, by the names the programs open them with.
inline constexpr char BetarolMdb[] = "betarol.mdb";     // articles, suppliers, operator, countries, tariffs, rates
inline constexpr char KitarolMdb[] = "kitarol.mdb";     // customers
inline constexpr char VixraktKmx[] = "vixrakt.kmx";     // the main database: movements, documents, inventory
inline constexpr char ParameterKmx[] = "parameter.kmx"; // currency pairs and program parameters
inline constexpr char LiftekKmx[] = "liftek.kmx";       // components built into lifts
inline constexpr char RegisztMdb[] = "regiszt.mdb";     // activity log and service parameters
inline constexpr char LszamlaMdb[] = "lszamla.mdb";     // kept for the maintenance tool's list; holds no table

// The folder beside the executables that holds the empty files of the current structure.
inline constexpr char TemplateFolderName[] = "Data";

// An index of a table: its columns, each compared as the column compares (text in Hungarian
// order, letter case ignored). Never unique, so that no index refuses a row the table takes.
struct IndexDef {
    QString name;
    QStringList columns;
};

struct TableDef {
    QString name;
    std::vector<engine::FieldDef> fields;
    // The indexes the windows' sorted reads, finds and filters rely on at warehouse size.
    std::vector<IndexDef> indexes;

    // Position of a column, letter case ignored (Hungarian letters too); -1 when missing.
    int columnIndex(const QString& column) const;
    const engine::FieldDef* field(const QString& column) const;
    QStringList columnNames() const;
};

struct FileDef {
    QString name;                  // bare file name, e.g. "betarol.mdb"
    std::vector<TableDef> tables;  // may be empty (lszamla.mdb)

    const TableDef* table(const QString& tableName) const; // letter case ignored
};

// One row that comes with the database: column name and value pairs.
using SeedRow = std::vector<std::pair<QString, engine::Value>>;

struct SeedTable {
    QString file;
    QString table;
    std::vector<SeedRow> rows;
};

// Every file, in the order the maintenance tool works through them.
const std::vector<FileDef>& files();
const FileDef* file(const QString& fileName);                             // letter case ignored
const TableDef* table(const QString& fileName, const QString& tableName); // letter case ignored
// The file that holds a table (every table name occurs in one file only); empty when unknown.
QString fileOfTable(const QString& tableName);

// The rows that every new warehouse starts with: the country codes, the service parameters
// and the operator record. Every other table starts empty.
const std::vector<SeedTable>& seedRows();

} // namespace data
