#include "BizNyomParancs.h"

#include "DbStep.h"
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
        const ui::Refusal elutasitva{.arrow = false, .beep = false, .report = hiba};
        if (!ui::dbStep(
                [&] {
                    // The line's edits are saved first, so that the document and the line agree.
                    sorok->updateRecord();
                    szam = documents::issue(*sorok->database(), *sorozat, sorok->rs().bookmark().rowid, masolat());
                },
                elutasitva))
            return;
        ui::dbStep([this] { sorok->rs().refresh(); }, elutasitva);   // the line shows its number
        if (szam == 0) {
            // Another workstation made the document of this line meanwhile: offer its copy.
            szam = sorSzama();
            if (szam <= 0)
                return;
        } else {
            const Value number{std::int64_t(szam)};
            // The document is made; where the list cannot find it, the page is filled from the
            // row read afresh below.
            ui::dbQuiet([&] {
                bizData->rs().requery();
                bizData->rs().findLast({{QStringLiteral("Sorszám"), engine::Compare::Equal, number}});
            });
            dialogs().setPointer(ui::Pointer::Hourglass);
            BizNyomLap& oldal = lap();
            oldal.BizNyomEgy(ablak, [&] {
                if (bizData->isOpen() && bizData->rs().hasCurrent()) {
                    oldal.BizNyomKitolt(bizData->rs());
                    return;
                }
                // A document that cannot be read again shows its page unfilled: it is made all the same.
                ui::dbQuiet([&] {
                    auto rs = sorok->database()->openRecordset(
                        QStringLiteral("select * from %1 where Sorszám = ?").arg(sorozat->documentTable), {number});
                    oldal.BizNyomKitolt(*rs);
                });
            });
            if (Module1::NyomtatasMegszakitva == 1)
                return;
            if (Module1::NaploIras(naplo->recordset(), naploSzoveg, true, naploModul, naploCimke))
                ui::dbQuiet([this] { naplo->rs().moveLast(); });   // the log row is written; only the grid's place is left
            return;
        }
    }

    uzenetElott();
    if (dialogs().message(QStringLiteral("Kéri a bizonylat másolatát?"), masolatCim, Icon::Question, Buttons::YesNo) != Answer::Yes)
        return;
    std::unique_ptr<engine::Recordset> masolatSor;
    if (!ui::dbStep(
            [&] {
                masolatSor = sorok->database()->openRecordset(
                    QStringLiteral("select * from %1 where Sorszám = ? order by Azonosító").arg(sorozat->documentTable),
                    {Value(std::int64_t(szam))}, engine::OpenMode::Snapshot);
            },
            {.arrow = false, .beep = false, .report = hiba}))
        return;
    if (masolatSor->recordCount() == 0)
        return;
    masolatSor->moveFirst();
    BizNyomLap& oldal = lap();
    oldal.BizNyomEgy(ablak, [&] { oldal.BizNyomKitolt(*masolatSor); });
}
