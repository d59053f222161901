// The main window: start-up, what each menu item and toolbar button opens and what the main
// window does meanwhile, the inventory window kept modeless, companion programs, web pages, exit.
#include "ShellTest.h"

#include "DataControl.h"
#include "Format.h"
#include "Kezikonyv.h"
#include "PalmorinFormX.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTextDocument>
#include <QToolButton>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>

using ui::OwnerDuring;

namespace {

// A stand-in for a window of another subsystem.
class Proba : public ui::FormBase {
public:
    // Each Proba gets a fixed client area. The name passed to FormBase is the one d->onModal
    // matches and d->modalShows() records, so each Proba is named after the window name it is
    // registered under.
    explicit Proba(const QString& name) : FormBase(name) { setClientSizeTwips(3000, 1500); }
    // These count calls to Form_Load, Form_Activate and Form_Unload. The exit test reads lezarva
    // to prove that the window's own unload step ran, not just a hide.
    int betoltve = 0, aktivalva = 0, lezarva = 0;
    // When set, Form_Load throws a DbError, so a test can make opening this window fail at load
    // time.
    bool hibasBetoltes = false;

protected:
    // The counter rises before the throw, so betoltve also counts loads that failed.
    void Form_Load() override
    {
        ++betoltve;
        if (hibasBetoltes)
            throw engine::DbError(engine::ErrorKind::NotFound, QString::fromUtf8("Nem található az adatbázis-fájl."));
    }
    void Form_Activate() override { ++aktivalva; }
    // The cancel flag is left untouched, so unloading a Proba is never refused.
    void Form_Unload(bool&) override { ++lezarva; }
};


class PalmorinFormXTest : public ShellTest {
protected:
    // Window factories are cleared so no registration leaks in from an earlier test. onEndProgram
    // only counts into vege, so the exit path can run without ending the test process.
    void SetUp() override
    {
        ShellTest::SetUp();
        ui::Ablakok::clear();
        d->onEndProgram = [this](int) { ++vege; };
    }
    // The factories are cleared before the base teardown because several tests register lambdas
    // that capture a local Proba by reference; a later lookup through them would reach a destroyed
    // object.
    void TearDown() override
    {
        ui::Ablakok::clear();
        ShellTest::TearDown();
    }

    // Start-up must succeed here; on failure the expectation prints InditasiHiba. The form is
    // shown modeless so menu actions and visibility checks act on a live main window.
    PalmorinFormX& indit()
    {
        PalmorinFormX& f = PalmorinFormX::instance();
        EXPECT_TRUE(f.Elindult()) << f.InditasiHiba().toStdString();
        f.showModeless();
        return f;
    }
    // Chooses a menu item or presses a toolbar button by its name.
    static void valaszt(PalmorinFormX& f, const QString& nev)
    {
        // Toolbar buttons are looked up before actions by object name. A name that matches neither
        // fails through ASSERT_NE, which returns only from valaszt, not from the calling test.
        if (auto* b = f.findChild<QToolButton*>(nev)) {
            b->click();
            return;
        }
        QAction* a = f.findChild<QAction*>(nev);
        ASSERT_NE(a, nullptr) << nev.toStdString();
        a->trigger();
    }
    // Each action becomes "objectName=text" and each separator "-". One list comparison therefore
    // checks order, object names and captions together; for example, the first VixTorzs entry
    // reads "KCikkt=Cikktörzs (készlet)".
    static QStringList menuSor(QMenu* m)
    {
        QStringList out;
        for (QAction* a : m->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + QLatin1Char('=') + a->text());
        return out;
    }

    // This counts how often the program-ending callback ran. It starts at zero for each test
    // because the fixture is rebuilt per test.
    int vege = 0;
};

} // namespace

