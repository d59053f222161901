#pragma once
// The printed page of a receipt or an issue document: one page of fixed captions, frame lines and
// 20 numbered data labels that the movement windows and the document lists blank, fill from one
// document row and show modally with "Tovább", "Nyomtat" and "Mégse". The two documents are one
// layout; only four captions and the names of the columns that differ are given per kind.

#include "DocumentBook.h"
#include "PagedPrint.h"
#include "PrintLayoutWindow.h"
#include "Recordset.h"

class BizNyomLap : public ui::PrintLayoutWindow {
    Q_OBJECT
public:
    // What differs between the receipt and the issue document.
    struct Fajta {
        QString Label1;        // the title
        QString Label6;        // the caption of the line's date
        int Label6Left;        // and where it starts, in twips
        QString Label8;        // the caption of the partner's name
        QString Label22;       // the heading of the figures
        const documents::Series& sorozat;   // the columns the data labels show
    };
    static const Fajta& bevetel();
    static const Fajta& kiadas();

    BizNyomLap(const QString& formName, const Fajta& fajta);

    // The data labels in the order in which they are filled and blanked.
    static const std::vector<int>& dataLabels();

    // Sets every data label to "" (the signature label loses "Aláírás" too). Touching the page
    // loads it, which clears the print-cancel flag.
    void BizNyomTorol();
    // Fills the data labels from the current row of a document recordset; nothing when it has
    // no current row.
    void BizNyomKitolt(const engine::Recordset& rs);

    // One document on its page, through the print driver as every printout goes: blanked, filled
    // by kitolt (from whatever row the caller reads), shown over owner.
    ui::PagedPrint::End BizNyomEgy(ui::FormBase* owner, const std::function<void()>& kitolt);
    // One page per document of rs from its first row, until the last or until "Mégse".
    ui::PagedPrint::End BizNyomSorozat(ui::FormBase* owner, engine::Recordset& rs);

private:
    const Fajta& fajta_;
};
