// The main window with the program's own window registrations: every menu item and toolbar
// button opens the window it names, and a name nobody registered is logged, never silent.
#include "ShellTest.h"

#include "AblakokRegisztralasa.h"
#include "PalmorinFormX.h"

#include <QAction>
#include <QApplication>
#include <QToolButton>

namespace {

// The critical lines logged while a test runs.
QStringList& kritikusSorok()
{
    static QStringList sorok;
    return sorok;
}

void naplozo(QtMsgType tipus, const QMessageLogContext&, const QString& szoveg)
{
    if (tipus == QtCriticalMsg || tipus == QtFatalMsg)
        kritikusSorok() << szoveg;
}

// The class of a window without its namespace.
QString osztaly(const QObject& o)
{
    return QString::fromLatin1(o.metaObject()->className()).section(QStringLiteral("::"), -1);
}

class MenuWiringTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ui::Ablakok::clear();
        AblakokRegisztralasa();
        // What the registry hands out, in order: the class of each window a command asks for.
        for (const QString& n : ui::Ablakok::names()) {
            ui::Ablakok::Nyito eredeti = ui::Ablakok::opener(n);
            ui::Ablakok::set(n, [this, eredeti] {
                ui::FormBase* ablak = eredeti();
                kiadott_ << (ablak ? osztaly(*ablak) : QStringLiteral("(none)"));
                return ablak;
            });
        }
        kritikusSorok().clear();
        elozo_ = qInstallMessageHandler(naplozo);
        // The windows open on an empty warehouse: what they tell or ask there is not this test's.
        d->onUnexpected = [](const QString&) {};
        d->setModalDefault(ui::ScriptedDialogs::ModalDefault::Unload);
    }
    void TearDown() override
    {
        qInstallMessageHandler(elozo_);
        ui::Ablakok::clear();
        ShellTest::TearDown();
    }

    // The class of the window a menu item or button opens: the first the registry hands out, or
    // else the first shown modally (the shell's own windows) or modeless; "" when none.
    QString nyit(PalmorinFormX& f, const QString& nev)
    {
        kiadott_.clear();
        const int modalisElotte = int(d->modalShows().size());
        QSet<QWidget*> latszott;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                latszott.insert(w);
        if (auto* b = f.findChild<QToolButton*>(nev)) {
            b->click();
        } else if (QAction* a = f.findChild<QAction*>(nev)) {
            a->trigger();
        } else {
            ADD_FAILURE() << "no menu item or button " << nev.toStdString();
            return {};
        }
        if (!kiadott_.isEmpty())
            return kiadott_.front();
        if (int(d->modalShows().size()) > modalisElotte)
            return d->modalShows().at(modalisElotte);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !latszott.contains(w) && qobject_cast<ui::FormBase*>(w)) {
                static_cast<ui::FormBase*>(w)->unload();
                return osztaly(*w);
            }
        return {};
    }

private:
    QStringList kiadott_;
    QtMessageHandler elozo_ = nullptr;
};

} // namespace

TEST_F(MenuWiringTest, EveryMenuItemAndButtonOpensItsWindow)
{
    PalmorinFormX& f = PalmorinFormX::instance();
    ASSERT_TRUE(f.Elindult()) << f.InditasiHiba().toStdString();
    f.showModeless();
    struct Case {
        const char* nev;      // menu item or toolbar button
        const char* ablak;    // the class of the window it opens
    };
    const Case cases[] = {
        {"KCikkt", "cikkszamform"},
        {"VixBeszallito", "BeraktarozokFormX"},
        {"VixCimzett", "CimzettForm"},
        {"VTSZSajat", "VamtarifaszamFormX"},
        {"VixArfolyam", "ValutaArfolyamFormX"},
        {"VixBe", "UjVixFormX"},
        {"Gyartas", "GyartasFormX"},
        {"VixKiadas", "cikkszamform"},
        {"BevetekLista", "UjVixFormX"},
        {"KivetLista", "KivetFormX"},
        {"BevBiz", "BevetbizonylatFormX"},
        {"KivBiz", "KivetbizonylatFormX"},
        {"VixKeszlet", "CiksszamListaFormX"},
        {"UgyfelOssz", "CimzettOsszesitoForm"},
        {"BeszKesz", "ArutulajOsszesitoForm"},
        {"Leltar", "frmLeltar"},
        {"SzamlaAllapot", "SzamlaAllapotFormX"},
        {"VixValValt", "ValutavaltoFormX"},
        {"Adatbazis", "SzervizFormX"},
        {"FelKezik", "PalmorinFelhasznaloiKezikonyvForm"},
        {"Uzemelteto", "UzemeltetokForm"},
        {"Command1", "cikkszamform"},
        {"Command2", "UjVixFormX"},
        {"Command4", "CiksszamListaFormX"},
        // The companion programs, the web page and the items without a command open no window.
        {"KTARIC", ""},
        {"Szamlazas", ""},
        {"TartozasNyt", ""},
        {"HaziPenztar", ""},
        {"Munkalap", ""},
        {"Excel", ""},
        {"Parameter", ""},
        {"LiftBeepulo", ""},
        {"Command3", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nyit(f, QString::fromLatin1(c.nev)), QString::fromLatin1(c.ablak)) << c.nev;
        EXPECT_TRUE(f.isEnabled()) << c.nev;
    }
    EXPECT_TRUE(kritikusSorok().isEmpty()) << kritikusSorok().join(QLatin1Char('\n')).toStdString();

    // The lift register, which no menu opens, and the windows opened from other windows: each
    // name gives the window of its own class.
    for (const char* nev : {"LiftekFormX", "CikkNyomFormX", "HelpFormX"}) {
        ui::FormBase* ablak = ui::Ablakok::window(QString::fromLatin1(nev));
        ASSERT_TRUE(ablak) << nev;
        EXPECT_EQ(osztaly(*ablak), QString::fromLatin1(nev));
    }
}

TEST_F(MenuWiringTest, AMenuItemWhoseWindowIsNotRegisteredIsLogged)
{
    ui::Ablakok::set(QStringLiteral("ValutavaltoFormX"), {});
    PalmorinFormX& f = PalmorinFormX::instance();
    f.showModeless();
    EXPECT_EQ(nyit(f, QStringLiteral("VixValValt")), QString());
    ASSERT_EQ(kritikusSorok().size(), 1);
    EXPECT_TRUE(kritikusSorok().front().contains(QStringLiteral("\"ValutavaltoFormX\"")));
}