TEST_F(PalmorinFormXTest, StartUpSetsTheProgramVariablesLinksTheMastersAndShowsTheFirm)
{
    // The operator record is given a firm name so start-up can be seen copying it into CegNev,
    // into Label6 and nowhere else.
    futtat("betarol.mdb", "update Bettorzs set UzNev = ?", {engine::Value(QString::fromUtf8("Őrbottyáni Lift Kft."))});
    // These are preset to values that start-up must overwrite: JogosultsagSzint has to go from "5"
    // back to "0", and the cleared ones have to be filled in again.
    Module1::JogosultsagSzint = "5";
    Module1::ProgramMod.clear();
    Module1::VerzioJel.clear();
    Module1::CegNev.clear();
    auto main = engine::Database::open("vixrakt.kmx");
    // Tables that exist are dropped from the main database so the test can show that start-up
    // recreates all four, and that it recreates them as links.
    for (const QString& t : {QStringLiteral("Beraktar"), QStringLiteral("Bettorzs"), QString::fromUtf8("Cikkszám"), QString::fromUtf8("Címzett")})
        if (main->hasTable(t))
            main->deleteTableDef(t);
    // The handle is released before start-up so the program opens the file on its own.
    main.reset();

    PalmorinFormX& f = indit();
    EXPECT_EQ(Module1::JogosultsagSzint, "0");
    EXPECT_EQ(Module1::ProgramMod, "Palmorin");
    EXPECT_EQ(Module1::VerzioJel, "9");
    EXPECT_EQ(Module1::FelhasznaloKod, "");
    EXPECT_EQ(Module1::CegNev, QString::fromUtf8("Őrbottyáni Lift Kft."));
    auto* label6 = f.findChild<QLabel*>("Label6");
    ASSERT_NE(label6, nullptr);
    EXPECT_EQ(label6->text(), QString::fromUtf8("Őrbottyáni Lift Kft."));
    EXPECT_EQ(label6->toolTip(), QString::fromUtf8("Programmód vagy felhasználó neve"));
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Palmorin  V.2.0  2013. - Velquarin"));
    // The file is reopened after start-up to read the table definitions that start-up wrote.
    main = engine::Database::open("vixrakt.kmx");
    for (const QString& t : {QStringLiteral("Beraktar"), QStringLiteral("Bettorzs"), QString::fromUtf8("Cikkszám"), QString::fromUtf8("Címzett")}) {
        const auto def = main->tableDef(t);
        ASSERT_TRUE(def.has_value()) << t.toStdString();
        EXPECT_TRUE(def->isLink());
    }
    // A normal start shows no message box at all.
    EXPECT_EQ(d->messageCount(), 0);
}

TEST_F(PalmorinFormXTest, WithoutTheMainDatabaseTheProgramSaysSoAndFails)
{
    // With no main database, Elindult returns false after exactly one critical message. That
    // message names both the file and the working folder.
    QFile::remove("vixrakt.kmx");
    PalmorinFormX& f = PalmorinFormX::instance();
    EXPECT_FALSE(f.Elindult());
    ASSERT_EQ(d->messageCount(), 1);
    EXPECT_TRUE(d->lastMessage().text.contains("vixrakt.kmx"));
    EXPECT_TRUE(d->lastMessage().text.contains(QDir::toNativeSeparators(QDir::currentPath())));
    EXPECT_EQ(d->lastMessage().title, QString::fromUtf8("Kritikus Hiba!"));
    EXPECT_EQ(d->lastMessage().icon, ui::Icon::Critical);

    // A damaged main database says what the engine found.
    d->clearRecord();
    // The record and the form registry are both reset, so the next instance() builds a new main
    // window rather than reusing the one that failed.
    ui::Forms::clear();
    QFile junk("vixrakt.kmx");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' make a file that is not a database. The engine's failure is reported under
    // the fixed opening sentence instead of the missing-file text.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_FALSE(PalmorinFormX::instance().Elindult());
    ASSERT_EQ(d->messageCount(), 1);
    EXPECT_TRUE(d->lastMessage().text.startsWith(QString::fromUtf8("A fő adatbázis (vixrakt.kmx) nem nyitható meg!")));
}

TEST_F(PalmorinFormXTest, AMissingOperatorFileIsNoStartUpFailure)
{
    QFile::remove("betarol.mdb");
    // With onUnexpected unset, the engine's own message about the absent operator file is recorded
    // instead of failing the test. The one message it produces is all the test allows.
    d->onUnexpected = nullptr;
    PalmorinFormX& f = indit();
    EXPECT_TRUE(f.Elindult());
    EXPECT_EQ(d->messageCount(), 1) << "the engine's text about the operator record";
    EXPECT_EQ(Module1::CegNev, "");
    EXPECT_TRUE(f.isVisible());
}

