#pragma once
// The statements of the warehouse windows are written in the original engine's dialect:
// [bracketed names], "double-quoted texts", #MM/DD/YYYY# dates, `&` joining texts, IIF,
// ISNULL, FIRST/LAST, Top N, True/False, [file].[table]. This translator turns them into
// SQLite text. It never puts a value into the text: values stay bound parameters.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace engine::jet {

struct Context {
    // A table named in a FROM, JOIN, INTO or UPDATE position, as written: the SQLite text
    // to put there (schema-qualified for an attached table), or nullopt to quote it as it is.
    std::function<std::optional<QString>(const QString&)> table;
    // Any other name: its exact spelling when it is a known table or column, else nullopt.
    std::function<std::optional<QString>(const QString&)> name;
    // [path].[table]: attaches the file and gives the SQLite text of the table.
    std::function<QString(const QString& path, const QString& table)> external;
};

QString translate(const QString& sql, const Context& ctx);

// The parts of a single-table select without grouping, joins or Top: such a source can be
// read as an updatable keyset. Texts are still in the original dialect.
struct SimpleSelect {
    QString selectList;   // "*" or a list of plain column names
    QStringList columns;  // the names of that list; empty for "*"
    QString table;        // as written, brackets removed
    QString where;        // empty when none
    QString orderBy;      // empty when none
};
std::optional<SimpleSelect> parseSimpleSelect(const QString& sql);

// True when the text is only a table name (a record source naming a table).
bool isBareTableName(const QString& source, QString* name = nullptr);

// An SQLite identifier in double quotes.
QString quoteIdent(const QString& name);

// Reads "#03/21/2013#"-style and ISO texts; invalid QDateTime when it is no date.
struct ParsedDate { bool ok = false; int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0; bool hasTime = false; bool hasDate = true; };
ParsedDate parseJetDate(const QString& text);

} // namespace engine::jet
