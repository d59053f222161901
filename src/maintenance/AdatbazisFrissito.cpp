#include "AdatbazisFrissito.h"

#include "Database.h"
#include "DorvalinTestAccess.h"
#include "WarehouseLock.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace maintenance {

namespace test_hooks {
std::function<bool(const QString& cel, qint64 irt)> mentesMasolas;
}

namespace {

const QString Fajlrendszer = QStringLiteral("Fájlrendszer");
const QString AdatbazisMotor = QStringLiteral("Adatbázis-motor");
const QString Dorvalin = QStringLiteral("Dorvalin");

// The engine's own tables of the original file format: never touched.
const QStringList& rendszerTablak()
{
    static const QStringList t = {"msysaces", "msysmodules", "msysmodules2", "msysobjects", "msysqueries",
                                  "msysrelationships", "msysaccessobjects", "msysimexcolumns", "msysimexspecs"};
    return t;
}

// Tables that always take the old rows, whatever the template delivers in them.
const QStringList& uritendoTablak()
{
    static const QStringList t = {QStringLiteral("users"), QStringLiteral("felhasználóreg"), QStringLiteral("bettorzs"),
                                  QStringLiteral("paraméter"), QStringLiteral("bevet"), QStringLiteral("kivet")};
    return t;
}

// The table that keeps whatever the template holds.
const QString SohaNemToltott = QStringLiteral("betarolaskitarolas");

fs::path utvonal(const QString& p)
{
    return fs::path(QFile::encodeName(p).toStdString());
}

QString nev(const QString& ut)
{
    return QFile::decodeName(QByteArray::fromStdString(utvonal(ut).filename().string()));
}

bool letezik(const QString& ut)
{
    std::error_code ec;
    return fs::exists(utvonal(ut), ec);
}

bool fajl(const QString& ut)
{
    std::error_code ec;
    return fs::is_regular_file(utvonal(ut), ec);
}

QString okSzoveg(const std::error_code& ec)
{
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        return QStringLiteral("hozzáférés megtagadva");
    if (ec == std::errc::no_such_file_or_directory)
        return QStringLiteral("a fájl vagy a mappa nem található");
    if (ec == std::errc::file_exists)
        return QStringLiteral("már létezik");
    if (ec == std::errc::device_or_resource_busy || ec == std::errc::text_file_busy)
        return QStringLiteral("a fájl használatban van");
    if (ec == std::errc::no_space_on_device)
        return QStringLiteral("nincs elég hely a lemezen");
    if (ec == std::errc::read_only_file_system)
        return QStringLiteral("a lemez írásvédett");
    return QStringLiteral("rendszerhiba, kód: %1").arg(ec.value());
}

// The files that stand beside a database file while it is open or was left open: its journal
// and its lock file.
QStringList kisero(const QString& ut)
{
    const QFileInfo fi(ut);
    return {ut + QStringLiteral("-journal"), fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".ldb")};
}

void torol(const QString& ut)
{
    std::error_code ec;
    fs::remove(utvonal(ut), ec);
    if (ec)
        throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 fájl nem törölhető: %2.").arg(nev(ut), okSzoveg(ec))};
}

// Local tables of a database file (its attached tables are another file's).
int tablaSzam(const QString& ut)
{
    const std::vector<engine::TableInfo> tablak = engine::Database::openIsolated(ut)->tableDefs();
    return int(std::count_if(tablak.begin(), tablak.end(), [](const engine::TableInfo& t) { return !t.isLink(); }));
}