TEST_F(PalmorinFormXTest, MenusAndToolbarCarryTheirNamesCaptionsAndTips)
{
    PalmorinFormX& f = indit();
    // Top-level menus are compared by caption, mnemonics included, and in display order. The exit
    // entry has to come last and carry the object name Kilepes.
    QStringList felsoSor;
    for (QAction* a : f.menuBar()->actions())
        felsoSor << a->text();
    EXPECT_EQ(felsoSor, (QStringList{QString::fromUtf8("&Törzsadatok"), QString::fromUtf8("&Raktárkezelés"),
                                      "&Bizonylatok", QString::fromUtf8("&Lekérdezés"), "&Adatkapcsolatok",
                                      QString::fromUtf8("&Kalkulátor"), "S&zerviz", QString::fromUtf8("&Segédlet"),
                                      QString::fromUtf8("&Regisztráció"), QString::fromUtf8("&Kilépés")}));
    EXPECT_EQ(f.menuBar()->actions().last()->objectName(), "Kilepes");

    // Each row names a QMenu by object name and its entries as menuSor renders them. KVTSZ and
    // UjAdat are both entries of one menu and menus of their own.
    const struct {
        const char* menu;
        QStringList items;
    } menus[] = {
        {"VixTorzs", {QString::fromUtf8("KCikkt=Cikktörzs (készlet)"), "-", QString::fromUtf8("VixBeszallito=Beszállítók (eladók)"),
                      QString::fromUtf8("VixCimzett=Címzettek (vevők)"), "-", QString::fromUtf8("KVTSZ=Vámtarifaszám"), "-",
                      QString::fromUtf8("VixArfolyam=Árfolyam")}},
        {"KVTSZ", {QString::fromUtf8("VTSZSajat=Saját törzs"), "KTARIC=TARIC"}},
        {"VixRaktar", {QString::fromUtf8("UjAdat=Új adat"), "-", QString::fromUtf8("BevetekLista=Bevétek"), "-",
                       QString::fromUtf8("KivetLista=Kivétek")}},
        {"UjAdat", {QString::fromUtf8("VixBe=Bevétel"), "-", QString::fromUtf8("Gyartas=Gyártás (késztermék bevétel anyag kiadással)"),
                    "-", QString::fromUtf8("VixKiadas=Kiadás (Kivét)")}},
        {"BizonylatoK", {QString::fromUtf8("BevBiz=Bevételi bizonylat"), "-", QString::fromUtf8("KivBiz=Kivételi bizonylat")}},
        {"VixLekerdez", {QString::fromUtf8("VixKeszlet=Készlet"), "-", QString::fromUtf8("UgyfelOssz=Ügyfél összesítő (vevő)"),
                         QString::fromUtf8("BeszKesz=Beszállítóktól készlet (eladó)"), "-", QString::fromUtf8("Leltar=Leltár"), "-",
                         QString::fromUtf8("LiftBeepulo=Liftek beépülő alkatrészei"), "-",
                         QString::fromUtf8("SzamlaAllapot=Számlázás állapota")}},
        {"Adatkapcsolat", {QString::fromUtf8("Szamlazas=Számlázás (LedrinaW)"), "-",
                           QString::fromUtf8("TartozasNyt=Tartozásnyilvántartó (Tollimar)"), "-",
                           QString::fromUtf8("HaziPenztar=Házipénztár (Zimbrela)"), "-", "Munkalap=Munkalap (Quendral)", "-",
                           "Excel=MS Excel"}},
        {"VixKalk", {QString::fromUtf8("VixValValt=Valutaváltó")}},
        {"Szerviz", {QString::fromUtf8("Adatbazis=Adatbázisok"), "-", QString::fromUtf8("Parameter=Paraméterek")}},
        {"Segedlet", {QString::fromUtf8("FelKezik=Felhasználói kézikönyv")}},
        {"Regisztracio", {QString::fromUtf8("Uzemelteto=Felhasználó adatai")}},
    };
    for (const auto& m : menus) {
        QMenu* menu = f.findChild<QMenu*>(m.menu);
        ASSERT_NE(menu, nullptr) << m.menu;
        EXPECT_EQ(menuSor(menu), m.items) << m.menu;
    }
    // This entry is present but disabled.
    EXPECT_FALSE(f.findChild<QAction*>("LiftBeepulo")->isEnabled());

    const struct {
        const char* name;
        QString tip;
    } gombok[] = {{"Command1", QString::fromUtf8("Cikktörzs")}, {"Command2", QString::fromUtf8("Bevét")},
                  {"Command3", QString::fromUtf8("Kivét")},     {"Command4", QString::fromUtf8("Készlet")},
                  {"Command5", QString::fromUtf8("Kilépés")}};
    // Starting from -1 lets the first button sit at x = 0. Each later button must lie strictly to
    // the right of the one before it.
    int elozo = -1;
    for (const auto& g : gombok) {
        auto* b = f.findChild<QToolButton*>(g.name);
        ASSERT_NE(b, nullptr) << g.name;
        EXPECT_EQ(b->toolTip(), g.tip);
        // Every button has the width of 375 twips converted by ui::tw.
        EXPECT_EQ(b->width(), ui::tw(375));
        EXPECT_GT(b->x(), elozo) << "left to right";
        elozo = b->x();
    }
    EXPECT_EQ(f.findChild<QLabel*>("Picture2")->toolTip(),
              QString::fromUtf8("Programtulajdonos adatai, elérhetőségek (Click Adress, Phones, E-Mail)"));
}

