#pragma once
// The paged-print driver of the layout windows: fills a layout page from rows, shows it with
// "Tovább" (go on), the print button and "Mégse" (end the run), and restores afterwards. Every
// printout of rows runs through it, so that paging, the cancel flag, the pointer and a failed
// read behave alike in every list and document:
//
//   ui::PagedPrint run{.page = lap, .mode = ui::PagedPrint::Rows, .rowsPerPage = 22};
//   run.startPage = [&](int lapszam) { lap.LapKezdes(lapszam); };
//   run.atEnd = [&] { return cikkek.rs().eof(); };
//   run.fillRow = [&](int sor) { lap.SorKitoltes(sor, cikkek.rs()); };
//   run.nextRow = [&] { cikkek.rs().moveNext(); };
//   run.onRefusal = [&](const engine::DbError& e) { cikkek.reportError(e); };
//   run.run();
//
// "Mégse" sets the program's print-cancel flag through the layout window; the driver stops at
// the page where it was pressed.

#include "Errors.h"

#include <functional>

class QWidget;

namespace ui {

class FormBase;
class PrintLayoutWindow;

struct PagedPrint {
    enum Mode {
        // A list: rowsPerPage rows a page. A row is passed as soon as it is on the page, so that
        // "Mégse" leaves the first row not listed current; the closing page is shown even when
        // the rows filled the page before it.
        Rows,
        // One record a page: the record stays current while its page is shown, and "Mégse"
        // leaves the record of that page current.
        Records
    };
    enum class End { Done, Cancelled, Refused };

    PrintLayoutWindow& page;
    Mode mode = Records;
    int rowsPerPage = 1;
    FormBase* owner = nullptr;              // the window the pages are shown over (default: the active one)
    QWidget* disabledDuring = nullptr;      // disabled for the run, enabled again afterwards

    std::function<void(int pageNumber)> startPage = {};   // blank the page, write its heads (optional)
    std::function<bool()> atEnd;                          // no row left
    std::function<void(int row)> fillRow;                 // the current row into row 1..rowsPerPage
    std::function<void()> nextRow;
    std::function<void()> afterLast = {};                 // after a run that was not cancelled (optional)
    // A read or move the engine refused: the page is unloaded and the run ends; without a
    // handler it ends silently.
    std::function<void(const engine::DbError&)> onRefusal = {};

    End run();

private:
    bool showPage();
};

} // namespace ui
