// The migration run driven directly, without its window: what a run that is killed part-way
// leaves, unusable templates, leftovers of earlier runs.
#include "MigrationFixture.h"

#include "AdatbazisFrissito.h"
#include "Collation.h"
#include "DorvalinTestAccess.h"

#include <QRegularExpression>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using maintenance::AdatbazisFrissito;
using maintenance::Jelentes;
using maintenance::Kimenet;
using maintenance::LepesHiba;

namespace {

// Stands for the process being killed: nothing of the run handles it.
struct Megolve {};

// Follows a run: answers its questions from a script, records them, and can stop the run dead
// at a given step ("tabla:vixrakt.kmx:2" after the second table of vixrakt.kmx, "vege:betarol.mdb"
// when betarol.mdb's turn ends, "indul:kitarol.mdb" when kitarol.mdb's turn begins). It counts
// the moments each table's copy gives.
class Kovetes : public maintenance::Nezet {
public:
    // Answers are taken from the front. An entry equal to "igen" answers yes, and any other entry
    // answers no.
    QStringList valaszok;            // "igen" / "nem", in order
    // Every question asked, in order, kept for checks on its source and description.
    QList<LepesHiba> kerdesek;
    // The step name at which pont throws Megolve. When it is empty, the run goes to its end.
    QString megallas;
    // Keyed "file/table". Counts masolasKozben calls under the table last announced.
    std::map<QString, int> pillanatok;   // "file/table" → moments during its copy