TEST_F(PalmorinFormXTest, TheManualNamesEveryMenuItemAndToolbarButton)
{
    PalmorinFormX& f = indit();
    // The HTML is turned into plain text so that markup cannot split a caption and the containment
    // checks see running text.
    QTextDocument kezikonyv;
    kezikonyv.setHtml(Kezikonyv::Html());
    const QString szoveg = kezikonyv.toPlainText();
    int nevek = 0;
    // Every action of the main window is checked, submenu actions included. Separators and
    // captionless actions are skipped, and '&' is removed so "&Kilépés" is searched for as
    // "Kilépés".
    for (QAction* a : f.findChildren<QAction*>()) {
        if (a->isSeparator() || a->text().isEmpty())
            continue;
        ++nevek;
        const QString felirat = QString(a->text()).remove(QLatin1Char('&'));
        EXPECT_TRUE(szoveg.contains(felirat)) << felirat.toStdString();
    }
    // Requiring more than 40 checked captions ensures the loop really walked the menus; an empty
    // findChildren result would otherwise pass.
    EXPECT_GT(nevek, 40);
    // Toolbar buttons have no caption, so their tooltips are what the manual must contain.
    for (QToolButton* b : f.findChildren<QToolButton*>())
        EXPECT_TRUE(szoveg.contains(b->toolTip())) << b->toolTip().toStdString();
}

TEST_F(PalmorinFormXTest, EachItemOpensItsWindowWithTheMainWindowDisabledHiddenOrUnchanged)
{
    // One stand-in per target window, named after it.
    std::vector<std::unique_ptr<Proba>> probak;
    const char* const celok[] = {
        "cikkszamform",
        "BeraktarozokFormX",
        "CimzettForm",
        "VamtarifaszamFormX",
        "ValutaArfolyamFormX",
        "UjVixFormX",
        "GyartasFormX",
        "KivetFormX",
        "BevetbizonylatFormX",
        "KivetbizonylatFormX",
        "CiksszamListaFormX",
        "CimzettOsszesitoForm",
        "ArutulajOsszesitoForm",
        "ValutavaltoFormX",
        "LiftekFormX",
    };
    // Each window name gets a factory returning the same Proba every time, so repeated openings
    // reuse one object.
    for (const char* nev : celok) {
        probak.push_back(std::make_unique<Proba>(QString::fromLatin1(nev)));
        Proba* p = probak.back().get();
        ui::Ablakok::set(QString::fromLatin1(nev), [p] { return p; });
    }

    // These describe the main window while the target window is modal: Valtozatlan means visible
    // and enabled, Tiltva means visible but disabled, Rejtve means hidden.
    enum Allapot { Valtozatlan, Tiltva, Rejtve };
    const struct {
        const char* valasztas;
        const char* ablak;
        Allapot kozben;
        // This is the UjAdatMod value expected while the window is open. For example, VixBe
        // expects 1 and BevetekLista expects 0, while KCikkt keeps the preset 7.
        int ujAdatMod;   // -1: left as it was
    } esetek[] = {
        {"KCikkt", "cikkszamform", Tiltva, -1},
        {"VixBeszallito", "BeraktarozokFormX", Valtozatlan, -1},
        {"VixCimzett", "CimzettForm", Valtozatlan, -1},
        {"VTSZSajat", "VamtarifaszamFormX", Tiltva, -1},
        {"VixArfolyam", "ValutaArfolyamFormX", Tiltva, -1},
        {"VixBe", "UjVixFormX", Valtozatlan, 1},
        {"Gyartas", "GyartasFormX", Valtozatlan, -1},
        {"VixKiadas", "cikkszamform", Valtozatlan, -1},
        {"BevetekLista", "UjVixFormX", Valtozatlan, 0},
        {"KivetLista", "KivetFormX", Valtozatlan, 0},
        {"BevBiz", "BevetbizonylatFormX", Rejtve, -1},
        {"KivBiz", "KivetbizonylatFormX", Rejtve, -1},
        {"VixKeszlet", "CiksszamListaFormX", Valtozatlan, -1},
        {"UgyfelOssz", "CimzettOsszesitoForm", Tiltva, -1},
        {"BeszKesz", "ArutulajOsszesitoForm", Rejtve, -1},
        {"VixValValt", "ValutavaltoFormX", Tiltva, -1},
        {"Command1", "cikkszamform", Tiltva, -1},
        {"Command2", "UjVixFormX", Valtozatlan, 0},
        {"Command4", "CiksszamListaFormX", Valtozatlan, -1},
        {"LiftekMutat", "LiftekFormX", Rejtve, -1},
    };
    PalmorinFormX& f = indit();
    for (const auto& e : esetek) {
        SCOPED_TRACE(e.valasztas);
        d->clearRecord();
        // Presetting 7 separates an item that leaves UjAdatMod alone from one that writes 0 or 1.
        Module1::UjAdatMod = 7;
        bool lathato = false, engedelyezett = false;
        // -2 matches no expectation, so a modal handler that never ran fails the comparison.
        int ujAdatMod = -2;
        // The handler runs while the target is shown modally. It samples the main window's state
        // at that moment, then unloads the target so that showModal returns to the menu handler.
        d->onModal(e.ablak, [&](ui::FormBase& ablak) {
            lathato = f.isVisible();
            engedelyezett = f.isEnabled();
            ujAdatMod = Module1::UjAdatMod;
            EXPECT_TRUE(ablak.isVisible());
            ablak.unload();
        });
        // LiftekMutat has no menu entry or button in this table, so it is called directly; valaszt
        // would fail to find it.
        if (QString(e.valasztas) == "LiftekMutat")
            f.LiftekMutat();
        else
            valaszt(f, e.valasztas);
        // Exactly one modal window opens per choice. VixKiadas and KCikkt both open cikkszamform.
        EXPECT_EQ(d->modalShows(), QStringList{e.ablak});
        EXPECT_EQ(lathato, e.kozben != Rejtve);
        EXPECT_EQ(engedelyezett, e.kozben != Tiltva);
        // When ujAdatMod is below zero, the preset 7 must still be in place.
        EXPECT_EQ(ujAdatMod, e.ujAdatMod < 0 ? 7 : e.ujAdatMod);
        // After the modal window closes, the main window must be visible and enabled again,
        // whatever it was during the modal.
        EXPECT_TRUE(f.isVisible()) << "back after the window closed";
        EXPECT_TRUE(f.isEnabled());
        EXPECT_EQ(d->messageCount(), 0);
    }
}

