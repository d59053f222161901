#pragma once
// The small caption window that the inventory window shows while it connects to its database
// or runs a query: one centred line of text, no title bar, not in the task bar. Long work that
// counts its steps (a whole report's print, the stock window's print) also shows a bar under the
// line.

#include "Controls.h"
#include "FormBase.h"

class QProgressBar;

namespace queries {

class frmProgress : public ui::FormBase {
    Q_OBJECT
public:
    frmProgress();

    ui::Label* Label1 = nullptr;
    // Made at the first step of work that counts its steps; none before.
    QProgressBar* ProgressBar1 = nullptr;

    // Shows done of all steps in the bar.
    void Halad(int kesz, int osszes);
    // A print's progress, the one way every long print shows it is working: at its first step
    // (nothing printed yet) the window comes up over the owner captioned with the print job's
    // name, and each step moves the bar; the caller hides the window when the print has ended.
    void Nyomtatas(const QString& munka, int kesz, int osszes, ui::FormBase* tulajdonos);

signals:
    // Esc was pressed; nothing handles it, the running work goes on.
    void OpCancelled();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
};

} // namespace queries
