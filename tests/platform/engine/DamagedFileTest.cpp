// A database file found damaged while the program runs is not written again in this run; a
// sound file put at its path afterwards (a maintenance run's new file) is written as any other.
#include "Database.h"
#include "support/DamagedPage.h"
#include "support/TempFolder.h"

#include <cstdio>

using namespace engine;

TEST(DamagedFile, ASoundFilePutAtADamagedFilesPathIsWrittenAsAnyOther)
{
    TempFolder folder;
    const QString path = folder.file("vixrakt.kmx");
    {
        // Fills T with 300 rows, each a number repeated 30 times, in one transaction.
        auto db = Database::create(path);
        db->execute("CREATE TABLE T (x TEXT)");
        db->transaction([&] {
            for (int i = 0; i < 300; ++i) db->execute("INSERT INTO T VALUES (?)", {Value(QString::number(i).repeated(30))});
        });
    }
    // The sound bytes are taken after the first connection has closed.
    const QByteArray sound = support::bytesOf(path);
    {
        auto db = Database::open(path);
        // The file is damaged while a connection is open; both a read and a write on it must be
        // refused with a message naming the file.
        support::damageLastPageOf(path, "T");
        for (const char* sql : {"SELECT max(x) FROM T", "INSERT INTO T VALUES ('y')"}) {
            try {
                db->execute(sql);
                ADD_FAILURE() << sql << " not refused";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("A(z) vixrakt.kmx adatbázis sérült"))) << e.message().toStdString();
            }
        }
    }
    {
        // The sound copy is written under another name and then renamed over the damaged path, so
        // a new file stands where the damaged one was.
        QFile fresh(folder.file("uj.kmx"));
        ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
        ASSERT_EQ(fresh.write(sound), sound.size());
    }
    ASSERT_EQ(std::rename(QFile::encodeName(folder.file("uj.kmx")).constData(), QFile::encodeName(path).constData()), 0);
    // A new connection to the replaced file must write again; execute returns the count of rows
    // inserted.
    EXPECT_EQ(Database::open(path)->execute("INSERT INTO T VALUES ('y')"), 1);
}

TEST(DamagedFile, ADamagedFileReadThroughALinkIsTheOneNamedAndTheLinkingFileIsWrittenAsBefore)
{
    TempFolder folder;
    auto master = Database::create(folder.file("betarol.mdb"));
    master->createTable("Cikkszám", {{"cikkszám", FieldType::Text, 60}});
    master->transaction([&] {
        for (int i = 0; i < 300; ++i) master->execute("INSERT INTO Cikkszám VALUES (?)", {Value(QString::number(i).repeated(20))});
    });
    auto main = Database::create(folder.file("vixrakt.kmx"));
    main->createTable("BEVET", {{"Cikkszám", FieldType::Text, 60}});
    // Links the master's table into vixrakt.kmx through a ";DATABASE=" connection string with the
    // master's path.
    main->createLink("Cikkszám", "Cikkszám", ";DATABASE=" + master->path());
    support::damageLastPageOf(master->path(), "Cikkszám");

    try {
        // The damage is reached through the link, so the error must name betarol.mdb and its full
        // path, not the linking file.
        main->scalar("SELECT max(cikkszám) FROM Cikkszám");
        ADD_FAILURE() << "the damaged page was read";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8("A(z) betarol.mdb adatbázis sérült"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(master->path())) << e.message().toStdString();
    }
    // The linking file is not held damaged: its own table still takes a row.
    EXPECT_EQ(main->execute("INSERT INTO BEVET VALUES ('C1')"), 1);
}