TEST_F(PalmorinFormXTest, ItemsWhoseWindowIsNotBuiltInDoNothing)
{
    PalmorinFormX& f = indit();
    // With no factory registered, every item here does nothing, Leltar and Excel included. Even
    // VixBe leaves UjAdatMod at 7, so the mode is not set before the window is known.
    for (const char* nev : {"KCikkt", "VixBeszallito", "VixCimzett", "VTSZSajat", "VixArfolyam", "VixBe", "Gyartas",
                            "VixKiadas", "BevetekLista", "KivetLista", "BevBiz", "KivBiz", "VixKeszlet", "UgyfelOssz",
                            "BeszKesz", "Leltar", "VixValValt", "Excel", "Parameter", "Command1", "Command2", "Command3",
                            "Command4"}) {
        Module1::UjAdatMod = 7;
        valaszt(f, nev);
        EXPECT_EQ(Module1::UjAdatMod, 7) << nev;
        EXPECT_TRUE(f.isVisible() && f.isEnabled()) << nev;
    }
    f.LiftekMutat();
    // A missing window leaves no trace: no modal, message, beep, started program, opened page or
    // pointer change.
    EXPECT_TRUE(d->modalShows().isEmpty());
    EXPECT_EQ(d->messageCount(), 0);
    EXPECT_EQ(d->beeps(), 0);
    EXPECT_TRUE(d->programStarts().empty());
    EXPECT_TRUE(d->urls().isEmpty());
    EXPECT_TRUE(d->pointerHistory().empty());
}

TEST_F(PalmorinFormXTest, TheShellsOwnWindowsOpenFromTheMenu)
{
    PalmorinFormX& f = indit();
    const struct {
        const char* valasztas;
        const char* ablak;
        bool rejtve;
    } esetek[] = {
        {"SzamlaAllapot", "SzamlaAllapotFormX", false},
        {"Adatbazis", "SzervizFormX", false},
        {"FelKezik", "PalmorinFelhasznaloiKezikonyvForm", true},
        {"Uzemelteto", "UzemeltetokForm", true},
    };
    for (const auto& e : esetek) {
        SCOPED_TRACE(e.valasztas);
        d->clearRecord();
        // This starts as true, so a hidden main window is only recorded if the handler ran. The
        // modalShows check catches the case where it did not.
        bool lathato = true;
        d->onModal(e.ablak, [&](ui::FormBase& ablak) {
            lathato = f.isVisible();
            EXPECT_TRUE(f.isEnabled());
            // close() goes through the window's close path as the frame's close box would, rather
            // than calling unload directly.
            ablak.close();   // by the frame
        });
        valaszt(f, e.valasztas);
        EXPECT_EQ(d->modalShows(), QStringList{e.ablak});
        // The manual and operator windows hide the main window while they are open; the other two
        // leave it visible.
        EXPECT_EQ(lathato, !e.rejtve);
        EXPECT_TRUE(f.isVisible());
    }
}

