// The user manual against the program: a menu item or toolbar button that opens a window is not
// described as unavailable, and one that does nothing is described so.
#include "ShellTest.h"

#include "Ablakok.h"
#include "AblakokRegisztralasa.h"
#include "Kezikonyv.h"
#include "KezikonyvFormat.h"
#include "KivetFormX.h"
#include "PalmorinFormX.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolButton>
#include <map>
#include <memory>

using namespace kezikonyv;

namespace {

// A stand-in for a window the menu opens.
class Beallo : public ui::FormBase {
public:
    explicit Beallo(const QString& name) : FormBase(name) { setClientSizeTwips(3000, 1500); }
};

bool nemElerhetonekMondja(const QString& szoveg)
{
    for (const char* jel : {"még nem elérhető", "nincs funkciója", "nem választható"})
        if (szoveg.contains(QString::fromUtf8(jel)))
            return true;
    return false;
}

// The manual's items of one chapter: the bold caption that opens a bullet ("**Árfolyam**: ...")
// and whether the bullet calls it unavailable.
std::multimap<QString, bool> fejezetPontjai(const QString& fejezet)
{
    static const QRegularExpression felirat(QStringLiteral("^\\*\\*(.+?)\\*\\*"));
    std::multimap<QString, bool> pontok;
    QString aktualis;
    for (const Blokk& b : elemzes(forrasMappabol(QStringLiteral(KEZIKONYV_FORRAS)))) {
        if (b.fajta == Blokk::Fajta::Fejezet)
            aktualis = b.szoveg;
        else if (aktualis == fejezet && b.fajta == Blokk::Fajta::Felsorolas)
            if (const auto m = felirat.match(b.szoveg); m.hasMatch())
                pontok.emplace(m.captured(1), nemElerhetonekMondja(b.szoveg));
    }
    return pontok;
}

class KezikonyvMenuTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ui::Ablakok::clear();
        d->onUnexpected = nullptr;   // the shell's own windows may say what they find
        d->setModalDefault(ui::ScriptedDialogs::ModalDefault::Unload);
        d->setProgramStartResult(false);
        // A stand-in for every window the program registers, under the program's own names.
        AblakokRegisztralasa();
        const QStringList nevek = ui::Ablakok::names();
        ASSERT_FALSE(nevek.isEmpty());
        for (const QString& nev : nevek) {
            beallok.push_back(std::make_unique<Beallo>(nev));
            Beallo* b = beallok.back().get();
            ui::Ablakok::set(nev, [b] { return b; });
        }
    }
    void TearDown() override
    {
        ui::Ablakok::clear();
        ShellTest::TearDown();
        beallok.clear();
    }

    // Runs choose and tells whether it showed a window, started a program or opened a page.
    bool tesz(const std::function<void()>& choose)
    {
        d->clearRecord();
        for (auto& b : beallok)
            if (b->isLoaded())
                b->unload();
        choose();
        bool modeless = false;
        for (auto& b : beallok)
            modeless = modeless || b->isVisible();
        return !d->modalShows().isEmpty() || modeless || !d->programStarts().empty() || !d->urls().isEmpty();
    }

    // Every bullet of the chapter that names the caption ("Valutaváltó" is named by
    // "Kalkulátor / Valutaváltó", "Vevők (címzettek)" by "Törzsek > Vevők (címzettek)") agrees
    // with what choosing it did.
    static void egyezik(const std::multimap<QString, bool>& pontok, const QString& felirat, bool tett, int& talalt)
    {
        for (const auto& [nev, nemElerheto] : pontok) {
            if (nev != felirat && !nev.endsWith(QStringLiteral(" / ") + felirat) && !nev.endsWith(QStringLiteral(" > ") + felirat))
                continue;
            ++talalt;
            if (tett)
                EXPECT_FALSE(nemElerheto) << "the manual calls unavailable what opens: " << nev.toStdString();
            else
                EXPECT_TRUE(nemElerheto) << "the manual does not say that this does nothing: " << nev.toStdString();
        }
    }

    std::vector<std::unique_ptr<Beallo>> beallok;
};

} // namespace

TEST_F(KezikonyvMenuTest, TheManualCallsNothingUnavailableThatTheMainWindowOpens)
{
    PalmorinFormX& f = PalmorinFormX::instance();
    ASSERT_TRUE(f.Elindult());
    f.showModeless();
    const auto pontok = fejezetPontjai(QString::fromUtf8("A főablak"));
    ASSERT_FALSE(pontok.empty());

    int talalt = 0, nyit = 0, semmi = 0;
    for (QAction* a : f.findChildren<QAction*>()) {
        const QString felirat = QString(a->text()).remove(QLatin1Char('&'));
        // Submenus open nothing themselves; the exit ends the program (its own tests).
        if (a->isSeparator() || felirat.isEmpty() || a->menu() || a->objectName() == QLatin1String("Kilepes"))
            continue;
        SCOPED_TRACE(felirat.toStdString());
        const bool tett = tesz([a] { a->trigger(); });
        (tett ? nyit : semmi)++;
        egyezik(pontok, felirat, tett, talalt);
        ASSERT_TRUE(f.isLoaded() && f.isVisible());
    }
    for (QToolButton* b : f.findChildren<QToolButton*>()) {
        // The toolbar's buttons (the menu bar has buttons of its own); the last one exits.
        if (!b->objectName().startsWith(QLatin1String("Command")) || b->objectName() == QLatin1String("Command5"))
            continue;
        SCOPED_TRACE(b->toolTip().toStdString());
        const bool tett = tesz([b] { b->click(); });
        (tett ? nyit : semmi)++;
        egyezik(pontok, b->toolTip(), tett, talalt);
    }
    EXPECT_GT(nyit, 20);
    EXPECT_GE(semmi, 4) << "the toolbar's issue button, MS Excel, Paraméterek, the disabled lift item";
    EXPECT_GE(talalt, nyit + semmi) << "every item is described in the main window's chapter";
}

TEST_F(KezikonyvMenuTest, TheManualCallsNothingUnavailableThatTheIssueWindowOpens)
{
    KivetFormX& kivet = ui::Forms::get<KivetFormX>();
    QMenu* torzsek = kivet.findChild<QMenu*>(QStringLiteral("Torzsek"));
    ASSERT_NE(torzsek, nullptr);
    const auto pontok = fejezetPontjai(QString::fromUtf8("Árukiadás"));
    int talalt = 0;
    for (QAction* a : torzsek->actions()) {
        const QString felirat = QString(a->text()).remove(QLatin1Char('&'));
        SCOPED_TRACE(felirat.toStdString());
        const bool tett = tesz([a] { a->trigger(); });
        EXPECT_TRUE(tett);
        egyezik(pontok, felirat, tett, talalt);
    }
    EXPECT_EQ(talalt, torzsek->actions().size());
}
