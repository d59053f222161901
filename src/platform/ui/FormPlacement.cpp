// A window's frame and its place on the screen: the frame its design declares, the fit of a
// window larger than the screen, where it opens (centred on its owner or on the screen), and the
// windows it owns kept above it.
#include "FormBase.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>
#include <algorithm>

#ifdef PALMORIN_XCB
#include <xcb/xcb.h>
#endif

namespace ui {

namespace {

// Tells the window manager again that owned stands over owner. A window that was hidden and is
// shown again is a new window to an X window manager, which forgets that the windows it owns
// were its own and lets a click on it cover them; the toolkit names the owner only when a
// window is first shown, so the property is written here.
void renameOwner(QWidget& owned, QWidget& owner)
{
#ifdef PALMORIN_XCB
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    const xcb_window_t parent = xcb_window_t(owner.winId());
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(owned.winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &parent);
    xcb_flush(x11->connection());
#else
    Q_UNUSED(owned);
    Q_UNUSED(owner);
#endif
}

} // namespace

void FormBase::setBorderStyle(BorderStyle style)
{
    borderStyle_ = style;
    applyFrame();
}

void FormBase::setControlBox(bool on)
{
    controlBox_ = on;
    applyFrame();
}

void FormBase::setMinButton(bool on)
{
    minButton_ = on;
    applyFrame();
}

void FormBase::setMaxButton(bool on)
{
    maxButton_ = on;
    applyFrame();
}

void FormBase::applyFrame()
{
    // The buttons are asked for one by one: window managers that honour the hints then show
    // only these, and none offers to maximise or resize a window of a fixed size.
    // A modeless window with an owner is the owner's dialog to the window system: the window
    // manager then keeps it above its owner instead of letting a click on the owner cover it.
    // A tool window (no button in the task bar) stays one, and a window that takes no focus keeps
    // that: both are the window's own choice, not the frame's.
    Qt::WindowFlags f = windowType() == Qt::Tool ? Qt::Tool : ownedModeless_ ? Qt::Dialog : Qt::Window;
    f |= windowFlags() & Qt::WindowDoesNotAcceptFocus;
    switch (borderStyle_) {
    case BorderStyle::None:
        f |= Qt::FramelessWindowHint;
        break;
    case BorderStyle::FixedSingle:
    case BorderStyle::Sizable:
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (controlBox_) {
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (minButton_)
                f |= Qt::WindowMinimizeButtonHint;
            if (maxButton_ && borderStyle_ == BorderStyle::Sizable)
                f |= Qt::WindowMaximizeButtonHint;
        }
        break;
    }
    setWindowFlags(f);
    layout_->setSizeConstraint(borderStyle_ == BorderStyle::Sizable ? QLayout::SetDefaultConstraint
                                                                     : QLayout::SetFixedSize);
}

void FormBase::placeOnScreen(FormBase* owner)
{
    QScreen* scr = (owner && owner->isVisible() && owner->screen()) ? owner->screen() : screen();
    const QRect avail = scr ? scr->availableGeometry() : QRect();
    const QMargins frame = expectedFrame();
    if (avail.isValid())
        fitToScreen(avail, frame);
    adjustSize();

    const bool onOwner = startPosition_ == StartPosition::CenterOwner && owner && owner->isVisible();
    QRect r(QPoint(), size().grownBy(frame));
    if (onOwner)
        r.moveCenter(owner->frameGeometry().center());
    else if (startPosition_ != StartPosition::Manual && avail.isValid())
        r.moveCenter(avail.center());
    else
        r.moveTopLeft(pos());
    if (avail.isValid()) {
        // Wholly on the screen: the title bar first, then as much of the rest as fits.
        r.moveLeft(std::max(avail.left(), std::min(r.left(), avail.right() + 1 - r.width())));
        r.moveTop(std::max(avail.top(), std::min(r.top(), avail.bottom() + 1 - r.height())));
    }
    // The place is given as the client area's: before the window manager has framed the window,
    // a frame position would be taken for the client's. A window centred on its owner is centred
    // on it at every opening, wherever the owner stands now; any other reopened window stands
    // where it stood the first time, not where a second centring with the frame now known
    // would put it.
    QRect client = r.marginsRemoved(frame);
    if (!placed_) {
        placed_ = true;
        firstPlace_ = client.topLeft();
    } else if (!onOwner) {
        client.moveTopLeft(firstPlace_);
    }
    setGeometry(client);
}

void FormBase::keepOwnedWindowsAbove()
{
    // Shown again after it was hidden, the window is put on top by the window manager: the
    // windows it owns, still on the screen, are named its own again and go back above it.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* owned = qobject_cast<FormBase*>(w);
        if (owned && owned != this && owned->owner_ == this && owned->ownedModeless_ && owned->isVisible()) {
            renameOwner(*owned, *this);
            owned->raise();
            owned->keepOwnedWindowsAbove();
        }
    }
}

QMargins FormBase::expectedFrame() const
{
    if (borderStyle_ == BorderStyle::None)
        return {};
    if (windowHandle() && !windowHandle()->frameMargins().isNull())
        return windowHandle()->frameMargins();
    // Before the window manager has framed this window, another framed window of the program
    // tells how wide a frame is; failing that, a generous title bar.
    for (const FormBase* other : {owner_.data(), activeForm()})
        if (other && other != this && other->borderStyle_ != BorderStyle::None && other->windowHandle()
            && !other->windowHandle()->frameMargins().isNull())
            return other->windowHandle()->frameMargins();
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return {};
    const int border = 4;
    return {border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border, border, border};
}

void FormBase::fitToScreen(const QRect& area, const QMargins& frame)
{
    // A window designed larger than the screen keeps its designed layout and gets scroll bars
    // around it, sized so that window and frame lie wholly on the screen.
    const QSize design = client_->size();
    const QSize room = area.size().shrunkBy(frame);
    const auto menuHeight = [this](int width) {
        return menuBar_ && !menuBar_->isHidden() ? menuBar_->heightForWidth(width) : 0;
    };
    const bool fits = design.width() <= room.width() && design.height() + menuHeight(design.width()) <= room.height();
    if (fits) {
        if (scroll_) {
            scroll_->takeWidget();
            layout_->replaceWidget(scroll_, client_);
            client_->show();
            delete scroll_;
            scroll_ = nullptr;
        }
        return;
    }
    if (!scroll_) {
        scroll_ = new QScrollArea(this);
        scroll_->setObjectName(QStringLiteral("fitToScreen"));
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(false);
        layout_->replaceWidget(client_, scroll_);
        scroll_->setWidget(client_);
        scroll_->setPalette(client_->palette());
    }
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int width = std::min(design.width(), room.width());
    bool horizontal = design.width() > width, vertical = false;
    int height = 0;
    for (int round = 0; round < 2; ++round) {
        const int menu = menuHeight(width);
        height = std::min(design.height() + (horizontal ? bar : 0), room.height() - menu);
        vertical = design.height() + (horizontal ? bar : 0) > height;
        width = std::min(design.width() + (vertical ? bar : 0), room.width());
        horizontal = design.width() + (vertical ? bar : 0) > width;
    }
    scroll_->setFixedSize(width, height);
    layout_->activate();
}

} // namespace ui