TEST_F(PalmorinFormXTest, AWindowThatCannotStartLeavesTheMainWindowAsItWas)
{
    // This Proba throws from Form_Load when the shell opens it. The shell must report that with
    // one critical message and restore the main window.
    Proba hibas("BevetbizonylatFormX");
    hibas.hibasBetoltes = true;
    ui::Ablakok::set(QStringLiteral("BevetbizonylatFormX"), [&] { return &hibas; });
    PalmorinFormX& f = indit();
    valaszt(f, "BevBiz");
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.isEnabled());
    ASSERT_EQ(d->messageCount(), 1);
    EXPECT_EQ(d->lastMessage().icon, ui::Icon::Critical);
}

TEST_F(PalmorinFormXTest, CompanionProgramsStartByFullPathInTheirFolderAndAFailureSaysNothing)
{
    PalmorinFormX& f = indit();
    // cdUp is repeated until it fails or reaches the root, so gyoker ends at the filesystem root.
    // Each companion program is expected at root/folder/program.
    QDir gyoker(QDir::currentPath());
    while (!gyoker.isRoot() && gyoker.cdUp()) {
    }
    const struct {
        const char* valasztas;
        const char* mappa;
        const char* program;
    } esetek[] = {
        {"Szamlazas", "LEDRINA", "LEDRINA.exe"},
        {"TartozasNyt", "TOLLIMAR", "TOLLIMAR.exe"},
        {"HaziPenztar", "ZIMBRELA", "ZIMBRELA.exe"},
        {"Munkalap", "QUENDRAL", "QUENDRAL.exe"},
    };
    // Every start is reported as failed, so the checks below prove that a failed start shows no
    // message and makes no beep.
    d->setProgramStartResult(false);   // none of them is installed here
    for (const auto& e : esetek) {
        d->clearRecord();
        valaszt(f, e.valasztas);
        ASSERT_EQ(d->programStarts().size(), 1u) << e.valasztas;
        const auto& s = d->programStarts().front();
        // The program is started by its full path with no arguments, and with its own folder as
        // the working folder.
        EXPECT_EQ(s.program, gyoker.filePath(QString(e.mappa) + "/" + e.program));
        EXPECT_TRUE(s.arguments.isEmpty());
        EXPECT_EQ(s.workingFolder, gyoker.filePath(e.mappa));
        EXPECT_EQ(d->messageCount(), 0);
        EXPECT_EQ(d->beeps(), 0);
    }
}

TEST_F(PalmorinFormXTest, TaricAndMakerPagesOpenAtFixedSecureAddresses)
{
    PalmorinFormX& f = indit();
    // Two pages should open, in this order: the TARIC chapter page from the menu, then KeszitoCim
    // from the Label3 click.
    valaszt(f, "KTARIC");
    emit f.findChild<ui::Label*>("Label3")->clicked();
    ASSERT_EQ(d->urls().size(), 2);
    const QUrl taric = d->urls()[0];
    // Only scheme, path and query are checked for the first page, so its host is free to vary.
    EXPECT_EQ(taric.scheme(), "https");
    EXPECT_EQ(taric.path(), "/comm/taxation_customs/dds/cgi-bin/tarchap");
    EXPECT_EQ(taric.query(), "Lang=HU");
    EXPECT_EQ(d->urls()[1], PalmorinFormX::KeszitoCim);
    EXPECT_EQ(d->urls()[1].scheme(), "https");

    // Clicking Picture2 shows an information box with an OK button only; it opens no page.
    emit f.findChild<ui::Label*>("Picture2")->clicked();
    ASSERT_EQ(d->messageCount(), 1);
    EXPECT_EQ(d->lastMessage().icon, ui::Icon::Information);
    EXPECT_EQ(d->lastMessage().buttons, ui::Buttons::OK);
}

TEST_F(PalmorinFormXTest, InventoryIsOneModelessWindowClosedProperlyByTheExit)
{
    Proba leltar("frmLeltar");
    int keszitve = 0;
    // The factory counts how often the inventory window is built. Choosing Leltar twice must build
    // it once and show the existing window the second time.
    ui::Ablakok::set(QStringLiteral("frmLeltar"), [&] {
        ++keszitve;
        return &leltar;
    });
    PalmorinFormX& f = indit();
    valaszt(f, "Leltar");
    valaszt(f, "Leltar");
    EXPECT_EQ(keszitve, 1) << "the same window is shown again";
    EXPECT_TRUE(leltar.isVisible());
    // The inventory window stays modeless: it is not shown modally and is not recorded as a modal
    // show.
    EXPECT_FALSE(leltar.isShownModally());
    EXPECT_TRUE(d->modalShows().isEmpty());
    EXPECT_TRUE(f.isVisible() && f.isEnabled());
    ASSERT_FALSE(d->pointerHistory().empty());
    // The pointer is first set to the hourglass while the window opens and ends at the default
    // pointer.
    EXPECT_EQ(d->pointerHistory().front(), ui::Pointer::Hourglass);
    EXPECT_EQ(d->pointer(), ui::Pointer::Default);

    // While it is open the menu still opens modal windows.
    Proba cikk("cikkszamform");
    // With the inventory window still open, a modal window from the menu must still open and close
    // normally.
    ui::Ablakok::set(QStringLiteral("cikkszamform"), [&] { return &cikk; });
    d->onModal("cikkszamform", [](ui::FormBase& a) { a.unload(); });
    valaszt(f, "KCikkt");
    EXPECT_EQ(d->modalShows(), QStringList{"cikkszamform"});

    // Exiting has to unload the modeless inventory window through its own Form_Unload, and end the
    // program exactly once.
    valaszt(f, "Kilepes");
    EXPECT_FALSE(leltar.isLoaded());
    EXPECT_EQ(leltar.lezarva, 1) << "its own closing steps ran";
    EXPECT_EQ(vege, 1);
}

