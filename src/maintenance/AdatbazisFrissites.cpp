// The migration run of Form1: every database file of the working folder goes into a backup
// folder stamped with the run's start, the empty template of the new structure takes its place,
// and the old rows are copied into it table by table over the columns both tables share.

#include "Form1.h"

#include "Connection.h"
#include "Controls.h"
#include "Database.h"
#include "Dialogs.h"
#include "JetSql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const QString Fajlrendszer = QStringLiteral("Fájlrendszer");
const QString AdatbazisMotor = QStringLiteral("Adatbázis-motor");

// A failed step of the run: who reported it and what went wrong.
struct LepesHiba {
    QString forras;
    QString leiras;
};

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
    if (ec == std::errc::cross_device_link)
        return QStringLiteral("a mentési mappa másik lemezen van");
    return QStringLiteral("rendszerhiba, kód: %1").arg(ec.value());
}

// Moves a database file into the backup folder. A file that any program (the warehouse
// program on this or another workstation) holds open stays where it is: moving it would take it
// away from under a running program, which would go on writing into the backup.
void athelyez(const QString& honnan, const QString& hova)
{
    if (engine::Database::isFileInUse(honnan))
        throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 fájlt egy program használja, nem helyezhető át a mentési mappába.")
                                          .arg(nev(honnan))};
    if (letezik(hova))
        throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 fájl már létezik a mentési mappában.").arg(nev(hova))};
    // The journal of a transaction that a crashed program left unfinished belongs to the file:
    // without it the backup could not be brought back to its last saved state.
    const QString naplo = honnan + QStringLiteral("-journal");
    const QString ujNaplo = hova + QStringLiteral("-journal");
    const bool vanNaplo = letezik(naplo);
    std::error_code ec;
    if (vanNaplo) {
        fs::rename(utvonal(naplo), utvonal(ujNaplo), ec);
        if (ec)
            throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 fájl nem helyezhető át a mentési mappába: %2.")
                                              .arg(nev(naplo), okSzoveg(ec))};
    }
    fs::rename(utvonal(honnan), utvonal(hova), ec);
    if (ec) {
        if (vanNaplo) {
            std::error_code vissza;
            fs::rename(utvonal(ujNaplo), utvonal(naplo), vissza);
        }
        throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 fájl nem helyezhető át a mentési mappába: %2.")
                                          .arg(nev(honnan), okSzoveg(ec))};
    }
}

void sablonMasolasa(const QString& sablon, const QString& cel)
{
    std::error_code ec;
    fs::copy_file(utvonal(sablon), utvonal(cel), fs::copy_options::overwrite_existing, ec);
    if (ec)
        throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 sablon nem másolható a munkamappába: %2.")
                                          .arg(QDir::toNativeSeparators(sablon), okSzoveg(ec))};
}

void processEvents()
{
    QCoreApplication::processEvents();
}

} // namespace

// --- failure handling ---------------------------------------------------------------------

bool Form1::lepes(const std::function<void()>& tennivalo)
{
    QString forras, leiras;
    try {
        tennivalo();
        return true;
    } catch (const LepesHiba& h) {
        forras = h.forras;
        leiras = h.leiras;
    } catch (const engine::DbError& e) {
        forras = AdatbazisMotor;
        leiras = e.message();
    } catch (const std::exception& e) {
        forras = QStringLiteral("Dorvalin");
        leiras = QString::fromLocal8Bit(e.what());
    }
    if (csendes_) {
        fuggoHiba_ = leiras;
        return false;
    }
    kihagyas_ = true;
    const ui::Answer valasz = ui::dialogs().message(forras + QLatin1Char('\n') + leiras + QStringLiteral("\nFolytatja a futtatást?"),
                                                    QStringLiteral("Hiba!"), ui::Icon::Critical, ui::Buttons::YesNo);
    if (valasz != ui::Answer::Yes)
        throw Leallitas{};
    return false;
}

// --- progress bars ------------------------------------------------------------------------

void Form1::sav(QProgressBar* pb, int ertek, int maximum)
{
    // A bar with no steps at all (a file without tables) shows as done rather than busy.
    if (maximum <= 0) {
        pb->setRange(0, 1);
        pb->setValue(1);
        return;
    }
    pb->setRange(0, maximum);
    pb->setValue(ertek);
}

void Form1::leptet(QProgressBar* pb)
{
    pb->setValue(std::min(pb->value() + 1, pb->maximum()));
}

// --- the run ------------------------------------------------------------------------------

