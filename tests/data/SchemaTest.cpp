// The declaration of the database files: lookups, and widths that hold what the windows let
// the user type and what the programs copy from one table into another.

#include "Schema.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Finds a column in three steps: the file that declares the table, the table inside that file,
// then the column by name. A missing table or column throws std::runtime_error with its name.
// gtest reports the exception as a failure of the running test, so a misspelt entry in a case list
// fails with a readable message instead of dereferencing null.
const engine::FieldDef& fieldOf(const char* table, const char* column)
{
    // For an unknown table, fileOfTable gives an empty name (see the last check of the first
    // test), and the null check on t below ends the lookup.
    const QString file = data::fileOfTable(QString::fromUtf8(table));
    const data::TableDef* t = data::table(file, QString::fromUtf8(table));
    if (!t)
        throw std::runtime_error(std::string("no table ") + table);
    const engine::FieldDef* f = t->field(QString::fromUtf8(column));
    if (!f)
        throw std::runtime_error(std::string("no column ") + table + "." + column);
    return *f;
}

// Table names must be unique across all files regardless of letter case, because lookup by table
// name alone (fileOfTable) could not tell two such tables apart.
TEST(Schema, EveryTableLivesInOneFileAndIsFoundInAnyLetterCase)
{
    QSet<QString> seen;
    for (const auto& f : data::files())
        for (const auto& t : f.tables) {
            // Case folding makes "BEVET" and "bevet" the same key, so a clash between two files is
            // caught even when they spell the name in different cases; the message names the
            // second occurrence.
            EXPECT_FALSE(seen.contains(t.name.toCaseFolded())) << t.name.toStdString();
            seen.insert(t.name.toCaseFolded());
        }

    // Lower, upper and mixed case inputs all resolve, including letters with accents such as "Í"
    // and "á".
    EXPECT_EQ(data::fileOfTable(QStringLiteral("bevet")), QStringLiteral("vixrakt.kmx"));
    EXPECT_EQ(data::fileOfTable(QStringLiteral("CÍMZETT")), QStringLiteral("kitarol.mdb"));
    EXPECT_EQ(data::fileOfTable(QStringLiteral("regisztrálás")), QStringLiteral("regiszt.mdb"));
    ASSERT_NE(data::table(QStringLiteral("BETAROL.MDB"), QStringLiteral("cikkszám")), nullptr);
    // Case folding does not strip accents, so the unaccented spelling is a different, unknown
    // name.
    EXPECT_EQ(data::table(QStringLiteral("betarol.mdb"), QStringLiteral("Cikkszam")), nullptr); // accents count
    // table() looks only inside the file it is given, so a table declared in vixrakt.kmx is not
    // found through betarol.mdb.
    EXPECT_EQ(data::table(QStringLiteral("betarol.mdb"), QStringLiteral("BEVET")), nullptr);
    // An unknown name gives an empty QString rather than throwing.
    EXPECT_EQ(data::fileOfTable(QStringLiteral("nincs ilyen")), QString());
}

// Callers that walk data::files() see this fixed order; lszamla.mdb stays in the list even though
// it declares no tables.
TEST(Schema, FilesAreListedInTheMaintenanceOrder)
{
    QStringList names;
    for (const auto& f : data::files())
        names << f.name;
    EXPECT_EQ(names, (QStringList{"betarol.mdb", "vixrakt.kmx", "kitarol.mdb", "liftek.kmx", "lszamla.mdb",
                                  "parameter.kmx", "regiszt.mdb"}));
    EXPECT_TRUE(data::file(QStringLiteral("lszamla.mdb"))->tables.empty());
}

// These names appear elsewhere but have no declaration, so each must resolve to no file.
TEST(Schema, TablesNamedOnlyByTheMaintenanceListsAreNotDeclared)
{
    for (const char* name : {"users", "felhasználóreg", "paraméter", "betarolaskitarolas"})
        EXPECT_EQ(data::fileOfTable(QString::fromUtf8(name)), QString()) << name;
}

