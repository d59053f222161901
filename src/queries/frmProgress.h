#pragma once
// The small caption window that the inventory window shows while it connects to its database
// or runs a query: one centred line of text, no title bar, not in the task bar.

#include "Controls.h"
#include "FormBase.h"

namespace queries {

class frmProgress : public ui::FormBase {
    Q_OBJECT
public:
    frmProgress();

    ui::Label* Label1 = nullptr;

signals:
    // Esc was pressed; nothing handles it, the running work goes on.
    void OpCancelled();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace queries