void Form1::AdatbazisFrissites()
{
    ui::dialogs().setPointer(ui::Pointer::Hourglass);
    foglalt_ = true;
    csendes_ = false;
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    hianyok_.clear();
    kihagyas_ = false;
    mentesMappa_.clear();

    try {
        const int darab = int(fajlLista_.size());
        sav(pb1, 0, darab);
        lepes([this] { mentesiMappaLetrehozasa(); });
        for (int i = 0; i < darab; ++i)
            fajlFrissitese(fajlLista_[i]);
        futasVege();
    } catch (const Leallitas&) {
        // Everything done so far stays: the backup folder, the moved files, the new files
        // and the tables already copied.
        alaphelyzet();
        kimenet_ = Kimenet::Megszakitva;
    }
}

void Form1::mentesiMappaLetrehozasa()
{
    const QString nev = QStringLiteral("SAVE") + ora_().toString(QStringLiteral("-yyyyMMdd-HHmmss"));
    std::error_code ec;
    const bool letrejott = fs::create_directory(utvonal(QDir::current().absoluteFilePath(nev)), ec);
    if (ec)
        throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 mentési mappa nem hozható létre: %2.").arg(nev, okSzoveg(ec))};
    if (!letrejott)
        throw LepesHiba{Fajlrendszer, QStringLiteral("A(z) %1 mentési mappa már létezik.").arg(nev)};
    mentesMappa_ = nev + QLatin1Char('/');
}

void Form1::fajlFrissitese(const QString& bejegyzes)
{
    csendes_ = false;
    l1->setText(QStringLiteral("Adatbázis :") + bejegyzes);
    processEvents();

    const QString fajlNev = bejegyzes.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
    if (bejegyzes.left(2).compare(QLatin1String("C:"), Qt::CaseInsensitive) == 0)
        return;

    const QDir munkamappa = QDir::current();
    const QString hely = QString(bejegyzes).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString munkaUtvonal = munkamappa.absoluteFilePath(hely);
    const QString sablon = sablonMappa_ + fajlNev;

    // A file without a template stays where it is: moving it away would leave the warehouse
    // without that database.
    const bool vanSablon = lepes([&] {
        if (!fajl(sablon))
            throw LepesHiba{Fajlrendszer, QStringLiteral("Nem található a sablon: %1").arg(QDir::toNativeSeparators(sablon))};
    });
    if (!vanSablon) {
        fajlVege();
        return;
    }

    QString mentesUtvonal;
    const QString meglevo = engine::Database::resolvePath(hely);
    if (fajl(meglevo)) {
        // Without a backup folder of this run's own the file stays where it is: an earlier
        // run's backup is never written into.
        const bool athelyezve = lepes([&] {
            if (mentesMappa_.isEmpty())
                throw LepesHiba{Fajlrendszer, QStringLiteral("Nincs mentési mappa, a(z) %1 fájl nem helyezhető át.").arg(nev(meglevo))};
            mentesUtvonal = munkamappa.absoluteFilePath(mentesMappa_ + hely);
            athelyez(meglevo, mentesUtvonal);
        });
        // A file that could not be moved is never overwritten by its template.
        if (!athelyezve) {
            fajlVege();
            return;
        }
    }

    if (!lepes([&] { sablonMasolasa(sablon, munkaUtvonal); })) {
        fajlVege();
        return;
    }

    // Rows to carry over only when the file was there to be saved.
    if (mentesUtvonal.isEmpty() || !letezik(mentesUtvonal)) {
        fajlVege();
        return;
    }
    // Each file gets connections of its own, closed before the next file, so that nothing of
    // one file's work can reach another file.
    if (!lepes([&] { regiDb_ = engine::Database::openIsolated(mentesUtvonal); }) ||
        !lepes([&] { ujDb_ = engine::Database::openIsolated(munkaUtvonal); })) {
        fajlVege();
        return;
    }
    tablakMasolasa(fajlNev, mentesUtvonal);
    fajlVege();
}

void Form1::tablakMasolasa(const QString& fajlNev, const QString& mentesUtvonal)
{
    Label1->setText(QString());
    std::vector<engine::TableInfo> tablak;
    if (!lepes([&] { tablak = ujDb_->tableDefs(); }))
        return;
    sav(pb2, 0, int(tablak.size()));

    QString mentesSema;   // the backup file attached to the new file's connection, once needed
    for (const engine::TableInfo& t : tablak) {
        l2->setText(QStringLiteral("Tábla :") + t.name);
        processEvents();
        // A linked table's rows belong to the file that holds the table; they are copied there.
        if (!rendszerTablak().contains(t.name.toLower()) && !t.isLink())
            tablaMasolasa(t, fajlNev, mentesUtvonal, mentesSema);
        leptet(pb2);
    }
}

