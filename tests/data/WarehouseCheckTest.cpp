// The checks that read a warehouse file to tell whether it can be used, asked while a connection
// of this process is in the middle of a change of that file: they read it and leave the change's
// write lock standing, so that no other program writes beside that change.
#include "Database.h"
#include "WarehouseCheck.h"
#include "support/Warehouse.h"

#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Whether another program could begin a change of the file now: BUSY or FREE, as SQLite answers
// its BEGIN IMMEDIATE without waiting.
std::string anotherProgramsBegin(const QString& path)
{
    QProcess peer;
    peer.start(QStringLiteral(LOCK_PEER), {QStringLiteral("canwrite"), path});
    EXPECT_TRUE(peer.waitForFinished(30000));
    return QString::fromUtf8(peer.readAllStandardOutput()).trimmed().toStdString();
}

} // namespace

TEST(WarehouseCheck, ReadingAFileBesideAChangeOfThisProcessKeepsTheChangesWriteLock)
{
    Warehouse wh;
    const QString path = wh.file(QStringLiteral("vixrakt.kmx"));
    struct Check {
        const char* name;
        std::function<QString()> run;
    };
    const Check checks[] = {
        {"the start-up's check of header, tables and length",
         [&] { return data::warehouseFileProblem(path, QStringLiteral("vixrakt.kmx"), false); }},
        {"the start-up's check of every page", [&] { return data::warehouseFileProblem(path, QStringLiteral("vixrakt.kmx"), true); }},
        {"a window's look for damage", [&] { return data::damageOf(path, QStringLiteral("BEVET"), true); }},
    };
    auto db = engine::Database::open(path);
    for (const Check& c : checks) {
        SCOPED_TRACE(c.name);
        db->transaction([&] {
            db->execute(QStringLiteral("INSERT INTO BEVET (MEGNEVEZES, MENNYISEG) VALUES (?, ?)"),
                        {engine::Value(QStringLiteral("Csavar")), engine::Value(2.0)});
            ASSERT_EQ(anotherProgramsBegin(path), "BUSY") << "the change holds the write lock";

            EXPECT_EQ(c.run(), QString()) << "a whole file";

            EXPECT_EQ(anotherProgramsBegin(path), "BUSY") << "another program would write beside this change";
        });
    }
    EXPECT_EQ(anotherProgramsBegin(path), "FREE");
}
