// The article window's ways of finding and choosing: the four prompt searches, the grid
// click, the tariff search and pick, the new tariff number, the printouts and hiding.
#include "cikkszamform.h"

#include "CikkListaFormX.h"
#include "CikkNyomFormX.h"
#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "VamtarifaszamFormX.h"

#include <QPushButton>
#include <QTableView>

using engine::Compare;
using engine::DbError;
using ui::Buttons;
using ui::dialogs;
using ui::Icon;
using ui::Pointer;

namespace {
const QString EredmenytelenCim = QStringLiteral("FIGYELEM! Eredménytelen keresés!");
}

// --- prompt searches -------------------------------------------------------------------------

void cikkszamform::KeresesPromptal(const QString& prompt, const QString& cim, const QString& mezo,
                                   const QString& nincsUzenet, bool sipol)
{
    if (!vanCikk()) {
        dialogs().setPointer(Pointer::Arrow);
        return;
    }
    dialogs().setPointer(Pointer::Arrow);
    const QString valasz = dialogs().input(prompt, cim, QString());
    if (valasz.isEmpty())
        return;
    // The answer is a literal prefix, letter case ignored; * and ? keep their wildcard meaning.
    const engine::Criteria feltetel{{mezo, Compare::Like, valasz + QLatin1Char('*')}};
    dialogs().setPointer(Pointer::Hourglass);
    // Leaving the current row needs its save; a refused one is reported as such.
    const bool kesz = ui::dbStep(
        [&] {
            engine::Recordset& rs = Cikkszam.rs();
            const bool talalt = rs.findNext(feltetel);
            if (!talalt || rs.eof()) {
                dialogs().setPointer(Pointer::Arrow);
                if (sipol)
                    dialogs().beep();
                dialogs().message(nincsUzenet, EredmenytelenCim, Icon::Information);
                Ujraolvasas(Cikkszam);
                if (rs.recordCount() > 0)
                    rs.moveFirst();
            }
        },
        MentesiHiba());
    if (kesz)
        dialogs().setPointer(Pointer::Arrow);
}

void cikkszamform::Ujraolvasas(ui::DataControl& dc)
{
    // A requery keeps the order that the header sort gave the rows.
    dc.rs().requery();
}

void cikkszamform::Command1_Click()
{
    KeresesPromptal(QStringLiteral("Kérem a cikkszámot:"), QStringLiteral("Keresés cikkszámra"),
                    QStringLiteral("Cikkszám"),
                    QStringLiteral("Nincs ilyen cikkszám! Keressen újra, vagy tallózzon a listában!"), true);
}

void cikkszamform::Command2_Click()
{
    KeresesPromptal(QStringLiteral("Kérem a megnevezést:"), QStringLiteral("Keresés az anyagokban"),
                    QStringLiteral("megnevezés"),
                    QStringLiteral("Nincs ilyen megnevezés! Keressen újra, vagy tallózzon a listában!"), true);
}

void cikkszamform::Command3_Click()
{
    KeresesPromptal(QStringLiteral("Kérem a vámtarifaszámot:"), QStringLiteral("Keresés vámtarifaszámra"),
                    QStringLiteral("vámtarifaszám"),
                    QStringLiteral("Nincs ilyen vámtarifaszám! Keressen újra, vagy tallózzon a listában!"), false);
}

void cikkszamform::Command4_Click()
{
    KeresesPromptal(QStringLiteral("Kérem a megjegyzést:"), QStringLiteral("Keresés az anyagokban"),
                    QStringLiteral("MEGJEGYZES"),
                    QStringLiteral("Nincs ilyen megjegyzés! Keressen újra, vagy tallózzon a listában!"), true);
}

// --- the article grid ------------------------------------------------------------------------

void cikkszamform::DBGrid1_Click()
{
    dialogs().setPointer(Pointer::Arrow);
    // A row that could not be left has just been reported; checking it again would only
    // repeat the message.
    if (!mentesHibaJelezve_)
        OKE_Click();
    mentesHibaJelezve_ = false;
    FotoFrissites();
}

// --- the tariff picker -----------------------------------------------------------------------