// The template under the new file's temporary name. A template that is not a database, or one
// without tables for a file that has some, is refused here, before the working file is touched:
// filling it would lose the file's rows.
void sablonMasolasa(const QString& sablon, const QString& cel, const QString& munkaFajl)
{
    const QString sablonNev = QDir::toNativeSeparators(sablon);
    if (QFileInfo(sablon).size() == 0)
        throw LepesHiba{Dorvalin, QStringLiteral("A(z) %1 sablon üres fájl, nem adatbázis; a(z) %2 fájl változatlan marad.")
                                      .arg(sablonNev, nev(munkaFajl))};
    std::error_code ec;
    fs::copy_file(utvonal(sablon), utvonal(cel), fs::copy_options::overwrite_existing, ec);
    if (ec)
        throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 sablon nem másolható a munkamappába: %2.").arg(sablonNev, okSzoveg(ec))};
    int ujTablak = 0;
    try {
        ujTablak = tablaSzam(cel);
    } catch (const engine::DbError& e) {
        throw LepesHiba{Dorvalin, QStringLiteral("A(z) %1 sablon nem adatbázis (%2); a(z) %3 fájl változatlan marad.")
                                      .arg(sablonNev, e.message(), nev(munkaFajl))};
    }
    if (ujTablak == 0 && fajl(munkaFajl) && tablaSzam(munkaFajl) > 0)
        throw LepesHiba{Dorvalin, QStringLiteral("A(z) %1 sablonban nincs tábla, a(z) %2 fájl sorai elvesznének; a fájl változatlan marad.")
                                      .arg(sablonNev, nev(munkaFajl))};
}

std::error_code rendszerHiba()
{
    return std::error_code(errno, std::generic_category());
}

// An open file descriptor, closed when it goes out of scope.
class Leiro {
public:
    Leiro(const QString& ut, int jelzok, mode_t mod = 0) : fd_(::open(QFile::encodeName(ut).constData(), jelzok | O_CLOEXEC, mod)) {}
    ~Leiro()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Leiro(const Leiro&) = delete;
    Leiro& operator=(const Leiro&) = delete;
    int fd() const { return fd_; }
    bool nyitva() const { return fd_ >= 0; }

private:
    int fd_;
};

// A rename or a new file in a folder reaches the disk only with the folder itself.
void mappaLemezre(const QString& mappa)
{
    const Leiro d(mappa, O_RDONLY | O_DIRECTORY);
    if (!d.nyitva() || ::fsync(d.fd()) != 0)
        throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 mappa nem írható ki a lemezre: %2.")
                                          .arg(QDir::toNativeSeparators(mappa), okSzoveg(rendszerHiba()))};
}

// Gives a file or folder the mode and, where this account may, the group of another one, so
// that every account that shares the warehouse folder keeps its access.
void megosztasAtvetele(const QString& minta, const QString& cel)
{
    struct stat st {};
    const QByteArray c = QFile::encodeName(cel);
    if (::stat(QFile::encodeName(minta).constData(), &st) != 0 || ::chmod(c.constData(), st.st_mode & 07777) != 0)
        throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 jogosultságai nem állíthatók be: %2.").arg(nev(cel), okSzoveg(rendszerHiba()))};
    // Only the owner's own groups are allowed to an ordinary account; the mode is what matters.
    if (::chown(c.constData(), uid_t(-1), st.st_gid) != 0) {
        // Not one of this account's groups: the mode alone is kept.
    }
}

// A file the run makes where none stood before gets the mode any new file of the folder gets.
void ujFajlMegosztasa(const QString& cel)
{
    const mode_t maszk = ::umask(0);
    ::umask(maszk);
    if (::chmod(QFile::encodeName(cel).constData(), 0666 & ~maszk) != 0)
        throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 jogosultságai nem állíthatók be: %2.").arg(nev(cel), okSzoveg(rendszerHiba()))};
}

// Copies a file byte for byte, with its mode and group, and flushes the copy to the disk.
// Returns the size of the original.
qint64 masolas(const QString& honnan, const QString& hova)
{
    auto hiba = [&] {
        return LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 fájl nem menthető a mentési mappába: %2.")
                                           .arg(nev(honnan), okSzoveg(rendszerHiba()))};
    };
    const Leiro be(honnan, O_RDONLY);
    struct stat st {};
    if (!be.nyitva() || ::fstat(be.fd(), &st) != 0)
        throw hiba();
    const Leiro ki(hova, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!ki.nyitva())
        throw hiba();
    std::vector<char> puffer(16 * 1024);
    qint64 irt = 0;
    for (;;) {
        const ssize_t n = ::read(be.fd(), puffer.data(), puffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw hiba();
        if (n == 0)
            break;
        for (ssize_t kesz = 0; kesz < n;) {
            const ssize_t w = ::write(ki.fd(), puffer.data() + kesz, size_t(n - kesz));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                throw hiba();
            kesz += w;
        }
        irt += n;
        if (test_hooks::mentesMasolas && !test_hooks::mentesMasolas(hova, irt))
            break;
    }
    if (::fchmod(ki.fd(), st.st_mode & 07777) != 0)
        throw hiba();
    if (::fchown(ki.fd(), uid_t(-1), st.st_gid) != 0) {
        // Not this account's group: the copy keeps the account's own, with the same mode.
    }
    if (::fsync(ki.fd()) != 0)
        throw hiba();
    return qint64(st.st_size);
}

