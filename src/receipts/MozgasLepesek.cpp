/*
 * Gives the movement windows their shared refusal, which maps Locked and CannotSave to fixed
 * messages, and their deletion of the current line inside one dbStep.
 */
#include "MozgasLepesek.h"

namespace receipts {

ui::Refusal mozgasHiba(std::function<void()> undo)
{
    return {.title = QStringLiteral("FIGYELEM!"),
            .byKind = {{engine::ErrorKind::Locked, QStringLiteral("Az adat jelenleg zárolt! Próbálja újra!")},
                       {engine::ErrorKind::CannotSave, QStringLiteral("A rekord még nem menthető! Próbálja újra!")}},
            .undo = std::move(undo)};
}

bool aktualisSorTorlese(ui::DataControl& sorok)
{
    return ui::dbStep(
        [&sorok] {
            sorok.rs().deleteCurrent();
            // The step moves on only while rows remain, so deleting the last row leaves no current
            // row rather than moving past the end.
            if (sorok.recordCount() > 0)
                sorok.rs().moveNext();
        },
        mozgasHiba());
}

} // namespace receipts
