#pragma once
// The printed receipt document: one page of fixed captions, frame lines and 20 numbered data
// labels that the receipt window and the receipt document list blank, fill from one document
// row and show modally with "Tovább", "Nyomtat" and "Mégse".

#include "PrintLayoutWindow.h"
#include "Recordset.h"

class BevBizNyomFormX : public ui::PrintLayoutWindow {
    Q_OBJECT
public:
    BevBizNyomFormX();
    static BevBizNyomFormX& instance();

    // The data labels in the order in which they are filled and blanked.
    static const std::vector<int>& dataLabels();

    // Sets every data label to "" (the signature label loses "Aláírás" too). Touching the page
    // loads it, which clears the print-cancel flag.
    void BizNyomTorol();
    // Fills the data labels from the current row of a document recordset; nothing when it has
    // no current row.
    void BizNyomKitolt(const engine::Recordset& rs);
};
