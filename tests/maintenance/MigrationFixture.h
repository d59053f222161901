/*
 * Shared setup for the maintenance tests. SetUp copies every file of the built Data folder into a
 * temporary template folder, points the Form1 singleton at that folder and fixes its clock. The
 * free helpers read and write warehouse files directly through SQLite or the engine. Each helper
 * opens its own connection through openIsolated for the length of one call, so a test can use them
 * before and after a run of the tool. The fixture's work, templ and backup turn bare file names
 * into paths inside the warehouse, the template folder and the backup folder.
 */
#pragma once
// A warehouse folder made from the templates, a template folder of the test's own that a test
// may change, and the tool's window pointed at them, with a clock that stands still so that
// the backup folder's name is known.
#include "Database.h"
#include "DorvalinTestAccess.h"
#include "EngineTestAccess.h"
#include "Form1.h"
#include "ScriptedDialogs.h"
#include "support/Warehouse.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>

// The seven warehouse files, built once on first use; hashes() and the tests that walk the
// warehouse go by this list, so a file left out here is seen by neither.
inline const QStringList& warehouseFiles()
{
    static const QStringList f = {"betarol.mdb", "vixrakt.kmx", "kitarol.mdb", "liftek.kmx",
                                  "lszamla.mdb", "parameter.kmx", "regiszt.mdb"};
    return f;
}

// A file that cannot be opened gives an empty array instead of a hash, so in hashes() two missing
// files compare equal.
inline QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// Every row of a table, oldest first, each as its values joined by '|' ("-" for Null).
inline QStringList rowsOf(const QString& path, const QString& table, const QString& columns = QStringLiteral("*"))
{
    auto db = engine::Database::openIsolated(path);
    // Only the table name is quoted; columns is spliced in raw, so a caller may pass a list or
    // quoted names, as in "\"cikkszám\", MENNYISEG".
    const QByteArray sql = QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(columns, table).toUtf8();
    sqlite3_stmt* st = nullptr;
    QStringList out;
    // A statement that does not prepare records a failure with SQLite's message and the SQL, then
    // returns an empty list, so the test carries on and its later comparisons fail as well.
    if (sqlite3_prepare_v2(engine::test_access::handle(*db), sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(engine::test_access::handle(*db)) << " in " << sql.constData();
        return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        // A NULL column becomes "-" while an empty text stays empty: a row with "P1" and a NULL
        // reads "P1|-", and a row with an empty text and a NULL reads "|-".
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            row << (sqlite3_column_type(st, c) == SQLITE_NULL
                        ? QStringLiteral("-")
                        : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
        out << row.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    return out;
}

inline QStringList columnsOf(const QString& path, const QString& table)
{
    QStringList out;
    // A table the engine does not know gives an empty list, not a failure.
    const std::optional<engine::TableInfo> t = engine::Database::openIsolated(path)->tableDef(table);
    if (t)
        for (const auto& f : t->fields) out << f.name;
    return out;
}

// Rows of text values into a table of a file.
inline void addRows(const QString& path, const QString& table, const QStringList& columns,
                    const std::vector<QStringList>& rows)
{
    // With no rows, no connection is opened at all.
    if (rows.empty()) return;
    auto db = engine::Database::openIsolated(path);
    QStringList brackets, marks;
    for (const QString& c : columns) {
        brackets << QLatin1Char('[') + c + QLatin1Char(']');
        marks << QStringLiteral("?");
    }
    // One statement text serves every row, with bracketed names and one ? per column: columns
    // {"MEGNEVEZES", "ARUKOD"} into BEVET give INSERT INTO [BEVET] ([MEGNEVEZES],[ARUKOD]) VALUES
    // (?,?). Every value is bound as text.
    const QString sql = QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)").arg(table, brackets.join(','), marks.join(','));
    for (const QStringList& r : rows) {
        engine::Params p;
        for (const QString& v : r) p.push_back(engine::Value(v));
        db->execute(sql, p);
    }
}

// A table of text columns with its rows, in a file that exists.
inline void makeTable(const QString& path, const QString& table, const QStringList& columns,
                      const std::vector<QStringList>& rows = {})
{
    {
        // The block ends the connection that creates the table before addRows opens its own on the
        // same file.
        auto db = engine::Database::openIsolated(path);
        std::vector<engine::FieldDef> fields;
        for (const QString& c : columns) fields.push_back(engine::FieldDef{c, engine::FieldType::Text, 50, {}, false});
        db->createTable(table, fields);
    }
    addRows(path, table, columns, rows);
}

// The backup copy's hook for one test.
struct MasolasiHorog {
    // The hook lives in the shared maintenance::test_hooks slot only while this object does; the
    // destructor empties the slot, so a test that leaves early through a failed ASSERT does not
    // pass its hook on to the next test.
    explicit MasolasiHorog(std::function<bool(const QString&, qint64)> f) { maintenance::test_hooks::mentesMasolas = std::move(f); }
    ~MasolasiHorog() { maintenance::test_hooks::mentesMasolas = nullptr; }
};

class MigrationTest : public ::testing::Test {
protected:
    // Names the backup folder of a run under the clock fixed in SetUp; backup() builds its paths
    // inside it.
    static constexpr char Backup[] = "SAVE-20130305-140709";

    void SetUp() override
    {
        const QDir built(QCoreApplication::applicationDirPath() + QStringLiteral("/Data"));
        // Tests change only their own copies, so the built templates beside the binary stay as
        // they are for every other test.
        for (const QString& f : built.entryList(QDir::Files)) QFile::copy(built.filePath(f), templ(f));
        // Any dialog the test did not script becomes a failure of the current test, reported with
        // its text.
        dialogs.onUnexpected = [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); };
        form = &Form1::instance();
        form->setSablonMappa(templates.path());
        form->setOra([] { return QDateTime(QDate(2013, 3, 5), QTime(14, 7, 9)); });
    }
    void TearDown() override { ui::Forms::clear(); }

    QString work(const QString& name) const { return warehouse.file(name); }
    QString templ(const QString& name) const { return templates.filePath(name); }
    QString backup(const QString& name) const { return warehouse.file(QLatin1String(Backup) + QLatin1Char('/') + name); }

    std::map<QString, QByteArray> hashes(const QString& folder) const
    {
        std::map<QString, QByteArray> out;
        for (const QString& f : warehouseFiles()) out[f] = fileHash(QDir(folder).filePath(f));
        return out;
    }
    // bar gives null when no progress bar has that name; caption needs a label of that name to
    // exist.
    QProgressBar* bar(const char* name) const { return form->findChild<QProgressBar*>(QLatin1String(name)); }
    QString caption(const char* name) const { return form->findChild<QLabel*>(QLatin1String(name))->text(); }

    QTemporaryDir templates;
    Warehouse warehouse;
    ui::ScriptedDialogs dialogs;
    Form1* form = nullptr;
};
