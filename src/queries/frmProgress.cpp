#include "frmProgress.h"

#include "Format.h"

#include <QKeyEvent>
#include <algorithm>
#include <QProgressBar>

namespace queries {

frmProgress::frmProgress()
    : FormBase(QStringLiteral("frmProgress"))
{
    setBorderStyle(ui::BorderStyle::None);
    setWindowFlag(Qt::Tool);   // no button in the task bar
    setStartPosition(ui::StartPosition::CenterOwner);
    setClientSizeTwips(5970, 690);
    client()->setObjectName(QStringLiteral("frmProgressClient"));
    client()->setStyleSheet(QStringLiteral("#frmProgressClient { border: 2px outset palette(mid); }"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(9.75);
    f.setBold(true);
    Label1 = new ui::Label(client());
    Label1->setFont(f);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    ui::place(Label1, 0, 240, 5970, 255);
    setFocusPolicy(Qt::StrongFocus);
    // It takes every keystroke while it is up without taking the focus from the window it
    // stands over: the window manager's answer to a focus request can come after a short query
    // has hidden the window again, and would leave the keyboard with a window nobody sees.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
}

void frmProgress::showEvent(QShowEvent* e)
{
    FormBase::showEvent(e);
    grabKeyboard();
}

void frmProgress::hideEvent(QHideEvent* e)
{
    releaseKeyboard();
    FormBase::hideEvent(e);
}

void frmProgress::Halad(int kesz, int osszes)
{
    if (!ProgressBar1) {
        ensureCreated();
        ProgressBar1 = new QProgressBar(client());
        ProgressBar1->setTextVisible(false);
        ui::place(ProgressBar1, 240, 510, 5490, 120);
        ProgressBar1->show();
    }
    ProgressBar1->setRange(0, std::max(osszes, 1));
    ProgressBar1->setValue(std::clamp(kesz, 0, std::max(osszes, 1)));
    // The work runs on this thread: the bar is painted now, not when it has ended.
    ProgressBar1->repaint();
}

void frmProgress::Nyomtatas(const QString& munka, int kesz, int osszes, ui::FormBase* tulajdonos)
{
    Halad(kesz, osszes);
    if (kesz > 0 || isVisible())
        return;
    Label1->setText(munka);
    showModeless(tulajdonos);
    // Mapped and painted now, not when the print has ended.
    ui::FormBase::Busy::letEventsThrough();
}

void frmProgress::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        emit OpCancelled();
    // Every keystroke ends here: the window has nothing that takes input.
}

} // namespace queries