bool azonosTartalom(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    return true;
}

// A backup copy is whole when it is as long as the original and SQLite finds it sound. A
// working file that is itself damaged, or no database at all, cannot give a sound copy: its
// copy is whole when it holds the same bytes, so that the original is kept as it was.
void mentesEllenorzese(const QString& eredeti, const QString& masolat, qint64 eredetiMeret)
{
    const qint64 meret = QFileInfo(masolat).size();
    if (meret != eredetiMeret)
        throw LepesHiba{Dorvalin, QStringLiteral("A(z) %1 fájl mentése hiányos: a másolat %2 bájt, az eredeti %3 bájt. "
                                                 "A fájl változatlan marad.")
                                      .arg(nev(eredeti))
                                      .arg(meret)
                                      .arg(eredetiMeret)};
    QString eredmeny;
    try {
        eredmeny = engine::Database::openIsolated(masolat)->scalar(QStringLiteral("PRAGMA main.integrity_check")).asText();
    } catch (const engine::DbError& e) {
        eredmeny = e.message();
    }
    for (const QString& resz : kisero(masolat)) {
        std::error_code ec;
        fs::remove(utvonal(resz), ec);
    }
    if (eredmeny != QLatin1String("ok") && !azonosTartalom(eredeti, masolat))
        throw LepesHiba{Dorvalin, QStringLiteral("A(z) %1 fájl mentett másolata sérült (%2). A fájl változatlan marad.")
                                      .arg(nev(eredeti), eredmeny)};
}

// Copies the working file into the backup folder: under a temporary name first, flushed to the
// disk and checked, then under its own name, so that a file under its own name in a backup
// folder is always whole. A file that a program (the warehouse program on this or another
// workstation) holds open is left alone: its copy could miss what that program is about to
// write. A transaction that a crashed program left unfinished is rolled back first, by opening
// the file, so that the backup holds the file's last saved state.
void mentes(const QString& honnan, const QString& hova)
{
    if (engine::Database::isFileInUse(honnan))
        throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 fájlt egy program használja, nem menthető a mentési mappába.")
                                          .arg(nev(honnan))};
    if (letezik(hova))
        throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 fájl már létezik a mentési mappában.").arg(nev(hova))};
    if (letezik(honnan + QStringLiteral("-journal")))
        engine::Database::openIsolated(honnan).reset();
    const QString mappa = QFileInfo(hova).absolutePath();
    const QString ideiglenes = mappa + QLatin1Char('/') + AdatbazisFrissito::mentesIdeiglenesNev(nev(hova));
    try {
        mentesEllenorzese(honnan, ideiglenes, masolas(honnan, ideiglenes));
        std::error_code ec;
        fs::rename(utvonal(ideiglenes), utvonal(hova), ec);
        if (ec)
            throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 fájl nem menthető a mentési mappába: %2.")
                                              .arg(nev(honnan), okSzoveg(ec))};
    } catch (const LepesHiba&) {
        std::error_code ec;
        fs::remove(utvonal(ideiglenes), ec);
        throw;
    }
    mappaLemezre(mappa);
}

// The marker file that says a backup folder is not to be restored from.
void hianyJelzese(const QString& ut)
{
    QFile f(ut);
    const QByteArray szoveg =
        QStringLiteral("Ez a mentés hiányos: a Dorvalin futása megszakadt, vagy nem minden adatbázist tudott épen elmenteni.\n"
                       "Ebből a mappából nem szabad visszaállítani a raktárt.\n")
            .toUtf8();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(szoveg) != szoveg.size() || !f.flush() ||
        ::fsync(f.handle()) != 0)
        throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 fájl nem írható: %2.").arg(nev(ut), f.errorString())};
}

} // namespace