TEST_F(PalmorinFormXTest, AnInventoryWindowThatCannotStartShowsTheModuleMessage)
{
    int kiserlet = 0;
    // The factory throws instead of returning a window, as a window that cannot open its database
    // would.
    ui::Ablakok::set(QStringLiteral("frmLeltar"), [&]() -> ui::FormBase* {
        ++kiserlet;
        throw engine::DbError(engine::ErrorKind::NotFound, QString::fromUtf8("Nem található az adatbázis-fájl: vixrakt.kmx"));
    });
    PalmorinFormX& f = indit();
    valaszt(f, "Leltar");
    ASSERT_EQ(d->messageCount(), 1);
    // The module's fixed message is shown instead of the engine's text, under the program title.
    EXPECT_EQ(d->lastMessage().text, QString::fromUtf8("Hiba a modul indítáaskor!"));
    EXPECT_EQ(d->lastMessage().title, ui::programTitle());
    EXPECT_EQ(d->lastMessage().icon, ui::Icon::Critical);
    // The pointer is back to the default after the failure, not left at the hourglass.
    EXPECT_EQ(d->pointer(), ui::Pointer::Default);
    EXPECT_TRUE(f.isVisible() && f.isEnabled());
    valaszt(f, "Leltar");
    // The second choice calls the factory again, so nothing from the failed attempt was cached.
    EXPECT_EQ(kiserlet, 2) << "no window was kept";
}

TEST_F(PalmorinFormXTest, EveryWayOfClosingRunsTheSameExit)
{
    // "frame" closes the window as the close box does; the other two paths are the exit menu item
    // and the exit toolbar button.
    for (const char* ut : {"Kilepes", "Command5", "frame"}) {
        SCOPED_TRACE(ut);
        vege = 0;
        PalmorinFormX& f = indit();
        // BettorzsData is open after start-up, and every exit path must close it.
        auto* bettorzs = f.findChild<ui::DataControl*>("BettorzsData");
        ASSERT_TRUE(bettorzs && bettorzs->isOpen());
        if (QString(ut) == "frame")
            f.close();
        else
            valaszt(f, ut);
        EXPECT_EQ(vege, 1);
        EXPECT_FALSE(f.isLoaded());
        EXPECT_FALSE(f.isVisible());
        EXPECT_FALSE(bettorzs->isOpen());
        // Every exit path ends with a quit flag of 0.
        EXPECT_EQ(f.quitFlag(), 0);
        // Clearing the form registry lets the next indit build a new main window for the next exit
        // path.
        ui::Forms::clear();
    }
}

