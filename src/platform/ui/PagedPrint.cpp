/*
 * Runs a paged print: in Rows mode up to rowsPerPage rows fill each page and each full page is
 * shown modally, while the other mode shows one page per row. A cancel on any page stops the run,
 * and a DbError thrown during it ends the run as Refused after the page is unloaded.
 */
#include "PagedPrint.h"

#include "Dialogs.h"
#include "PrintLayoutWindow.h"

namespace ui {

bool PagedPrint::showPage()
{
    dialogs().setPointer(Pointer::Arrow);
    page.showModal(owner);
    dialogs().setPointer(Pointer::Arrow);
    return !page.cancelled();
}

PagedPrint::End PagedPrint::run()
{
    // Disabled for the whole run and enabled again at the end, whether the run ended as Done,
    // Cancelled or Refused, since the catch lies inside.
    if (disabledDuring)
        disabledDuring->setEnabled(false);
    End end = End::Done;
    try {
        page.clearCancelFlag();
        int pageNumber = 0;
        const auto start = [&] {
            ++pageNumber;
            if (startPage)
                startPage(pageNumber);
        };
        if (mode == Rows) {
            start();
            int row = 0;
            while (!atEnd()) {
                fillRow(++row);
                nextRow();
                // Tested before the end: rows that fill the last page exactly are followed by a
                // closing page without rows.
                if (row == rowsPerPage) {
                    if (!showPage()) {
                        end = End::Cancelled;
                        break;
                    }
                    start();
                    row = 0;
                }
            }
            // Shows the last, partly filled page, or the empty closing page after an exact fill;
            // skipped after a cancel, whose page was already shown.
            if (end == End::Done && !showPage())
                end = End::Cancelled;
        } else {
            while (!atEnd()) {
                start();
                fillRow(1);
                if (!showPage()) {
                    end = End::Cancelled;
                    break;
                }
                nextRow();
            }
        }
        if (end == End::Done && afterLast)
            afterLast();
    } catch (const engine::DbError& e) {
        if (page.isLoaded())
            page.unload();
        dialogs().setPointer(Pointer::Arrow);
        if (onRefusal)
            onRefusal(e);
        end = End::Refused;
    }
    if (disabledDuring)
        disabledDuring->setEnabled(true);
    dialogs().setPointer(Pointer::Arrow);
    return end;
}

} // namespace ui