void Form1::tablaMasolasa(const engine::TableInfo& uj, const QString& fajlNev, const QString& mentesUtvonal,
                          QString& mentesSema)
{
    Label1->setText(QStringLiteral("Adatok másolása..."));
    processEvents();
    csendes_ = true;
    fuggoHiba_.reset();

    std::optional<engine::TableInfo> regi;
    lepes([&] { regi = regiDb_->tableDef(uj.name); });
    // A table the old file lacks keeps the template's content; a linked table of the old file
    // has its rows in another file, which gets its own turn.
    if (!regi || regi->isLink())
        return;

    // The shared columns in the old table's order; names come from the files, so they go into
    // the statement quoted, never as text that could change what it does.
    QStringList celOszlopok, forrasOszlopok;
    std::vector<int> felhasznalt;
    for (const engine::FieldDef& f : regi->fields) {
        const int i = uj.fieldIndex(f.name);
        if (i < 0 || std::find(felhasznalt.begin(), felhasznalt.end(), i) != felhasznalt.end())
            continue;
        felhasznalt.push_back(i);
        celOszlopok << engine::jet::quoteIdent(uj.fields[size_t(i)].name);
        forrasOszlopok << engine::jet::quoteIdent(f.name);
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
        if (toltheto && mentesSema.isEmpty())
            mentesSema = ujDb_->attach(mentesUtvonal);
        ujDb_->transaction([&] {
            engine::Connection& kapcsolat = ujDb_->connection();
            if (uritendo)
                kapcsolat.exec(QStringLiteral("DELETE FROM main.") + engine::jet::quoteIdent(uj.name));
            if (!toltheto || ujDb_->recordCount(uj.name) >= 1)
                return;
            masolt = true;
            if (celOszlopok.isEmpty())
                throw LepesHiba{AdatbazisMotor, QStringLiteral("a két táblának nincs közös mezője")};
            // Rows the new table refuses are left out one by one, as the original engine did;
            // the counts below tell whether any was.
            atvitt = kapcsolat.exec(QStringLiteral("INSERT OR IGNORE INTO main.%1 (%2) SELECT %3 FROM %4.%5")
                                        .arg(engine::jet::quoteIdent(uj.name), celOszlopok.join(QLatin1Char(',')),
                                             forrasOszlopok.join(QLatin1Char(',')), mentesSema,
                                             engine::jet::quoteIdent(regi->name)));
        });
    });

    if (!sikerult ? regiSorok != 0 : masolt && (regiSorok < 0 || atvitt < regiSorok))
        hianyok_.push_back(Hiany{fajlNev, uj.name, regiSorok, sikerult ? atvitt : 0,
                                 sikerult ? QString() : fuggoHiba_.value_or(QString())});

    Label1->setText(QString());
    processEvents();
}

void Form1::fajlVege()
{
    regiDb_.reset();
    ujDb_.reset();
    leptet(pb1);
    Label1->setText(QStringLiteral("Adatbázis másolása..."));
    processEvents();
    Label1->setText(QString());
    processEvents();
}

void Form1::alaphelyzet()
{
    regiDb_.reset();
    ujDb_.reset();
    Command1->setEnabled(true);
    Command2->setEnabled(true);
    ui::dialogs().setPointer(ui::Pointer::Default);
    foglalt_ = false;
}

void Form1::futasVege()
{
    alaphelyzet();
    kimenet_ = hianyok_.empty() && !kihagyas_ ? Kimenet::Rendben : Kimenet::Hianyos;

    QString szoveg = QStringLiteral("Karbantartás vége!");
    if (!hianyok_.empty()) {
        szoveg += QStringLiteral("\n\nNem került át minden sor:");
        for (const Hiany& h : hianyok_) {
            szoveg += QStringLiteral("\n%1, %2 tábla: ").arg(h.fajl, h.tabla);
            szoveg += h.regiSorok >= 0 ? QStringLiteral("%1 sorból %2 került át").arg(h.regiSorok).arg(h.atvittSorok)
                                       : QStringLiteral("a régi sorok száma nem olvasható, %1 került át").arg(h.atvittSorok);
            if (!h.hiba.isEmpty())
                szoveg += QStringLiteral(" (%1)").arg(h.hiba);
        }
    }
    ui::dialogs().message(szoveg, QStringLiteral("Dorvalin"), ui::Icon::Information, ui::Buttons::OK);
}