AdatbazisFrissito::AdatbazisFrissito(QString munkamappa, QString sablonMappa, Nezet& nezet)
    : munkamappa_(std::move(munkamappa)), sablonMappa_(std::move(sablonMappa)), nezet_(nezet)
{
    if (!sablonMappa_.endsWith(QLatin1Char('/')))
        sablonMappa_ += QLatin1Char('/');
}

AdatbazisFrissito::~AdatbazisFrissito() = default;

QStringList AdatbazisFrissito::fajlLista()
{
    return {QStringLiteral("betarol.mdb"), QStringLiteral("vixrakt.kmx"), QStringLiteral("kitarol.mdb"),
            QStringLiteral("liftek.kmx"),  QStringLiteral("lszamla.mdb"), QStringLiteral("parameter.kmx"),
            QStringLiteral("regiszt.mdb")};
}

QString AdatbazisFrissito::ideiglenesNev(const QString& fajlNev)
{
    return QStringLiteral("dorvalin-uj-") + fajlNev;
}

QString AdatbazisFrissito::mentesIdeiglenesNev(const QString& fajlNev)
{
    return QStringLiteral("dorvalin-mentes-") + fajlNev;
}

QString AdatbazisFrissito::hianyosJelzo()
{
    return QStringLiteral("MENTES-HIANYOS.txt");
}

// --- failure handling ---------------------------------------------------------------------

bool AdatbazisFrissito::lepes(const std::function<void()>& tennivalo)
{
    LepesHiba hiba;
    try {
        tennivalo();
        return true;
    } catch (const LepesHiba& h) {
        hiba = h;
    } catch (const engine::DbError& e) {
        hiba = LepesHiba{AdatbazisMotor, e.message()};
    } catch (const std::exception& e) {
        hiba = LepesHiba{Dorvalin, QString::fromLocal8Bit(e.what())};
    }
    if (csendes_) {
        fuggoHiba_ = hiba.leiras;
        return false;
    }
    kihagyas_ = true;
    if (!nezet_.kerdes(hiba))
        throw Leallitas{};
    return false;
}

// --- the run ------------------------------------------------------------------------------

Jelentes AdatbazisFrissito::futtat(const QStringList& bejegyzesek, const QDateTime& inditas)
{
    jelentes_ = Jelentes{};
    inditas_ = inditas;
    csendes_ = false;
    kihagyas_ = false;
    mappaKiserlet_ = false;
    mentettFajlok_ = 0;
    mentesHiany_ = false;
    // Nothing is looked at or touched before the warehouse and every file the run changes are
    // the run's alone.
    QStringList fajlok;
    for (const QString& b : bejegyzesek) {
        const QString hely = QString(b).replace(QLatin1Char('\\'), QLatin1Char('/'));
        fajlok << engine::Database::resolvePath(QDir(munkamappa_).absoluteFilePath(hely));
    }
    try {
        kizaras_ = std::make_unique<engine::WarehouseMaintenance>(munkamappa_, fajlok);
    } catch (const engine::DbError& e) {
        jelentes_.kimenet = Kimenet::Elutasitva;
        jelentes_.elutasitas = e.message();
        jelentes_.programHasznalja = e.kind() == engine::ErrorKind::Locked;
        return jelentes_;
    }
    bool vegigFutott = false;
    try {
        nezet_.futasIndul(int(bejegyzesek.size()));
        felkeszultFajlokTorlese();
        hianyosMentesekKeresese();
        for (const QString& b : bejegyzesek)
            fajlFrissitese(b);
        vegigFutott = true;
        mentesiMappaLezarasa(true);
        jelentes_.kimenet = jelentes_.hianyok.empty() && !kihagyas_ ? Kimenet::Rendben : Kimenet::Hianyos;
    } catch (const Leallitas&) {
        // Everything done so far stays: the backup folder and the files already replaced. The
        // file in hand keeps its old form.
        adatbazisokLezarasa();
        ideiglenesTorlese();
        jelentes_.kimenet = Kimenet::Megszakitva;
    }
    if (!vegigFutott)
        mentesiMappaLezarasa(false);
    kizaras_.reset();
    return jelentes_;
}

