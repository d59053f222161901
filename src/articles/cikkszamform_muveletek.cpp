// Commands on the current article: the fault flag, deletion, renaming the description in the
// receipt and issue lines, and handing the article to the issue window.
#include "cikkszamform.h"

#include "ArticleBook.h"

#include "DbStep.h"
#include "Dialogs.h"
#include "Format.h"
#include "Ablakok.h"
#include "Module1.h"
#include "Naplo.h"

#include <QLabel>

using engine::DbError;
using engine::Value;
using ui::Answer;
using ui::Buttons;
using ui::dialogs;
using ui::Icon;
using ui::Pointer;

void cikkszamform::NaploSor(const QString& tevekenyseg)
{
    // A row the log does not take is dropped without a word.
    Module1::NaploIras(Regisztrálás.recordset(), tevekenyseg, true);
}

// --- fault flag ------------------------------------------------------------------------------

bool cikkszamform::KijeloltCikk()
{
    // A window standing past the last article (after a printout walked the table) has no
    // article to act on; that is no lock.
    if (Cikkszam.isOpen() && Cikkszam.rs().hasCurrent())
        return true;
    dialogs().setPointer(Pointer::Arrow);
    dialogs().beep();
    dialogs().message(QStringLiteral("Nincs kijelölt cikk! Válasszon egyet a listából!"), QStringLiteral("FIGYELEM!"),
                      Icon::Exclamation);
    return false;
}

void cikkszamform::CikkHibaC_Click()
{
    if (!KijeloltCikk())
        return;
    dialogs().setPointer(Pointer::Hourglass);
    engine::Recordset* rs = Cikkszam.recordset();
    if (!ui::dbStep(
            [rs] {
                if (!rs)
                    throw DbError(engine::ErrorKind::NoCurrentRecord, {});
                rs->edit();
            },
            {.text = QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!"),
             .title = QStringLiteral("FIGYELEM! Adatzárolás EDIT funkciónál!"),
             .icon = Icon::Exclamation}))
        return;
    const Value hiba = rs->value(QStringLiteral("hiba"));
    const bool jelol = hiba.isNumber() && hiba.asDouble() == 0;
    rs->setValue(QStringLiteral("hiba"), Value(jelol ? 1 : 0));
    if (!ui::dbStep([rs] { rs->update(); },
                    {.text = QStringLiteral("A rekord még nem menthető! Próbálja újra!"),
                     .title = QStringLiteral("UPDATE hiba! Valószínűleg futtatni kell a Dorvalin programot!"),
                     .undo = [rs] { rs->cancelUpdate(); }}))
        return;
    // Logged once the flag is really stored, so that the log never claims a change that
    // did not happen.
    NaploSor(jelol ? QStringLiteral("Cikkszám hibára jelölés (saját törzs)")
                   : QStringLiteral("Cikkszám hibás jelölés feloldás (saját törzs)"));
    dialogs().setPointer(Pointer::Arrow);
}

// --- deletion -------------------------------------------------------------------------------

void cikkszamform::CikkTorlC_Click()
{
    if (!vanCikk()) {
        dialogs().setPointer(Pointer::Arrow);
        dialogs().beep();
        dialogs().message(QStringLiteral("Minden adat törölve vagy nincs saját törzs!"), QStringLiteral("FIGYELEM!"),
                          Icon::Exclamation);
        AblakBezaras();
        return;
    }
    if (!Module1::JogosultsagAlatt(3)) {
        dialogs().setPointer(Pointer::Arrow);
        dialogs().beep();
        dialogs().message(QStringLiteral("A 'Törlés' funkcióra Önnek nincs jogosultsága!"),
                          QStringLiteral("Jogosultság szintje: ") + Module1::JogosultsagSzint, Icon::Exclamation);
        return;
    }
    if (!KijeloltCikk())
        return;
    dialogs().setPointer(Pointer::Arrow);
    dialogs().beep();
    if (dialogs().message(QStringLiteral("Nem ajánlott funkció! Mégis törölhető a kijelölt adat?"),
                          QStringLiteral("FIGYELEM Cikkszám végleges törlése a készlettel!"), Icon::Question,
                          Buttons::YesNo)
        != Answer::Yes) {
        dialogs().setPointer(Pointer::Arrow);
        return;
    }
    dialogs().setPointer(Pointer::Hourglass);
    engine::Recordset& rs = Cikkszam.rs();
    // Held by another workstation: the article stays and nothing is logged.
    if (!ui::dbStep([&rs] { rs.deleteCurrent(); },
                    {.text = QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!"),
                     .title = QStringLiteral("FIGYELEM! Adatzárolás DELETE funkciónál!"),
                     .icon = Icon::Exclamation}))
        return;
    ui::dbQuiet([&rs] { rs.moveNext(); });   // the deletion stands wherever the grid moves
    NaploSor(QStringLiteral("Cikkszám törlése (saját törzs)"));
    if (rs.recordCount() > 0) {
        if (rs.eof()) {
            ui::dbQuiet([&rs] { rs.moveLast(); });   // past the end: the last row, where it can be reached
        } else {
            FotoFrissites();
        }
        dialogs().setPointer(Pointer::Arrow);
        return;
    }
    dialogs().setPointer(Pointer::Arrow);
    dialogs().beep();
    dialogs().message(QStringLiteral("Minden adat törölve! A saját törzs üres!"),
                      QStringLiteral("FIGYELEM! A bevéteket és kivéteket is kell törölni a szervizben!"),
                      Icon::Exclamation);
    AblakBezaras();
}