void cikkszamform::Command5_Click()
{
    if (Vamtarifaszam.recordCount() == 0) {
        dialogs().setPointer(Pointer::Arrow);
        dialogs().beep();
        dialogs().message(QStringLiteral("A saját tarifatörzs feltöltése kötelező!"),
                          QStringLiteral("FIGYELEM! TÖRZSADAT HIBA!"), Icon::Exclamation);
        return;
    }
    DBGrid2.show();
    DBGrid2.raise();
    const QString valasz = dialogs().input(QStringLiteral("Kérem a vámtarifaszámot:"),
                                           QStringLiteral("Keresés a vámtarifaszám törzsben"), QString());
    if (valasz.isEmpty())
        return;
    dialogs().setPointer(Pointer::Hourglass);
    ui::dbStep(
        [&] {
            engine::Recordset& rs = Vamtarifaszam.rs();
            if (!rs.findFirst({{QStringLiteral("vámtarifaszám"), Compare::Like, valasz + QLatin1Char('*')}})) {
                dialogs().setPointer(Pointer::Arrow);
                dialogs().beep();
                dialogs().message(
                    QStringLiteral("Nincs ilyen vámtarifaszám! Keressen újra, tallózzon a listában vagy vigyen fel újat!"),
                    EredmenytelenCim, Icon::Information);
                Ujraolvasas(Vamtarifaszam);
                if (rs.recordCount() > 0)
                    rs.moveFirst();
            } else {
                dialogs().setPointer(Pointer::Arrow);
                DBGrid2.view()->setFocus();
            }
        },
        {.icon = Icon::Exclamation, .arrow = false, .beep = false});
    dialogs().setPointer(Pointer::Arrow);
}

void cikkszamform::DBGrid2_DblClick()
{
    if (Vamtarifaszam.recordCount() == 0) {
        dialogs().setPointer(Pointer::Arrow);
        dialogs().beep();
        dialogs().message(QStringLiteral("A saját tarifatörzs feltöltése kötelező!"),
                          QStringLiteral("FIGYELEM! TÖRZSADAT HIBA!"), Icon::Exclamation);
        return;
    }
    dialogs().setPointer(Pointer::Hourglass);
    const Vedelem v = UresSorVedelem({QStringLiteral("A hibáról kérem értesítse a fejlesztőket!"),
                                      QStringLiteral("A rekord még nem menthető! Próbálja újra!"),
                                      QStringLiteral("UPDATE hiba! Valószínűleg futtatni kel a Dorvalin programot!"),
                                      QStringLiteral("A tábla jelenleg zárolt! Lépjen vissza és próbálja újra!"),
                                      true});
    if (v == Vedelem::HozzaadasHiba || v == Vedelem::MentesHiba)
        return;
    // No current tariff row: nothing to pick.
    ui::dbQuiet([this] {
        const engine::Recordset& tarifa = Vamtarifaszam.rs();
        // The tariff description stands at position 24 of the tariff row.
        const engine::Value leiras = tarifa.value(24);
        const QString szoveg = ui::displayText(leiras);
        Label9.setText(szoveg.size() < 2 ? QStringLiteral("Nincs tarifális megnevezése!") : szoveg);
        VTSZ = ui::displayText(tarifa.value(0));
        Label6.setText(VTSZ);
        Text6.setText(VTSZ);
    });
    dialogs().setPointer(Pointer::Arrow);
}

void cikkszamform::UjVamC_Click()
{
    if (!VamtarifaszamFormX::UjVamC(this)) {
        dialogs().setPointer(Pointer::Arrow);
        return;
    }
    // The picker lists the table as the tariff window left it, standing on the number that
    // was accepted there, or on its first row.
    dialogs().setPointer(Pointer::Hourglass);
    Vamtarifaszam.refresh();
    DBGrid2.refreshGrid();
    const QString elfogadott = VamtarifaszamFormX::instance().VTSZ;
    if (!elfogadott.isEmpty() && Vamtarifaszam.isOpen()) {
        // Not finding it leaves the picker on its first row.
        ui::dbQuiet([&] { Vamtarifaszam.rs().findFirst({{QStringLiteral("vámtarifaszám"), Compare::Equal, elfogadott}}); });
    }
    dialogs().setPointer(Pointer::Arrow);
}

// --- printouts and hiding --------------------------------------------------------------------

// The printouts read the window's articles page by page: the window closed meanwhile closes
// once the printout has ended.
void cikkszamform::CikkNyomMindet_Click()
{
    const Busy dolgozik(this);
    CikkNyomFormX::Nyomtatas(Cikkszam, this);
}

void cikkszamform::CikkNyomDatum_Click()
{
    const Busy dolgozik(this);
    CikkListaFormX::Nyomtatas(Cikkszam);
}

void cikkszamform::CiksszTRejt_Click()
{
    setWindowState(windowState() | Qt::WindowMinimized);
}