void AdatbazisFrissito::felkeszultFajlokTorlese()
{
    // Half-built new files of a run that was killed: the working files they were meant to
    // replace are still the old ones (or the new ones of an earlier file), so they are dropped.
    const QDir munka(munkamappa_);
    for (const QString& f : fajlLista()) {
        const QString ut = munka.filePath(ideiglenesNev(f));
        for (const QString& resz : QStringList{ut} + kisero(ut)) {
            if (!letezik(resz))
                continue;
            if (lepes([&] { torol(resz); }) && resz == ut)
                jelentes_.torolt << nev(ut);
        }
    }
    // Super-journals that a killed change over several files left and no journal needs any more.
    engine::Database::removeStaleSuperJournals(munkamappa_);
}

void AdatbazisFrissito::hianyosMentesekKeresese()
{
    // A backup folder of an earlier run still marked incomplete, or holding a half-copied file,
    // was left by a run that was killed or could not save every file: restoring from it would
    // lose data. Its half-copied files go; the marker stays, so that it never looks complete.
    const QDir munka(munkamappa_);
    for (const QString& mappa : munka.entryList({QStringLiteral("SAVE-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir d(munka.filePath(mappa));
        const QStringList felkesz =
            d.entryList({mentesIdeiglenesNev(QStringLiteral("*"))}, QDir::Files | QDir::Hidden | QDir::System);
        const QString jelzo = d.filePath(hianyosJelzo());
        if (felkesz.isEmpty() && !fajl(jelzo))
            continue;
        for (const QString& f : felkesz)
            lepes([&] { torol(d.filePath(f)); });
        if (!fajl(jelzo))
            lepes([&] { hianyJelzese(jelzo); });
        jelentes_.hianyosMentesek << mappa;
    }
}

void AdatbazisFrissito::mentesiMappaLezarasa(bool vegigFutott)
{
    if (jelentes_.mentesMappa.isEmpty())
        return;
    const QString mappa = QDir(munkamappa_).absoluteFilePath(jelentes_.mentesMappa);
    const QString jelzo = mappa + QLatin1Char('/') + hianyosJelzo();
    // A backup folder that received nothing but its marker is not left behind.
    const QStringList tartalom = QDir(mappa).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (mentettFajlok_ == 0 && tartalom == QStringList{hianyosJelzo()} && QFile::remove(jelzo) &&
        QDir(munkamappa_).rmdir(jelentes_.mentesMappa)) {
        jelentes_.mentesMappa.clear();
        return;
    }
    // Only a run that saved every file whole takes the marker off its folder.
    jelentes_.mentesHianyos = true;
    if (vegigFutott && !mentesHiany_ && lepes([&] {
            torol(jelzo);
            mappaLemezre(mappa);
        }))
        jelentes_.mentesHianyos = false;
}

bool AdatbazisFrissito::mentesiMappa()
{
    // Made when the first file is saved, so that a run that saves nothing leaves no folder.
    if (!mappaKiserlet_) {
        mappaKiserlet_ = true;
        lepes([this] {
            const QString n = QStringLiteral("SAVE") + inditas_.toString(QStringLiteral("-yyyyMMdd-HHmmss"));
            std::error_code ec;
            const bool letrejott = fs::create_directory(utvonal(QDir(munkamappa_).absoluteFilePath(n)), ec);
            if (ec)
                throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 mentési mappa nem hozható létre: %2.").arg(n, okSzoveg(ec))};
            if (!letrejott)
                throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 mentési mappa már létezik.").arg(n)};
            // Incomplete until every file is in it whole: a folder that cannot say so takes no file.
            const QString mappa = QDir(munkamappa_).absoluteFilePath(n);
            try {
                hianyJelzese(mappa + QLatin1Char('/') + hianyosJelzo());
            } catch (const LepesHiba&) {
                QFile::remove(mappa + QLatin1Char('/') + hianyosJelzo());
                QDir(munkamappa_).rmdir(n);
                throw;
            }
            jelentes_.mentesMappa = n;
            // Shared as the warehouse folder is.
            megosztasAtvetele(munkamappa_, mappa);
            mappaLemezre(munkamappa_);
        });
    }
    return !jelentes_.mentesMappa.isEmpty();
}

void AdatbazisFrissito::fajlFrissitese(const QString& bejegyzes)
{
    csendes_ = false;
    nezet_.fajlIndul(bejegyzes);

    const QString fajlNev = bejegyzes.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
    if (bejegyzes.left(2).compare(QLatin1String("C:"), Qt::CaseInsensitive) == 0)
        return;

    const QDir munka(munkamappa_);
    const QString hely = QString(bejegyzes).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString sablon = sablonMappa_ + fajlNev;
    // The working file as it is spelled in the folder; its new form is built beside it.
    const QString munkaUtvonal = engine::Database::resolvePath(munka.absoluteFilePath(hely));
    const bool vanRegi = fajl(munkaUtvonal);
    ideiglenes_ = QFileInfo(munkaUtvonal).absolutePath() + QLatin1Char('/') + ideiglenesNev(fajlNev);

    // The end of the file's turn, whether it was replaced or passed over.
    auto vege = [this] {
        adatbazisokLezarasa();
        ideiglenesTorlese();
        nezet_.fajlVege();
    };

    if (!lepes([&] {
            if (!fajl(sablon))
                throw LepesHiba{Fajlrendszer, QStringLiteral("Nem található a sablon: %1").arg(QDir::toNativeSeparators(sablon))};
            if (vanRegi && engine::Database::isFileInUse(munkaUtvonal))
                throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 fájlt egy program használja, nem frissíthető.").arg(nev(munkaUtvonal))};
            sablonMasolasa(sablon, ideiglenes_, munkaUtvonal);
        }))
        return vege();

    // The backup first: the working file is replaced only once its rows are safe elsewhere.
    QString mentesUtvonal;
    if (vanRegi) {
        mentesiMappa();
        const bool mentve = lepes([&] {
            if (jelentes_.mentesMappa.isEmpty())
                throw LepesHiba{Fajlrendszer, QStringLiteral("Nincs mentési mappa, a(z) %1 fájl nem menthető.").arg(nev(munkaUtvonal))};
            mentesUtvonal = munka.absoluteFilePath(jelentes_.mentesMappa + QLatin1Char('/') + hely);
            mentes(munkaUtvonal, mentesUtvonal);
        });
        if (!mentve) {
            mentesHiany_ = true;
            return vege();
        }
        ++mentettFajlok_;
        // Each file gets connections of its own, closed before the next file, so that nothing of
        // one file's work can reach another file.
        if (lepes([&] { regiDb_ = engine::Database::openIsolated(mentesUtvonal); }) &&
            lepes([&] { ujDb_ = engine::Database::openIsolated(ideiglenes_); }))
            tablakMasolasa(fajlNev, mentesUtvonal);
        adatbazisokLezarasa();
    }

    // One rename puts the new file in place of the old one: the working name never stands empty
    // or half-filled. Its failure leaves the old file, so it is asked about whatever the mode.
    csendes_ = false;
    const bool helyen = lepes([&] {
        // A journal of the old file must never be played into the new one.
        const QString naplo = munkaUtvonal + QStringLiteral("-journal");
        if (letezik(naplo))
            torol(naplo);
        if (vanRegi)
            megosztasAtvetele(munkaUtvonal, ideiglenes_);
        else
            ujFajlMegosztasa(ideiglenes_);
        // Whoever opens the name from now on meets the run's hold on the new file.
        kizaras_->holdFile(ideiglenes_);
        std::error_code ec;
        fs::rename(utvonal(ideiglenes_), utvonal(munkaUtvonal), ec);
        if (ec)
            throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 fájl nem cserélhető le az új szerkezetűre: %2.")
                                              .arg(nev(munkaUtvonal), okSzoveg(ec))};
    });
    if (helyen) {
        for (const QString& resz : kisero(ideiglenes_))
            if (letezik(resz))
                lepes([&] { torol(resz); });
        ideiglenes_.clear();
    }
    vege();
}

void AdatbazisFrissito::tablakMasolasa(const QString& fajlNev, const QString& mentesUtvonal)
{
    std::vector<engine::TableInfo> tablak;
    if (!lepes([&] { tablak = ujDb_->tableDefs(); }))
        return;
    nezet_.tablakIndulnak(int(tablak.size()));
    for (const engine::TableInfo& t : tablak) {
        nezet_.tablaIndul(t.name);
        // A linked table's rows belong to the file that holds the table; they are copied there.
        if (!rendszerTablak().contains(t.name.toLower()) && !t.isLink())
            tablaMasolasa(t, fajlNev, mentesUtvonal);
        nezet_.tablaVege();
    }
}

void AdatbazisFrissito::tablaMasolasa(const engine::TableInfo& uj, const QString& fajlNev, const QString& mentesUtvonal)
{
    nezet_.masolasIndul();
    csendes_ = true;
    fuggoHiba_.clear();

    std::optional<engine::TableInfo> regi;
    lepes([&] { regi = regiDb_->tableDef(uj.name); });
    // A table the old file lacks keeps the template's content; a linked table of the old file
    // has its rows in another file, which gets its own turn.
    if (!regi || regi->isLink())
        return;

    // The shared columns in the old table's order, each named as its own table spells it.
    std::vector<std::pair<QString, QString>> oszlopok;
    for (const engine::FieldDef& f : regi->fields) {
        const int i = uj.fieldIndex(f.name);
        const QString& cel = i < 0 ? QString() : uj.fields[size_t(i)].name;
        if (i < 0 || std::any_of(oszlopok.begin(), oszlopok.end(), [&](const auto& p) { return p.second == cel; }))
            continue;
        oszlopok.emplace_back(f.name, cel);
    }

    const QString kisbetus = uj.name.toLower();
    const bool uritendo = uritendoTablak().contains(kisbetus);
    const bool toltheto = kisbetus != SohaNemToltott;

    qint64 regiSorok = -1;
    lepes([&] { regiSorok = regiDb_->recordCount(regi->name); });
    qint64 atvitt = 0;
    bool masolt = false;
    // The emptying and the copy are one step: a copy that fails leaves the table as the template
    // delivered it, not emptied.
    const bool sikerult = lepes([&] {
        if (toltheto)
            ujDb_->attach(mentesUtvonal);
        ujDb_->transaction([&] {
            if (uritendo)
                ujDb_->execute(QStringLiteral("DELETE FROM [%1]").arg(uj.name));
            if (!toltheto || ujDb_->recordCount(uj.name) >= 1)
                return;
            masolt = true;
            if (oszlopok.empty())
                throw LepesHiba{AdatbazisMotor, QStringLiteral("a két táblának nincs közös mezője")};
            // Rows the new table refuses are left out one by one, as the original engine did;
            // the counts below tell whether any was.
            atvitt = ujDb_->copyRows(mentesUtvonal, regi->name, uj.name, oszlopok, [this] { nezet_.masolasKozben(); });
        });
    });

    if (!sikerult ? regiSorok != 0 : masolt && (regiSorok < 0 || atvitt < regiSorok))
        jelentes_.hianyok.push_back(Hiany{fajlNev, uj.name, regiSorok, sikerult ? atvitt : 0, sikerult ? QString() : fuggoHiba_});

    nezet_.masolasVege();
}

void AdatbazisFrissito::adatbazisokLezarasa()
{
    regiDb_.reset();
    ujDb_.reset();
}

void AdatbazisFrissito::ideiglenesTorlese()
{
    if (ideiglenes_.isEmpty())
        return;
    // Not a step of its own: a half-built file that stays is removed by the next run.
    for (const QString& resz : QStringList{ideiglenes_} + kisero(ideiglenes_)) {
        std::error_code ec;
        fs::remove(utvonal(resz), ec);
    }
    ideiglenes_.clear();
}

} // namespace maintenance
