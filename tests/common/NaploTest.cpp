// The activity log: which fields each kind of writer sets.
#include "Module1.h"
#include "EngineTestAccess.h"
#include "Naplo.h"
#include "ScriptedDialogs.h"
#include "support/Warehouse.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace engine;

namespace {
// Sets the module's shared variables to known values before each test. Field 9 is later expected
// as the tag followed by this "9", so "Qv" gives "Qv9".
struct Vars {
    Vars()
    {
        Module1::JogosultsagSzint = "0";
        Module1::VerzioJel = "9";
        Module1::FelhasznaloKod.clear();
        Module1::FelhasznaloNev.clear();
    }
};
} // namespace

TEST(Naplo, EachWriterSetsItsFields)
{
    Warehouse wh;
    Vars vars;
    auto log = Database::open("regiszt.mdb")->openRecordset(QString::fromUtf8("Regisztrálás"));
    // lastSet is the highest field, from 6 to 9, that the writer must fill; those above it must
    // stay Null. The case without rights has lastSet 5, so even field 6 stays Null.
    struct Case { bool rights; QString window, tag; int lastSet; QString cimke; };
    const Case cases[] = {
        {true, {}, {}, 6, {}},                                  // article window's fault flag
        {false, {}, {}, 5, {}},                                 // rate window
        {true, "KivetbizonylatFormX", "Qv", 9, "Qv9"},          // issue-document list
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Module1::NaploIras(log.get(), QString::fromUtf8("Cikkszám hibás"), c.rights, c.window, c.tag));
        // Moves onto the row just written before reading its fields.
        log->setBookmark(log->lastModified());
        EXPECT_EQ(log->value(0).asText(), "");
        EXPECT_EQ(log->value(2).asDateTime().date(), QDate::currentDate());
        EXPECT_TRUE(log->value(3).isTimeOnly());
        EXPECT_EQ(log->value(4).asText(), QString::fromUtf8("Cikkszám hibás"));
        EXPECT_EQ(log->value(5).asText(), QDir::toNativeSeparators(QDir::currentPath()));
        // The check is exact: fields up to lastSet must be filled, and every one after it must be
        // Null.
        for (int f = 6; f <= 9; ++f) EXPECT_EQ(!log->value(f).isNull(), f <= c.lastSet) << "field " << f;
        if (c.lastSet == 9) {
            EXPECT_EQ(log->value(7).asText(), c.window);
            EXPECT_EQ(log->value(8).asInt(), 0);
            EXPECT_EQ(log->value(9).asText(), c.cimke);
        }
        if (c.rights) EXPECT_EQ(log->value(6).asInt(), 0);
    }
}

TEST(Naplo, AFailedRowIsDroppedWithoutAWord)
{
    Warehouse wh;
    Vars vars;
    // A missing recordset is answered with false, not with an exception.
    EXPECT_FALSE(Module1::NaploIras(nullptr, "x", true));
    auto log = Database::open("regiszt.mdb")->openRecordset(QString::fromUtf8("Regisztrálás"));
    // The hook makes the next save on the log table fail with CannotSave. The writer must return
    // false, leave the recordset out of edit mode and save nothing, so that the call after it can
    // still append.
    test_hooks::failNext(test_hooks::Operation::Update, ErrorKind::CannotSave, QString::fromUtf8("Regisztrálás"));
    EXPECT_FALSE(Module1::NaploIras(log.get(), "x", true));
    EXPECT_EQ(log->editMode(), EditMode::None);
    EXPECT_EQ(Database::open("regiszt.mdb")->recordCount(QString::fromUtf8("Regisztrálás")), 0);
    EXPECT_TRUE(Module1::NaploIras(log.get(), "y", true));   // the next one goes in
}

// The overload that takes a database and the log file's path writes its row inside the caller's
// transaction. The log row and the change it records are therefore committed or rolled back
// together.
TEST(Naplo, ARowWrittenWithAnotherFilesChangeIsSavedWithItOrNotAtAll)
{
    Warehouse wh;
    Vars vars;
    auto betarol = Database::open("betarol.mdb");
    const QString naploFajl = Database::resolvePath("regiszt.mdb");
    // The log file is attached so that one transaction on betarol.mdb covers both files.
    betarol->attach(naploFajl);
    const QString tabla = QString::fromUtf8("Regisztrálás");

    // The change it records fails: the log row goes with it.
    EXPECT_THROW(betarol->transaction([&] {
        Module1::NaploIras(*betarol, naploFajl, "x", true, "UzemeltetokForm", "Qv");
        betarol->execute("UPDATE Bettorzs SET UzNev = ?", {Value("A")});
        // Throwing inside the transaction rolls back the log row along with the Bettorzs update,
        // leaving the log table empty.
        throw DbError(ErrorKind::CannotSave, "x");
    }),
                 DbError);
    EXPECT_EQ(Database::open("regiszt.mdb")->recordCount(tabla), 0);

    betarol->transaction([&] {
        Module1::NaploIras(*betarol, naploFajl, QString::fromUtf8("Üzemeltető módosítás"), true, "UzemeltetokForm", "Qv");
        betarol->execute("UPDATE Bettorzs SET UzNev = ?", {Value("B")});
    });
    auto log = Database::open("regiszt.mdb")->openRecordset(tabla);
    ASSERT_EQ(log->recordCount(), 1);
    EXPECT_EQ(log->value(2).asDateTime().date(), QDate::currentDate());
    EXPECT_TRUE(log->value(3).isTimeOnly());
    EXPECT_EQ(log->value(4).asText(), QString::fromUtf8("Üzemeltető módosítás"));
    EXPECT_EQ(log->value(5).asText(), QDir::toNativeSeparators(QDir::currentPath()));
    EXPECT_EQ(log->value(6).asInt(), 0);
    EXPECT_EQ(log->value(7).asText(), "UzemeltetokForm");
    EXPECT_EQ(log->value(8).asInt(), 0);
    // The transaction writer fills fields 6 to 9 like the window writer: 6 holds 0, 7 the window
    // name, 8 holds 0, and 9 the tag followed by the version mark.
    EXPECT_EQ(log->value(9).asText(), "Qv9");
    EXPECT_EQ(betarol->scalar("SELECT UzNev FROM Bettorzs").asText(), "B");
}

