#pragma once
// The labels and buttons of the rate windows, placed in twips as the windows were drawn.

#include "Controls.h"
#include "Format.h"

#include <QPushButton>

namespace rates {

// A label sized to its caption.
inline ui::Label* cimke(QWidget* szulo, const QString& szoveg, int bal, int felso, bool felkover = false)
{
    auto* l = new ui::Label(szulo);
    l->move(ui::tw(bal), ui::tw(felso));
    l->setAutoSize(true);
    if (felkover) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    // The size follows the caption in the label's own font.
    l->setText(szoveg);
    return l;
}

inline QPushButton* gomb(QWidget* szulo, const QString& felirat, int bal, int felso, int szel, int mag)
{
    auto* b = new QPushButton(felirat, szulo);
    ui::place(b, bal, felso, szel, mag);
    return b;
}

} // namespace rates
