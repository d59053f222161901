// The activity log: which fields each kind of writer sets.
#include "Module1.h"
#include "EngineTestAccess.h"
#include "Naplo.h"
#include "support/Warehouse.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace engine;

namespace {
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
    struct Case { bool rights; QString window, tag; int lastSet; QString cimke; };
    const Case cases[] = {
        {true, {}, {}, 6, {}},                                  // article window's fault flag
        {false, {}, {}, 5, {}},                                 // rate window
        {true, "KivetbizonylatFormX", "Qv", 9, "Qv9"},          // issue-document list
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Module1::NaploIras(log.get(), QString::fromUtf8("Cikkszám hibás"), c.rights, c.window, c.tag));
        log->setBookmark(log->lastModified());
        EXPECT_EQ(log->value(0).asText(), "");
        EXPECT_EQ(log->value(2).asDateTime().date(), QDate::currentDate());
        EXPECT_TRUE(log->value(3).isTimeOnly());
        EXPECT_EQ(log->value(4).asText(), QString::fromUtf8("Cikkszám hibás"));
        EXPECT_EQ(log->value(5).asText(), QDir::toNativeSeparators(QDir::currentPath()));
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
    EXPECT_FALSE(Module1::NaploIras(nullptr, "x", true));
    auto log = Database::open("regiszt.mdb")->openRecordset(QString::fromUtf8("Regisztrálás"));
    test_hooks::failNext(test_hooks::Operation::Update, ErrorKind::CannotSave, QString::fromUtf8("Regisztrálás"));
    EXPECT_FALSE(Module1::NaploIras(log.get(), "x", true));
    EXPECT_EQ(log->editMode(), EditMode::None);
    EXPECT_EQ(Database::open("regiszt.mdb")->recordCount(QString::fromUtf8("Regisztrálás")), 0);
    EXPECT_TRUE(Module1::NaploIras(log.get(), "y", true));   // the next one goes in
}

TEST(Naplo, ARowWrittenWithAnotherFilesChangeIsSavedWithItOrNotAtAll)
{
    Warehouse wh;
    Vars vars;
    auto betarol = Database::open("betarol.mdb");
    const QString naploFajl = Database::resolvePath("regiszt.mdb");
    betarol->attach(naploFajl);
    const QString tabla = QString::fromUtf8("Regisztrálás");

    // The change it records fails: the log row goes with it.
    EXPECT_THROW(betarol->transaction([&] {
        Module1::NaploIras(*betarol, naploFajl, "x", true, "UzemeltetokForm", "Qv");
        betarol->execute("UPDATE Bettorzs SET UzNev = ?", {Value("A")});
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
    EXPECT_EQ(log->value(9).asText(), "Qv9");
    EXPECT_EQ(betarol->scalar("SELECT UzNev FROM Bettorzs").asText(), "B");
}