TEST_F(PalmorinFormXTest, AForeignEmptyOrReadOnlyMainDatabaseIsNamedWithItsCauseAndLeftUntouched)
{
    struct Eset {
        const char* nev;
        std::function<void()> elokeszites;
        QString ok;
    };
    const QString mappa = QDir::currentPath();
    const QString fajl = QDir(mappa).filePath("vixrakt.kmx");
    // This is a copy of the intact main database, taken before any case runs. Later cases restore
    // it before damaging it their own way.
    const QByteArray ujFo = [&] { QFile f(fajl); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // chmod has to succeed, or the read-only cases would test nothing.
    auto irasvedett = [](const QString& p, mode_t mod) { ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), mod), 0); };
    // The old file is removed before the new content is written, so no file left over from the
    // previous case remains.
    auto felulir = [&](const QByteArray& tartalom) {
        QFile::remove(fajl);
        QFile f(fajl);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tartalom);
    };
    const Eset esetek[] = {
        {"zero bytes", [&] { felulir({}); }, QString::fromUtf8("üres (0 bájt)")},
        {"another program's database (in WAL mode, which the engine's opening would change)",
         [&] {
             QFile::remove(fajl);
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(fajl).constData(), &db), SQLITE_OK);
             // The database is created in WAL mode with one foreign table. TRUNCATE checkpointing
             // moves everything into the main file, so the byte comparison later sees any write
             // that opening would make.
             ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE Jegyzet (Szoveg TEXT); "
                                        "INSERT INTO Jegyzet VALUES ('x'); PRAGMA wal_checkpoint(TRUNCATE);",
                                    nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         },
         QString::fromUtf8("nem a raktár adatbázisa, hiányzik belőle a(z) BEVET tábla")},
        {"a warehouse of an older structure",
         [&] {
             felulir(ujFo);
             // Dropping szlaid from an otherwise correct copy leaves a warehouse that lacks one
             // table.
             engine::Database::open(fajl)->execute("DROP TABLE szlaid");
         },
         QString::fromUtf8("Hiányzik a(z) szlaid tábla")},
        {"read-only file", [&] { felulir(ujFo); irasvedett(fajl, 0444); }, QString::fromUtf8("A fájl írásvédett")},
        {"read-only folder", [&] { felulir(ujFo); irasvedett(mappa, 0555); }, QString::fromUtf8("A fájl mappája írásvédett")},
    };
    for (const Eset& e : esetek) {
        SCOPED_TRACE(e.nev);
        d->clearRecord();
        ui::Forms::clear();
        e.elokeszites();
        // The bytes are recorded after preparation, so the check below shows that the failed start
        // wrote nothing to the file.
        const QByteArray elotte = [&] { QFile f(fajl); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        // Permissions are restored straight after start-up and before any assertion. A failing
        // ASSERT returns from the test, and the folder must stay writable so it can be cleaned up.
        const bool elindult = PalmorinFormX::instance().Elindult();
        ::chmod(QFile::encodeName(mappa).constData(), 0700);
        ::chmod(QFile::encodeName(fajl).constData(), 0644);

        EXPECT_FALSE(elindult) << "the program exits with a non-zero status";
        ASSERT_EQ(d->messageCount(), 1);
        const QString szoveg = d->lastMessage().text;
        EXPECT_TRUE(szoveg.startsWith(QString::fromUtf8("A fő adatbázis (vixrakt.kmx) nem nyitható meg!"))) << szoveg.toStdString();
        EXPECT_TRUE(szoveg.contains(e.ok)) << szoveg.toStdString();
        // Either the file's path or the folder's path must appear, depending on whether the file
        // or its folder is the cause.
        EXPECT_TRUE(szoveg.contains(QDir::toNativeSeparators(fajl)) || szoveg.contains(QDir::toNativeSeparators(mappa)))
            << szoveg.toStdString();
        EXPECT_EQ(d->lastMessage().title, QString::fromUtf8("Kritikus Hiba!"));
        QFile utana(fajl);
        ASSERT_TRUE(utana.open(QIODevice::ReadOnly));
        // The file's bytes are identical before and after the failed start.
        EXPECT_EQ(utana.readAll(), elotte) << "nothing written into the file";
    }
}

TEST_F(PalmorinFormXTest, StartUpRemovesASuperJournalNoJournalNeedsAnyMore)
{
    // What a change over several files, killed after its files were done, leaves behind; the
    // other one names a journal that still holds an unfinished change of another file.
    const QDir mappa(QDir::currentPath());
    // This journal is non-empty, so it counts as still holding an unfinished change.
    QFile naplo(mappa.filePath("liftek.kmx-journal"));
    ASSERT_TRUE(naplo.open(QIODevice::WriteOnly));
    naplo.write(QByteArray(512, 'x'));
    naplo.close();
    // The file lists full journal paths, each ended by a NUL byte, in SQLite's super-journal
    // layout.
    auto super = [&](const QString& nev, const QStringList& naplok) {
        QFile f(mappa.filePath(nev));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& j : naplok) f.write(QFile::encodeName(mappa.filePath(j)) + QByteArray(1, '\0'));
    };
    // Neither journal named here exists, so start-up may delete this super-journal. The next one
    // names the live liftek.kmx-journal, so it must be kept.
    super("vixrakt.kmx-mj0A1B2C3D", {"vixrakt.kmx-journal", "betarol.mdb-journal"});
    super("vixrakt.kmx-mj11223344", {"liftek.kmx-journal", "vixrakt.kmx-journal"});

    indit();
    EXPECT_FALSE(mappa.exists("vixrakt.kmx-mj0A1B2C3D"));
    EXPECT_TRUE(mappa.exists("vixrakt.kmx-mj11223344"));
    // Removing a super-journal is silent; no message is shown.
    EXPECT_EQ(d->messageCount(), 0);
}