// Each limit is a lower bound: EXPECT_GE lets a column be wider than its entry box, but never
// narrower. The column must also be Text. For example, Cikkszám.LiftIrszam must hold at least 4
// characters.
TEST(Schema, TextColumnsHoldWhatTheirEntryBoxesTake)
{
    struct Case {
        const char* table;
        const char* column;
        int limit;
    };
    const Case cases[] = {
        {"Cikkszám", "cikkszám", 30},        {"Cikkszám", "megnevezés", 100},
        {"Cikkszám", "vámtarifaszám", 10},   {"Cikkszám", "mennyiségi egység", 5},
        {"Cikkszám", "MEGJEGYZES", 60},      {"Cikkszám", "FotoPath", 100},
        {"Cikkszám", "LiftAzonositó", 50},   {"Cikkszám", "KészáruCikkszám", 30},
        {"Cikkszám", "ErzekenyAru", 12},     {"Cikkszám", "LiftIrszam", 4},
        {"Bettorzs", "UzNev", 50},           {"Bettorzs", "UzIrszam", 7},
        {"Bettorzs", "UzSzamlaszam", 25},    {"Bettorzs", "EngVamhivatal", 30},
        {"Bettorzs", "BejelentoSzemKod", 12}, {"Bettorzs", "EngedelyezettExportoriEng", 15},
        {"Vámtarifaszám", "Vámtarifaszám", 10}, {"Vámtarifaszám", "Tarifális megnevezés", 255},
        {"Vámtarifaszám", "KulonosMertekegyseg", 3},
        {"BEVET", "MEGNEVEZES", 100},        {"BEVET", "GKTIPUS", 50},
        {"BEVET", "POLCSZAM", 20},           {"BEVET", "ITJ", 10},
        {"BEVET", "Cikkszám", 30},           {"KIVET", "VEVONEV", 60},
        {"KIVET", "VEVOADOSZ", 25},          {"KIVET", "VEVOSZEKH", 30},
        {"beraktar", "BerNev", 50},          {"beraktar", "BerSzamlaszam", 25},
        {"Címzett", "CimIrszam", 6},         {"Címzett", "VevoKodja", 20},
        {"Deviza", "Karbantarto Neve", 25},  {"DevizaKeresk", "DevizaNem", 3},
        {"EmblemaPath", "EmblemaPath", 100}, {"EmblemaPath", "InterfacePath", 100},
        {"Valutavalto", "Mit", 3},
    };
    // An unknown table or column makes fieldOf throw, which ends the whole test at that case; a
    // wrong type or width only records a failure, and the loop goes on.
    for (const auto& c : cases) {
        const auto& f = fieldOf(c.table, c.column);
        EXPECT_EQ(f.type, engine::FieldType::Text) << c.table << "." << c.column;
        EXPECT_GE(f.maxLength(), c.limit) << c.table << "." << c.column;
    }
}

