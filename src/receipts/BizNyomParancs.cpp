#include "BizNyomParancs.h"

#include "Dialogs.h"
#include "Module1.h"
#include "Naplo.h"

using engine::DbError;
using engine::Value;
using ui::Answer;
using ui::Buttons;
using ui::Icon;
using ui::dialogs;

void BizNyomParancs::futtat() const
{
    if (!sorok->isOpen() || sorok->recordCount() == 0 || !sorok->rs().hasCurrent()) {
        uzenetElott();
        dialogs().message(QStringLiteral("Nincs adat vagy nem áll adatsoron!"), QStringLiteral("FIGYELEM!"), Icon::Critical);
        return;
    }
    qint64 szam = sorSzama();
    if (szam <= 0) {
        uzenetElott();
        if (dialogs().message(kiallitasKerdes, kiallitasCim, Icon::Question, Buttons::YesNo) != Answer::Yes)
            return;
        try {
            // The line's edits are saved first, so that the document and the line agree.
            sorok->updateRecord();
            szam = documents::issue(*sorok->database(), *sorozat, sorok->rs().bookmark().rowid, masolat());
        } catch (const DbError& e) {
            hiba(e);
            return;
        }
        try {
            sorok->rs().refresh();   // the line shows its number
        } catch (const DbError& e) {
            hiba(e);
        }
        if (szam == 0) {
            // Another workstation made the document of this line meanwhile: offer its copy.
            szam = sorSzama();
            if (szam <= 0)
                return;
        } else {
            const Value number(std::int64_t(szam));
            try {
                bizData->rs().requery();
                bizData->rs().findLast({{QStringLiteral("Sorszám"), engine::Compare::Equal, number}});
            } catch (const DbError&) {
                // The document is made; the page is filled from the row read afresh below.
            }
            dialogs().setPointer(ui::Pointer::Hourglass);
            BizNyomLap& oldal = lap();
            oldal.BizNyomTorol();
            if (bizData->isOpen() && bizData->rs().hasCurrent()) {
                oldal.BizNyomKitolt(bizData->rs());
            } else {
                try {
                    auto rs = sorok->database()->openRecordset(
                        QStringLiteral("select * from %1 where Sorszám = ?").arg(sorozat->documentTable), {number});
                    oldal.BizNyomKitolt(*rs);
                } catch (const DbError&) {
                }
            }
            dialogs().setPointer(ui::Pointer::Arrow);
            oldal.showModal(ablak);
            dialogs().setPointer(ui::Pointer::Arrow);
            if (Module1::NyomtatasMegszakitva == 1)
                return;
            if (Module1::NaploIras(naplo->recordset(), naploSzoveg, true, naploModul, naploCimke)) {
                try {
                    naplo->rs().moveLast();
                } catch (const DbError&) {
                }
            }
            return;
        }
    }

    uzenetElott();
    if (dialogs().message(QStringLiteral("Kéri a bizonylat másolatát?"), masolatCim, Icon::Question, Buttons::YesNo) != Answer::Yes)
        return;
    std::unique_ptr<engine::Recordset> masolatSor;
    try {
        masolatSor = sorok->database()->openRecordset(
            QStringLiteral("select * from %1 where Sorszám = ? order by Azonosító").arg(sorozat->documentTable),
            {Value(std::int64_t(szam))}, engine::OpenMode::Snapshot);
    } catch (const DbError& e) {
        hiba(e);
        return;
    }
    if (masolatSor->recordCount() == 0)
        return;
    masolatSor->moveFirst();
    BizNyomLap& oldal = lap();
    oldal.BizNyomTorol();
    oldal.BizNyomKitolt(*masolatSor);
    oldal.showModal(ablak);
    dialogs().setPointer(ui::Pointer::Arrow);
}
