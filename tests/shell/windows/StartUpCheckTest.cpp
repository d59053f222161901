// The start-up's check of every database file of the warehouse: a damaged, empty, foreign or
// read-only file stops the start with one message naming the file and the cause, and no file
// is written.
#include "ShellTest.h"

#include "PalmorinFormX.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

class StartUpCheck : public ShellTest {
protected:
    static QString path(const QString& file) { return QDir::current().filePath(file); }
    static void overwrite(const QString& file, const QByteArray& content)
    {
        QFile f(path(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // Every file of the folder with its bytes.
    static std::map<QString, QByteArray> folderContent()
    {
        std::map<QString, QByteArray> out;
        for (const QString& f : QDir::current().entryList(QDir::Files | QDir::Hidden)) out[f] = content(f);
        return out;
    }
    // Enough lines that the movement table spans many pages; then one page in the middle of
    // the file overwritten, as a failing disk leaves it. The schema stays readable.
    static void damageAPageOfTheMainDatabase()
    {
        {
            auto db = engine::Database::open("vixrakt.kmx");
            db->transaction([&] {
                for (int i = 0; i < 3000; ++i)
                    db->execute("INSERT INTO BEVET (MEGNEVEZES, MENNYISEG) VALUES (?, ?)",
                                {engine::Value(QStringLiteral("Csavar %1").arg(i)), engine::Value(double(i))});
            });
        }
        QFile f(path("vixrakt.kmx"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray header = f.read(18);
        const int pageSize = (quint8(header[16]) << 8 | quint8(header[17])) == 1 ? 65536 : (quint8(header[16]) << 8 | quint8(header[17]));
        const qint64 pages = f.size() / pageSize;
        ASSERT_GT(pages, 10);
        f.seek((pages / 2) * pageSize);
        f.write(QByteArray(pageSize, char(0xA5)));
    }
    static QByteArray content(const QString& file)
    {
        QFile f(path(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }
};

} // namespace

TEST_F(StartUpCheck, AnUnusableFileStopsTheStartNamingItsCauseAndNoFileIsWritten)
{
    struct Case {
        const char* name;
        QString file;
        std::function<void()> prepare;
        QString cause;
    };
    const Case cases[] = {
        // With the journal that a workstation stopped in the middle of a change leaves (one
        // whose header was never written).
        {"a damaged page in the main database", "vixrakt.kmx",
         [] {
             damageAPageOfTheMainDatabase();
             overwrite("vixrakt.kmx-journal", QByteArray(4616, '\0'));
         },
         QString::fromUtf8("sérült")},
        {"an empty article file", "betarol.mdb", [] { overwrite("betarol.mdb", {}); }, QString::fromUtf8("üres (0 bájt)")},
        {"another program's database as the article file", "betarol.mdb",
         [] {
             QFile::remove(path("betarol.mdb"));
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(path("betarol.mdb")).constData(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Jegyzet (Szoveg TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         },
         QString::fromUtf8("nem a raktár adatbázisa")},
        {"a text file as the customer file", "kitarol.mdb", [] { overwrite("kitarol.mdb", "Vevők listája\n"); },
         QString::fromUtf8("nem adatbázis")},
        // Shorter than a database's header: read whole, it is still no database.
        {"a short text file as the customer file", "kitarol.mdb", [] { overwrite("kitarol.mdb", "Vevők\n"); },
         QString::fromUtf8("nem adatbázis")},
        {"a log file cut inside its last page", "regiszt.mdb",
         [] {
             QFile f(path("regiszt.mdb"));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.resize(f.size() - 1000));
         },
         QString::fromUtf8("csonka")},
        {"a read-only log file", "regiszt.mdb",
         [] { ASSERT_EQ(::chmod(QFile::encodeName(path("regiszt.mdb")).constData(), 0444), 0); }, QString::fromUtf8("írásvédett")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Warehouse own;   // a fresh warehouse for each case; the process works in it
        d->clearRecord();
        ui::Forms::clear();
        c.prepare();
        const auto before = folderContent();

        const bool started = PalmorinFormX::instance().Elindult();

        EXPECT_FALSE(started) << "the program exits with a non-zero status";
        ASSERT_EQ(d->messageCount(), 1);
        const QString text = d->lastMessage().text;
        EXPECT_TRUE(text.contains(c.file + (c.file == "vixrakt.kmx" ? ")" : " adatbázis nem nyitható meg!"))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.cause)) << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path(c.file)))) << text.toStdString();
        EXPECT_EQ(folderContent(), before) << "every file byte for byte as it was";
        ::chmod(QFile::encodeName(path("regiszt.mdb")).constData(), 0644);
        ui::Forms::clear();
    }
}

TEST_F(StartUpCheck, AWholeWarehouseStartsShowingTheMainWindow)
{
    EXPECT_EQ(PalmorinFormX::Inditas(), 0) << PalmorinFormX::instance().InditasiHiba().toStdString();
    EXPECT_TRUE(PalmorinFormX::instance().isVisible());
    EXPECT_EQ(d->messageCount(), 0);
}

TEST_F(StartUpCheck, ADamagedPageAfterACleanStopIsNotWrittenByTheStart)
{
    // The start before the damage has pointed the links where they belong; every workstation
    // then ended cleanly. The page is found by the window that reads it, not at start.
    ASSERT_TRUE(PalmorinFormX::instance().Elindult());
    ui::Forms::clear();
    damageAPageOfTheMainDatabase();
    const QByteArray before = content("vixrakt.kmx");

    EXPECT_TRUE(PalmorinFormX::instance().Elindult()) << PalmorinFormX::instance().InditasiHiba().toStdString();

    EXPECT_TRUE(content("vixrakt.kmx") == before) << "the start wrote into the main database";
    EXPECT_EQ(d->messageCount(), 0);
}

TEST_F(StartUpCheck, ADamagedMainDatabaseOfANewWarehouseEndsTheStartWithoutAWindowAndIsNotWritten)
{
    // A warehouse made from the templates holds no links yet, so the start must write them; a
    // workstation that stopped in the middle of a change leaves a journal, and then the check of
    // the files reads every page before anything is opened.
    struct Case {
        const char* name;
        bool journal;
    };
    const Case cases[] = {{"found by the look before the links are written", false},
                          {"found by the check of every file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Warehouse own;
        d->clearRecord();
        ui::Forms::clear();
        ASSERT_FALSE(engine::Database::open("vixrakt.kmx")->hasTable(QString::fromUtf8("Cikkszám")))
            << "a warehouse made from the templates holds no links";
        damageAPageOfTheMainDatabase();
        if (c.journal) overwrite("vixrakt.kmx-journal", QByteArray(4616, '\0'));
        const QByteArray before = content("vixrakt.kmx");

        const int status = PalmorinFormX::Inditas();

        EXPECT_NE(status, 0) << "the program exits with a non-zero status";
        ASSERT_EQ(d->messageCount(), 1);
        const QString text = d->lastMessage().text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("A fő adatbázis (vixrakt.kmx) nem nyitható meg!\n\nA fájl sérült")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path("vixrakt.kmx")))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QString::fromUtf8("A program kilép."))) << text.toStdString();
        EXPECT_EQ(d->lastMessage().title, QString::fromUtf8("Kritikus Hiba!"));
        EXPECT_EQ(d->lastMessage().icon, ui::Icon::Critical);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << "a window was opened: " << w->objectName().toStdString();
        EXPECT_FALSE(PalmorinFormX::instance().isLoaded());
        EXPECT_TRUE(content("vixrakt.kmx") == before) << "the start wrote into the damaged main database";
        ui::Forms::clear();
    }
}

TEST_F(StartUpCheck, AStartInAMovedFolderWritesNothingIntoADamagedMainDatabaseAndEnds)
{
    // The start in the old place pointed the links there; then a page is damaged while every
    // workstation ended cleanly, and the folder is renamed. This start must point the links at
    // the new place, which would write into the main database.
    ASSERT_TRUE(PalmorinFormX::instance().Elindult());
    ui::Forms::clear();
    damageAPageOfTheMainDatabase();
    const QString oldPlace = QDir::currentPath();
    const QString newPlace = oldPlace + QStringLiteral("-athelyezve");
    ASSERT_TRUE(QDir().rename(oldPlace, newPlace));
    struct MoveBack {
        QString from, to;
        ~MoveBack()
        {
            QDir::setCurrent(QDir::tempPath());
            QDir().rename(from, to);
            QDir::setCurrent(to);
        }
    } moveBack{newPlace, oldPlace};
    ASSERT_TRUE(QDir::setCurrent(newPlace));
    const QByteArray before = content("vixrakt.kmx");

    EXPECT_NE(PalmorinFormX::Inditas(), 0) << "the program exits with a non-zero status";

    EXPECT_TRUE(content("vixrakt.kmx") == before) << "the start wrote into the damaged main database";
    ASSERT_EQ(d->messageCount(), 1);
    const QString text = d->lastMessage().text;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("A fő adatbázis (vixrakt.kmx) nem nyitható meg!\n\nA fájl sérült")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path("vixrakt.kmx")))) << text.toStdString();
    EXPECT_FALSE(PalmorinFormX::instance().isVisible());
}