// --- description rename ------------------------------------------------------------------------

void cikkszamform::Command6_Click()
{
    Label20->setText(RegiMegnevezes);
    dialogs().setPointer(Pointer::Arrow);
    dialogs().beep();
    if (dialogs().message(QStringLiteral("Biztosan átíratja a megnevezést?"),
                          QStringLiteral("FIGYELEM! VÉGLEGES JAVÍTÁS! Nem ajánlott funkció!"), Icon::Question,
                          Buttons::YesNo)
        == Answer::Yes) {
        dialogs().setPointer(Pointer::Hourglass);
        const QString ujMegnevezes = Text2.text();
        int bevet = 0, kivet = 0;
        bool sikerult = false;
        // Every matching receipt and issue line changes, or none does: a half-renamed article
        // would no longer be found by its description in the lines left behind. The movement
        // tables open here, at their first use in this window.
        // A refused rename is told below in a message of its own.
        if (BeData.isOpen() && KiData.isOpen()) {
            sikerult = ui::dbQuiet([&] {
                const articles::RenameCounts atirt =
                    articles::renameInMovements(BeData.database(), RegiMegnevezes, RegiArukod, ujMegnevezes);
                bevet = atirt.bevet;
                kivet = atirt.kivet;
            });
        }
        for (ui::DataControl* dc : {&BeData, &KiData}) {
            engine::Recordset* rs = dc->recordset();
            if (!rs)
                continue;
            if (rs->editMode() != engine::EditMode::None)
                rs->cancelUpdate();
            rs->refresh();   // the lines as the rename left them
        }
        if (engine::Recordset* rs = BeData.recordset(); rs && rs->recordCount() > 0) {
            // Only re-positions the lines' grid; the outcome is told below either way.
            ui::dbQuiet([rs] {
                rs->moveFirst();
                rs->moveLast();
            });
        }
        dialogs().setPointer(Pointer::Arrow);
        dialogs().beep();
        if (sikerult) {
            dialogs().message(QStringLiteral("A megnevezés átírva: %1 bevételi és %2 kivételi sorban.")
                                  .arg(bevet)
                                  .arg(kivet),
                              QStringLiteral("Be-Ki átírás"), Icon::Information);
        } else {
            dialogs().message(QStringLiteral("Egy érintett sor jelenleg zárolt vagy nem menthető, ezért egyetlen sor "
                                             "sem változott! Próbálja újra!"),
                              QStringLiteral("FIGYELEM! Be-Ki átírás"), Icon::Exclamation);
        }
    }
    Label20->setText(QStringLiteral("-"));
    dialogs().setPointer(Pointer::Arrow);
}

// --- issue hand-off --------------------------------------------------------------------------

void cikkszamform::CikkKiadas_Click()
{
    Module1::UjAdatMod = 1;
    Module1::KiadottMennyiseg = 0;
    setEnabled(false);

    Module1::KivetMegnevezes = Funcs::NullSzovegText(Value(Text2.text()));
    Module1::KivetCikkszam = Funcs::NullSzovegText(Value(Text1.text()));
    Module1::KivetAfa = Module1::NullSzam(Text9.text()).asDouble();
    Module1::KivetMennyEgys = Text3.text();
    Module1::KivetKeszlet = Module1::NullSzam(Text14.text()).asDouble();
    Module1::KivetNetto = Module1::NullSzam(Text8.text()).asDouble();
    Module1::KivetArukod = Text16.text();
    Module1::KivetVtsz = Text6.text();
    Module1::AnyagnormasAlap = Check1.isChecked() ? 0 : 1;

    // The issue window, where the program has one, shown modally over this one; without it the
    // hand-off shows nothing and the stock stays as it is.
    if (ui::FormBase* kivet = ui::Ablakok::window(QStringLiteral("KivetFormX")))
        kivet->showModal(this);

    setEnabled(true);
    // The stocking has lowered the stock in the file already, by a decrement that keeps
    // what other workstations received meanwhile: the row is read again, and the stock box,
    // which showed the figure from before, writes nothing over it. Anything else typed into the
    // row is saved first, as leaving the row would save it.
    Text14.setDataChanged(false);
    if (Cikkszam.writeChanges())
        ui::dbQuiet([this] {
            // A row that cannot be read now shows the next time it is reached.
            if (Cikkszam.isOpen() && Cikkszam.rs().hasCurrent())
                Cikkszam.rs().refresh();
        });
    Module1::UjAdatMod = 0;
}