namespace {
// Reads the whole file, so the test can prove afterwards that no byte changed.
QByteArray tartalom(const QString& fajl)
{
    QFile f(fajl);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}
} // namespace

// Damages the log file in two ways and then expects every append to be refused. The file must stay
// byte for byte as it was after the damage, and exactly one message must name the file.
TEST(Naplo, ADamagedLogIsNotWrittenAndTheAppendThatFindsItSaysSoOnce)
{
    const QString tabla = QString::fromUtf8("Regisztrálás");
    struct Case {
        const char* name;
        bool whileOpen;   // the window's log is open when the file is damaged
        std::function<void()> damage;
    };
    const Case cases[] = {
        // SQLite reads the missing end as zeros: only the file's length tells.
        {"cut inside its last page", false,
         [] {
             QFile f("regiszt.mdb");
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // Cuts the last 1000 bytes off the file.
             ASSERT_TRUE(f.resize(f.size() - 1000));
         }},
        // Another workstation's row makes the window read the file again; the page the next row
        // goes into has failed on the disk.
        {"the page the next row goes into, while the log is open", true,
         [&] {
             // A separate connection adds a row, as another workstation would, before the damage
             // is done.
             Database::openIsolated("regiszt.mdb")->execute("INSERT INTO [Regisztrálás] (RegTevekenyseg) VALUES ('másik gép')");
             QFile f("regiszt.mdb");
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.seek(f.size() - 4096));
             // Overwrites the file's last 4096 bytes with one repeated byte value.
             f.write(QByteArray(4096, char(0xA5)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Warehouse wh;
        Vars vars;
        ui::ScriptedDialogs d;
        // Any dialog the script did not plan for fails the test, so an unexpected second message
        // or question is caught.
        d.onUnexpected = [](const QString& p) { ADD_FAILURE() << p.toStdString(); };
        auto db = Database::open("regiszt.mdb");
        // Adds 300 rows whose text is the row number repeated 40 times: forty 7s for row 7, and 80
        // characters for row 12. This makes the file much larger than the bytes the damage step
        // cuts or overwrites.
        db->transaction([&] {
            for (int i = 0; i < 300; ++i)
                db->execute("INSERT INTO [Regisztrálás] (RegTevekenyseg) VALUES (?)", {Value(QString::number(i).repeated(40))});
        });
        std::unique_ptr<Recordset> log;
        // In this case the recordset is opened and written through before the damage, so the
        // writer meets the damage through a log it already holds.
        if (c.whileOpen) {
            log = db->openRecordset(tabla);
            ASSERT_TRUE(Module1::NaploIras(log.get(), "a", true));
        }
        c.damage();
        if (!log) log = db->openRecordset(tabla);
        // Snapshot taken after the damage and before any write attempt.
        const QByteArray before = tartalom("regiszt.mdb");

        EXPECT_FALSE(Module1::NaploIras(log.get(), "b", true));
        // The second attempt is refused too, but must not show the message again.
        EXPECT_FALSE(Module1::NaploIras(log.get(), "c", true));
        // Nor with another file's change (the operator window's save): that change is refused.
        auto betarol = Database::open("betarol.mdb");
        betarol->attach(wh.file("regiszt.mdb"));
        // The transaction overload throws DbError, so the caller's betarol.mdb change is refused
        // together with the log row.
        EXPECT_THROW(betarol->transaction([&] { Module1::NaploIras(*betarol, wh.file("regiszt.mdb"), "d", true); }), DbError);

        EXPECT_TRUE(tartalom("regiszt.mdb") == before) << "the damaged log was written";
        // One message for all three refused appends.
        ASSERT_EQ(d.messageCount(), 1);
        EXPECT_TRUE(d.lastMessage().text.contains(QString::fromUtf8("regiszt.mdb adatbázis sérült"))) << d.lastMessage().text.toStdString();
        EXPECT_TRUE(d.lastMessage().text.contains(QDir::toNativeSeparators(wh.file("regiszt.mdb")))) << d.lastMessage().text.toStdString();
        log.reset();
    }
}