// A value copied from one table into another must fit its new column, or the copy fails.
TEST(Schema, CopiedColumnsAreAtLeastAsWideAsTheirSources)
{
    // One copy path: the value of fromTable.fromColumn is written into toTable.toColumn. Both ends
    // are resolved through the declaration, not the files.
    struct Copy {
        const char* fromTable;
        const char* fromColumn;
        const char* toTable;
        const char* toColumn;
    };
    const Copy copies[] = {
        {"Cikkszám", "megnevezés", "BEVET", "MEGNEVEZES"},
        {"Cikkszám", "megnevezés", "KIVET", "MEGNEVEZES"},
        {"Cikkszám", "megnevezés", "BeepuloAnyagok", "Megnevezés"},
        {"Cikkszám", "cikkszám", "BEVET", "Cikkszám"},
        {"Cikkszám", "cikkszám", "KIVET", "CIKKSZAM"},
        {"Cikkszám", "cikkszám", "KIVET", "Cikkszám"},
        {"Cikkszám", "KészáruCikkszám", "KIVET", "KészáruCikkszám"},
        {"Cikkszám", "ARUKOD", "BEVET", "ARUKOD"},
        {"Cikkszám", "mennyiségi egység", "KIVET", "MENNY_EGYS"},
        {"Cikkszám", "Tárhely1", "BEVET", "POLCSZAM"},
        {"Cikkszám", "Tárhely1", "KIVET", "POLCSZAM"},
        {"Cikkszám", "LiftAzonositó", "BEVET", "GKTIPUS"},
        {"Cikkszám", "LiftAzonositó", "KIVET", "LiftAzonosito"},
        {"Cikkszám", "LiftAzonositó", "BeepuloAnyagok", "LiftAzonosito"},
        {"Cikkszám", "SZJ", "KIVET", "ITJ"},
        {"Vámtarifaszám", "Tarifális megnevezés", "Cikkszám", "tarifális megnevezés"},
        {"beraktar", "BerNev", "BEVET", "ELADONEV"},
        {"beraktar", "BerSzekhely", "BEVET", "ELADOSZEKH"},
        {"beraktar", "BerAdoszam", "BEVET", "ELADOADOSZ"},
        {"Címzett", "CimNev", "KIVET", "VEVONEV"},
        {"Címzett", "CimCim", "KIVET", "VEVOCIM"},
        {"Címzett", "CimAdoszam", "KIVET", "VEVOADOSZ"},
        {"Orszagjel", "Országjel", "beraktar", "BerOrszag"},
        {"Orszagjel", "Országjel", "Címzett", "CimOrszag"},
        {"BEVET", "MEGNEVEZES", "BeveteliBizonylat", "Megnevezés"},
        {"BEVET", "ELADONEV", "BeveteliBizonylat", "EladóNeve"},
        {"BEVET", "ELADOIRSZ", "BeveteliBizonylat", "EladóIrszám"},
        {"KIVET", "VEVONEV", "KiveteliBizonylat", "VevöNeve"},
        {"KIVET", "VEVOADOSZ", "KiveteliBizonylat", "VevöAdószám"},
        {"KIVET", "CIKKSZAM", "KiveteliBizonylat", "Cikkszám"},
        {"BEVET", "MEGNEVEZES", "LELTAR", "NEV"},
        {"BEVET", "MENNY_EGYS", "LELTAR", "ME"},
        {"BEVET", "SZAMLASZAM", "szlaid", "szla"},
        {"KIVET", "SZAMLASZAM", "szlaid", "szla"},
        {"BEVET", "ELADONEV", "szlaid", "ec"},
        {"KIVET", "VEVONEV", "szlaid", "ec"},
    };
    // Compares declared widths only. If Cikkszám.megnevezés declares 100 characters,
    // BEVET.MEGNEVEZES must declare 100 or more for that pair to pass.
    for (const auto& c : copies)
        EXPECT_GE(fieldOf(c.toTable, c.toColumn).maxLength(), fieldOf(c.fromTable, c.fromColumn).maxLength())
            << c.fromTable << "." << c.fromColumn << " -> " << c.toTable << "." << c.toColumn;
}

// columnIndex returns a zero-based position, compared case-insensitively but with accents kept,
// and -1 when nothing matches.
TEST(Schema, ColumnLookupIgnoresLetterCaseButNotAccents)
{
    const data::TableDef* kivet = data::table(QStringLiteral("vixrakt.kmx"), QStringLiteral("KIVET"));
    ASSERT_NE(kivet, nullptr);
    // Two columns that differ only by their accents are two columns.
    EXPECT_EQ(kivet->columnIndex(QStringLiteral("cikkszam")), 21);
    EXPECT_EQ(kivet->columnIndex(QStringLiteral("CIKKSZÁM")), 28);
    // SzámlaSzám stands at 26; the unaccented Szamlaszam is a different column, so the two indexes
    // differ.
    EXPECT_NE(kivet->columnIndex(QStringLiteral("Szamlaszam")), kivet->columnIndex(QStringLiteral("SzámlaSzám")));
    EXPECT_EQ(kivet->columnIndex(QStringLiteral("nincs")), -1);
}

} // namespace