    void fajlIndul(const QString& b) override
    {
        fajl_ = b;
        tabla_ = 0;
        pont(QStringLiteral("indul:") + b);
    }
    void tablaIndul(const QString& t) override { tablaNev_ = t; }
    void masolasKozben() override { ++pillanatok[fajl_ + QLatin1Char('/') + tablaNev_]; }
    void tablaVege() override { pont(QStringLiteral("tabla:%1:%2").arg(fajl_).arg(++tabla_)); }
    void fajlVege() override { pont(QStringLiteral("vege:") + fajl_); }
    // A question the script did not plan for fails the test and answers no.
    bool kerdes(const LepesHiba& h) override
    {
        kerdesek << h;
        if (valaszok.isEmpty()) {
            ADD_FAILURE() << "unexpected question: " << h.leiras.toStdString();
            return false;
        }
        return valaszok.takeFirst() == QLatin1String("igen");
    }

private:
    void pont(const QString& p)
    {
        // Only an exact match stops the run. The throw leaves from inside whichever callback
        // reached that point.
        if (!megallas.isEmpty() && p == megallas)
            throw Megolve{};
    }
    QString fajl_;
    QString tablaNev_;
    int tabla_ = 0;
};

// Row counts of every table of every file of a folder, "file/table" → rows.
std::map<QString, qint64> sorszamok(const QString& folder)
{
    // Linked tables are skipped, since their rows belong to another file.
    std::map<QString, qint64> out;
    for (const QString& f : warehouseFiles()) {
        auto db = engine::Database::openIsolated(QDir(folder).filePath(f));
        for (const engine::TableInfo& t : db->tableDefs())
            if (!t.isLink()) out[f + QLatin1Char('/') + t.name] = db->recordCount(t.name);
    }
    return out;
}

// An SQLite collation callback that hands both byte ranges, with their lengths, to
// engine::huCompare.
int huCollation(void*, int la, const void* a, int lb, const void* b)
{
    return engine::huCompare(std::string_view(static_cast<const char*>(a), la),
                             std::string_view(static_cast<const char*>(b), lb));
}

// The check reads the indexes of the text columns, which need the program's collation.
QString integritas(const QString& path)
{
    // Opened read-only, so the check cannot change the file it inspects.
    sqlite3* db = nullptr;
    QString out;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // Registered under the name HU before the check reads any index.
        sqlite3_create_collation_v2(db, "HU", SQLITE_UTF8, nullptr, huCollation, nullptr);
        sqlite3_stmt* st = nullptr;
        // Only the first result row is read; a sound file gives "ok" there. If the open or the
        // prepare fails, out stays empty, which never equals "ok".
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    // Called whatever the open returned. SQLite may give back a handle even on a failed open, and
    // closing null does nothing.
    sqlite3_close(db);
    return out;
}

QStringList felkeszultek(const QString& folder)
{
    // The dorvalin-uj- prefix marks new files being built. Any such file left behind is
    // half-built.
    return QDir(folder).entryList({QStringLiteral("dorvalin-uj-*")}, QDir::Files);
}

struct stat allapot(const QString& path)
{
    // Zeroed, so a failed stat returns zeros as well as recording the failed expectation.
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

class AdatbazisFrissitoTest : public MigrationTest {
protected:
    // Runs within one test pass different seconds, so each run gets a backup folder of its own.
    Jelentes futtat(Kovetes& k, int masodperc = 9)
    {
        AdatbazisFrissito futas(warehouse.path(), templates.path(), k);
        return futas.futtat(AdatbazisFrissito::fajlLista(), QDateTime(QDate(2013, 3, 5), QTime(14, 7, masodperc)));
    }
    // The warehouse folder as it was made: the built templates and nothing else.
    void ujraktar()
    {
        QDir d(warehouse.path());
        for (const QString& e : d.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
            QFileInfo fi(d.filePath(e));
            if (fi.isDir()) QDir(fi.filePath()).removeRecursively();
            else QFile::remove(fi.filePath());
        }
        const QDir built(QCoreApplication::applicationDirPath() + QStringLiteral("/Data"));
        for (const QString& f : built.entryList(QDir::Files)) QFile::copy(built.filePath(f), work(f));
    }
    void toltes()
    {
        std::vector<QStringList> sorok;
        // Row i holds "Őrölt kávé i" and "Ci", for i from 0 to 39.
        for (int i = 0; i < 40; ++i) sorok.push_back({QStringLiteral("Őrölt kávé %1").arg(i), QStringLiteral("C%1").arg(i)});
        addRows(work("vixrakt.kmx"), "BEVET", {"MEGNEVEZES", "Cikkszám"}, sorok);
        addRows(work("vixrakt.kmx"), "KIVET", {"MEGNEVEZES", "Cikkszám"}, sorok);
        addRows(work("vixrakt.kmx"), "BeveteliBizonylat", {"Megnevezés", "Cikkszám"}, sorok);
        addRows(work("betarol.mdb"), "Cikkszám", {"megnevezés", "cikkszám"}, sorok);
        addRows(work("kitarol.mdb"), "Címzett", {"CimNev", "CimSzekhely"}, {{"Építő Zrt.", "Győr"}});
    }
};

} // namespace

TEST_F(AdatbazisFrissitoTest, AKilledRunLeavesEveryFileOldOrNewAndTheNextRunCarriesEveryRow)
{
    // Kills after the first and third tables of vixrakt.kmx, as kitarol.mdb begins, as betarol.mdb
    // ends, and as regiszt.mdb ends.
    const QStringList pontok = {"tabla:vixrakt.kmx:1", "tabla:vixrakt.kmx:3", "indul:kitarol.mdb", "vege:betarol.mdb",
                                "vege:regiszt.mdb"};
    for (const QString& pont : pontok) {
        SCOPED_TRACE(pont.toStdString());
        ujraktar();
        toltes();
        // Row counts per table, to compare after the kill and after the next run.
        const auto elotte = sorszamok(warehouse.path());
        ASSERT_GE(elotte.at("vixrakt.kmx/BEVET"), 40);

        Kovetes elso;
        elso.megallas = pont;
        // Megolve leaves futtat uncaught, as the death of the process would.
        EXPECT_THROW(futtat(elso), Megolve);

        // Every working file is whole, old or new, with every row it had.
        for (const QString& f : warehouseFiles())
            EXPECT_EQ(integritas(work(f)), "ok") << f.toStdString();
        // Every table keeps its row count after the kill, whichever version of each file is in
        // place.
        EXPECT_EQ(sorszamok(warehouse.path()), elotte);
        for (const QString& f : warehouseFiles()) {
            if (QFileInfo::exists(backup(f))) {
                EXPECT_EQ(integritas(backup(f)), "ok") << f.toStdString();
            }
        }

        Kovetes masodik;
        // Only names ending in .mdb or .kmx count, so side files with the same prefix are left
        // out.
        const QStringList maradt = felkeszultek(warehouse.path()).filter(QRegularExpression("\\.(mdb|kmx)$"));
        const Jelentes j = futtat(masodik, 10);
        EXPECT_EQ(j.kimenet, Kimenet::Rendben);
        // The next run reports removing exactly those half-built files.
        EXPECT_EQ(j.torolt, maradt) << "a half-built file is reported";
        EXPECT_TRUE(felkeszultek(warehouse.path()).isEmpty());
        // Leftovers are cleaned without asking.
        EXPECT_TRUE(masodik.kerdesek.isEmpty());
        EXPECT_EQ(sorszamok(warehouse.path()), elotte);
        EXPECT_EQ(rowsOf(work("kitarol.mdb"), "Címzett", "CimNev, CimSzekhely"), QStringList{"Építő Zrt.|Győr"});
    }
}

TEST_F(AdatbazisFrissitoTest, AKillWhileAFileIsBeingFilledLeavesAHalfBuiltFileThatTheNextRunRemoves)
{
    toltes();
    Kovetes elso;
    elso.megallas = "tabla:vixrakt.kmx:2";
    EXPECT_THROW(futtat(elso), Megolve);
    // Killed after the second table, the new vixrakt.kmx exists only under the prefixed name, and
    // the working file still has its 40 rows.
    EXPECT_TRUE(felkeszultek(warehouse.path()).contains("dorvalin-uj-vixrakt.kmx"));
    EXPECT_EQ(rowsOf(work("vixrakt.kmx"), "BEVET").size(), 40);

    Kovetes masodik;
    const Jelentes j = futtat(masodik, 10);
    EXPECT_EQ(j.torolt, QStringList{"dorvalin-uj-vixrakt.kmx"});
    EXPECT_EQ(j.kimenet, Kimenet::Rendben);
    EXPECT_EQ(rowsOf(work("vixrakt.kmx"), "KIVET").size(), 40);
}

// A long copy of a table's rows, one statement, gives the driver moments until it ends.
TEST_F(AdatbazisFrissitoTest, ALongCopyGivesItsDriverMomentsUntilItEnds)
{
    {
        auto db = engine::Database::openIsolated(work("vixrakt.kmx"));
        // One statement inserts 20000 rows through a recursive CTE, making the table's copy long.
        ASSERT_EQ(sqlite3_exec(engine::test_access::handle(*db),
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                               "INSERT INTO BEVET (MEGNEVEZES, [Cikkszám]) SELECT 'Őrölt kávé ' || i, 'C' || i FROM n",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    Kovetes k;

    EXPECT_EQ(futtat(k).kimenet, Kimenet::Rendben);

    // Two or more moments show the copy handed control back repeatedly while it ran, not only
    // once.
    EXPECT_GE(k.pillanatok["vixrakt.kmx/BEVET"], 2);
    EXPECT_EQ(rowsOf(work("vixrakt.kmx"), "BEVET", "MEGNEVEZES").size(), 20000);
}

TEST_F(AdatbazisFrissitoTest, AnUnusableTemplateIsRefusedBeforeTheFileIsTouched)
{
    // The case's name, how it spoils the template, and the source the question must give.
    struct Eset {
        const char* nev;
        std::function<void(const QString&)> sablon;
        const char* forras;
    };
    const Eset esetek[] = {
        {"zero bytes", [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly | QIODevice::Truncate); }, "Dorvalin"},
        {"missing", [](const QString& p) { QFile::remove(p); }, "Fájlrendszer"},
        {"text", [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly | QIODevice::Truncate); f.write("szöveg\n"); },
         "Dorvalin"},
        {"no tables", [](const QString& p) { QFile::remove(p); engine::Database::create(p).reset(); }, "Dorvalin"},
    };
    int masodperc = 0;
    for (const Eset& e : esetek) {
        SCOPED_TRACE(e.nev);
        // Each case spoils the same template in turn.
        e.sablon(templ("kitarol.mdb"));
        // A row of the working file's own, so an unchanged hash shows the run left it alone.
        addRows(work("kitarol.mdb"), "Címzett", {"CimNev"}, {{"Építő Zrt."}});
        const QByteArray elotte = fileHash(work("kitarol.mdb"));
        Kovetes k;
        k.valaszok = {"igen"};

        const Jelentes j = futtat(k, ++masodperc);

        ASSERT_EQ(k.kerdesek.size(), 1);
        // The missing template is reported by the file system source. The three files that exist
        // but cannot be used are reported by "Dorvalin".
        EXPECT_EQ(k.kerdesek[0].forras, e.forras);
        EXPECT_TRUE(k.kerdesek[0].leiras.contains(QDir::toNativeSeparators(templ("kitarol.mdb"))))
            << k.kerdesek[0].leiras.toStdString();
        EXPECT_EQ(j.kimenet, Kimenet::Hianyos);
        EXPECT_EQ(fileHash(work("kitarol.mdb")), elotte);
        // The refusal came before the backup step, so kitarol.mdb has no backup copy.
        EXPECT_FALSE(QFileInfo::exists(warehouse.file(j.mentesMappa + "/kitarol.mdb")));
        EXPECT_TRUE(QFileInfo::exists(warehouse.file(j.mentesMappa + "/liftek.kmx"))) << "the run went on";
        EXPECT_TRUE(felkeszultek(warehouse.path()).isEmpty());
    }
}

TEST_F(AdatbazisFrissitoTest, WithoutAnyTemplateNothingIsTouchedAndNoBackupFolderIsLeft)
{
    for (const QString& f : warehouseFiles()) QFile::remove(templ(f));
    const auto elotte = hashes(warehouse.path());
    Kovetes k;
    // One yes per file, as each file's missing template raises a question.
    for (int i = 0; i < 7; ++i) k.valaszok << "igen";

    const Jelentes j = futtat(k);

    EXPECT_EQ(k.kerdesek.size(), 7);
    EXPECT_EQ(j.kimenet, Kimenet::Hianyos);
    // No file was backed up, so no backup folder name is reported and no folder is left.
    EXPECT_TRUE(j.mentesMappa.isEmpty());
    EXPECT_TRUE(QDir(warehouse.path()).entryList({"SAVE-*"}, QDir::Dirs).isEmpty());
    EXPECT_EQ(hashes(warehouse.path()), elotte);
}

TEST_F(AdatbazisFrissitoTest, AStaleSuperJournalIsRemovedAndOneStillNeededIsKept)
{
    // What a multi-file commit killed after its files were done leaves: a super-journal whose
    // journals are gone. The other one names a journal that still holds an unfinished change.
    const QString needed = work("vixrakt.kmx-journal");
    QFile naplo(needed);
    ASSERT_TRUE(naplo.open(QIODevice::WriteOnly));
    // A journal with contents stands for an unfinished change, so the super-journal naming it is
    // still needed.
    naplo.write(QByteArray(512, 'x'));
    naplo.close();
    auto super = [&](const QString& nev, const QStringList& journals) {
        QFile f(work(nev));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes the super-journal format: each journal path followed by a NUL byte.
        for (const QString& j : journals) f.write(QFile::encodeName(j) + QByteArray(1, '\0'));
    };
    // Names only journals that do not exist, so nothing depends on it.
    super("vixrakt.kmx-mj0A1B2C3D", {work("vixrakt.kmx-journal-gone"), work("betarol.mdb-journal")});
    super("vixrakt.kmx-mj11223344", {needed, work("betarol.mdb-journal")});

    // Returns the names of the files it removed.
    EXPECT_EQ(engine::Database::removeStaleSuperJournals(warehouse.path()), QStringList{"vixrakt.kmx-mj0A1B2C3D"});
    EXPECT_TRUE(QFileInfo::exists(work("vixrakt.kmx-mj11223344")));

    // The migration cleans them too, before it touches any file.
    QFile::remove(needed);
    Kovetes k;
    futtat(k);
    EXPECT_FALSE(QFileInfo::exists(work("vixrakt.kmx-mj11223344")));
}

TEST_F(AdatbazisFrissitoTest, AKillDuringTheBackupCopyLeavesNoIncompleteFileUnderItsNameAndTheNextRunNamesTheFolder)
{
    // Each file in turn is the one whose backup copy is killed.
    for (int i = 0; i < warehouseFiles().size(); ++i) {
        const QString fajl = warehouseFiles()[i];
        SCOPED_TRACE(fajl.toStdString());
        ujraktar();
        toltes();
        const auto elotte = hashes(warehouse.path());
        const QString felkesz = backup(AdatbazisFrissito::mentesIdeiglenesNev(fajl));
        {
            // The hook sees each write's target and the bytes written so far. It throws once 4096
            // bytes of this file's temporary copy are written and lets every other write go on. It
            // exists only for this block, so the next run copies freely.
            MasolasiHorog horog([&](const QString& cel, qint64 irt) {
                if (cel == felkesz && irt >= 4096)
                    throw Megolve{};
                return true;
            });
            Kovetes elso;
            EXPECT_THROW(futtat(elso), Megolve);
        }

        // Under its own name a backup holds the whole file; the file in hand was not migrated.
        for (const QString& f : warehouseFiles()) {
            if (QFileInfo::exists(backup(f))) {
                EXPECT_EQ(fileHash(backup(f)), elotte.at(f)) << f.toStdString();
            }
        }
        // The file in hand has no backup under its own name, only the temporary copy.
        EXPECT_FALSE(QFileInfo::exists(backup(fajl)));
        EXPECT_TRUE(QFileInfo::exists(felkesz));
        // mid(i) covers this file and the ones after it. The files before it were already
        // migrated.
        for (const QString& f : warehouseFiles().mid(i))
            EXPECT_EQ(fileHash(work(f)), elotte.at(f)) << f.toStdString();
        // The marker is in the folder while its copying is unfinished.
        EXPECT_TRUE(QFileInfo::exists(backup(AdatbazisFrissito::hianyosJelzo())));

        Kovetes masodik;
        const Jelentes j = futtat(masodik, 10);
        // The next run names the earlier folder as incomplete.
        EXPECT_EQ(j.hianyosMentesek, QStringList{Backup});
        EXPECT_FALSE(QFileInfo::exists(felkesz));
        // The marker stays, so the folder is never taken as whole.
        EXPECT_TRUE(QFileInfo::exists(backup(AdatbazisFrissito::hianyosJelzo()))) << "the folder still says it is incomplete";
        EXPECT_EQ(j.kimenet, Kimenet::Rendben);
        // The next run's own backup is complete.
        EXPECT_FALSE(j.mentesHianyos);
        EXPECT_FALSE(QFileInfo::exists(warehouse.file(j.mentesMappa + "/" + AdatbazisFrissito::hianyosJelzo())));
        EXPECT_EQ(rowsOf(work("vixrakt.kmx"), "BEVET").size(), 40);
    }
}

TEST_F(AdatbazisFrissitoTest, ABackupCopyThatIsNotWholeIsRefusedAndItsFileIsNotMigrated)
{
    struct Eset {
        const char* nev;
        std::function<bool(const QString& cel, qint64 irt)> horog;
    };
    // Each case runs in a backup folder of its own.
    auto cel = [](const QString& c) { return QFileInfo(c).fileName() == AdatbazisFrissito::mentesIdeiglenesNev("vixrakt.kmx"); };
    const Eset esetek[] = {
        {"ends short", [&](const QString& c, qint64 irt) { return !(cel(c) && irt >= 4096); }},
        {"damaged on the way",
         [&](const QString& c, qint64 irt) {
             // When the copy has reached the file's full size, 8192 bytes from offset 4096 are
             // overwritten. The copy then has the right length but different contents.
             if (cel(c) && irt == QFileInfo(work("vixrakt.kmx")).size()) {
                 QFile f(c);
                 EXPECT_TRUE(f.open(QIODevice::ReadWrite));
                 f.seek(4096);
                 f.write(QByteArray(8192, '\xff'));
             }
             return true;
         }},
    };
    int masodperc = 0;
    for (const Eset& e : esetek) {
        SCOPED_TRACE(e.nev);
        ujraktar();
        toltes();
        const auto elotte = hashes(warehouse.path());
        Jelentes j;
        Kovetes k;
        k.valaszok = {"igen"};
        {
            MasolasiHorog horog(e.horog);
            j = futtat(k, ++masodperc);
        }
        const QString mappa = warehouse.file(j.mentesMappa);

        ASSERT_EQ(k.kerdesek.size(), 1);
        EXPECT_TRUE(k.kerdesek[0].leiras.contains("vixrakt.kmx")) << k.kerdesek[0].leiras.toStdString();
        EXPECT_EQ(fileHash(work("vixrakt.kmx")), elotte.at("vixrakt.kmx"));
        EXPECT_FALSE(QFileInfo::exists(mappa + "/vixrakt.kmx"));
        // No temporary or new file is left in the folder.
        EXPECT_EQ(QDir(mappa).entryList({"dorvalin-*"}, QDir::Files), QStringList{});
        EXPECT_EQ(fileHash(mappa + "/betarol.mdb"), elotte.at("betarol.mdb")) << "the other files went on";
        EXPECT_EQ(j.kimenet, Kimenet::Hianyos);
        // A refused copy marks the backup incomplete and writes the marker into its folder.
        EXPECT_TRUE(j.mentesHianyos);
        EXPECT_TRUE(QFileInfo::exists(mappa + "/" + AdatbazisFrissito::hianyosJelzo()));

        Kovetes masodik;
        // The next run names this folder as incomplete.
        EXPECT_EQ(futtat(masodik, ++masodperc).hianyosMentesek, QStringList{j.mentesMappa});
    }
}

TEST_F(AdatbazisFrissitoTest, MigratedFilesAndTheBackupKeepTheSharingOfTheWarehouseFolder)
{
    // A folder that the accounts of one group share, with files they can all write.
    const gid_t csoport = 4321;
    const QByteArray mappa = QFile::encodeName(warehouse.path());
    ASSERT_EQ(::chown(mappa.constData(), uid_t(-1), csoport), 0);
    // Setgid and group-writable, so files made in the folder take its group.
    ASSERT_EQ(::chmod(mappa.constData(), 02775), 0);
    toltes();
    for (const QString& f : warehouseFiles()) {
        ASSERT_EQ(::chmod(QFile::encodeName(work(f)).constData(), 0664), 0);
        ASSERT_EQ(::chown(QFile::encodeName(work(f)).constData(), uid_t(-1), csoport), 0);
    }
    // With this umask, files created with default permissions would be private to the owner.
    const mode_t elozo = ::umask(077);   // the account that runs the tool keeps its files private

    Kovetes k;
    const Jelentes j = futtat(k);
    ::umask(elozo);

    EXPECT_EQ(j.kimenet, Kimenet::Rendben);
    for (const QString& f : warehouseFiles()) {
        for (const QString& ut : {work(f), backup(f)}) {
            const struct stat st = allapot(ut);
            // Both the new working files and the backups have 0664 and the group, despite the
            // umask.
            EXPECT_EQ(st.st_mode & 07777, 0664u) << ut.toStdString();
            EXPECT_EQ(st.st_gid, csoport) << ut.toStdString();
        }
    }
    const struct stat st = allapot(warehouse.file(Backup));
    // The backup folder takes the warehouse folder's mode, setgid included, and its group.
    EXPECT_EQ(st.st_mode & 07777, 02775u);
    EXPECT_EQ(st.st_gid, csoport);
}

TEST_F(AdatbazisFrissitoTest, AFileThatCannotBeReplacedLeavesTheRunIncompleteAndNoNewFileBehind)
{
    toltes();
    const QString zart = work("kitarol.mdb");
    // An immutable file cannot be renamed over, not even by root.
    auto jelzok = [&](bool be) {
        // Opens read-only, reads the inode flags, and sets or clears the immutable flag.
        const int fd = ::open(QFile::encodeName(zart).constData(), O_RDONLY);
        int f = 0;
        // The assignment inside the call puts the new flags into f before SETFLAGS reads it.
        const bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &f) == 0 &&
                        ::ioctl(fd, FS_IOC_SETFLAGS, &(f = be ? f | FS_IMMUTABLE_FL : f & ~FS_IMMUTABLE_FL)) == 0;
        if (fd >= 0) ::close(fd);
        return ok;
    };
    if (!jelzok(true))
        GTEST_SKIP() << "this file system or account cannot make a file immutable: " << std::strerror(errno);
    // The destructor clears the flag however the test ends, so the file is left mutable.
    struct Feloldas {
        std::function<bool(bool)> f;
        ~Feloldas() { f(false); }
    } feloldas{jelzok};
    const QByteArray elotte = fileHash(zart);
    Kovetes k;
    k.valaszok = {"igen"};

    const Jelentes j = futtat(k);

    EXPECT_EQ(j.kimenet, Kimenet::Hianyos);
    // The failed replacement leaves no half-built file.
    EXPECT_EQ(felkeszultek(warehouse.path()), QStringList{});
    ASSERT_EQ(k.kerdesek.size(), 1);
    EXPECT_EQ(k.kerdesek[0].forras, "Fájlrendszer");
    EXPECT_TRUE(k.kerdesek[0].leiras.contains("kitarol.mdb fájl nem cserélhető le")) << k.kerdesek[0].leiras.toStdString();
    EXPECT_EQ(fileHash(zart), elotte);
    // The working file still holds its old row.
    EXPECT_EQ(rowsOf(zart, "Címzett", "CimNev"), QStringList{"Építő Zrt."});
    EXPECT_EQ(rowsOf(work("vixrakt.kmx"), "KIVET").size(), 40) << "the other files were migrated";
}

TEST_F(AdatbazisFrissitoTest, AStrayJournalOfAMissingFileIsNotPlayedIntoTheNewFile)
{
    // A real hot journal: the pages of a file with customers, journaled by a change that spilled
    // into the file, as a workstation killed mid-change leaves it. Its file is then gone.
    const QString regi = work("kitarol.mdb");
    std::vector<QStringList> sorok;
    // Long names across 600 rows make the table span many pages.
    for (int i = 0; i < 600; ++i) sorok.push_back({QStringLiteral("Régi vevő %1 ").arg(i).repeated(4), QStringLiteral("Győr")});
    addRows(regi, "Címzett", {"CimNev", "CimSzekhely"}, sorok);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(regi).constData(), &db), SQLITE_OK);
        sqlite3_create_collation_v2(db, "HU", SQLITE_UTF8, nullptr, huCollation, nullptr);
        // A tiny cache forces the open transaction to spill pages into the file, so its journal
        // becomes hot.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA cache_size=10; BEGIN; UPDATE \"Címzett\" SET \"CimSzekhely\" = 'Pécs'", nullptr, nullptr, nullptr), SQLITE_OK);
        // Copies the journal while the transaction is still open.
        ASSERT_TRUE(QFile::copy(regi + "-journal", regi + "-kept"));
        // The rollback restores the file; the copy keeps the hot journal.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ASSERT_TRUE(QFile::remove(regi));
    // The database is gone and its journal is back under its own name.
    ASSERT_TRUE(QFile::rename(regi + "-kept", regi + "-journal"));
    ASSERT_GT(QFileInfo(regi + "-journal").size(), 8192);

    Kovetes k;
    const Jelentes j = futtat(k);

    EXPECT_EQ(j.kimenet, Kimenet::Rendben);
    // The stray journal is removed.
    EXPECT_FALSE(QFileInfo::exists(regi + "-journal"));
    EXPECT_EQ(integritas(regi), "ok");
    // The new file's rows and size equal the template's, so the old pages were not played into it.
    EXPECT_EQ(rowsOf(regi, "Címzett"), rowsOf(templ("kitarol.mdb"), "Címzett"));
    EXPECT_EQ(QFileInfo(regi).size(), QFileInfo(templ("kitarol.mdb")).size());
}
