#include "SharedMenuLetters.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcutEvent>
#include <QTimer>

namespace ui {

namespace {

// The person's presses as the program receives them, before any window: how many there have
// been and whether the latest was the Alt key. A letter pressed while a menu is open closes that
// menu with its Alt, and the letter itself comes later: from a keyboard after the event loop has
// gone on to other work, so that only the presses in between tell whether the letter belongs to
// the closing.
class Presses : public QObject {
public:
    static Presses& get()
    {
        static Presses* presses = nullptr;
        if (!presses) {
            presses = new Presses(qApp);
            qApp->installEventFilter(presses);
        }
        return *presses;
    }
    quint64 count() const { return count_; }
    bool lastWasAlt() const { return alt_; }

protected:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress: {
            const auto* k = static_cast<const QKeyEvent*>(e);
            if (k->key() == Qt::Key_Alt && k->isAutoRepeat())
                break;   // Alt held down
            ++count_;
            alt_ = k->key() == Qt::Key_Alt;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            ++count_;
            alt_ = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    quint64 count_ = 0;
    bool alt_ = false;
};

} // namespace

SharedMenuLetters::SharedMenuLetters(QMenuBar* bar)
    : QObject(bar)
    , bar_(bar)
{
    Presses::get();
    bar->installEventFilter(this);
}

bool SharedMenuLetters::eventFilter(QObject* o, QEvent* e)
{
    if (o != bar_)
        return false;
    switch (e->type()) {
    case QEvent::Shortcut:
        return letter(static_cast<QShortcutEvent*>(e)->key());
    case QEvent::KeyPress:
        return key(static_cast<QKeyEvent*>(e));
    case QEvent::FocusOut:
        // A click into another control keeps the focus there; when another window takes the
        // keyboard (a window the command opened), the focus goes back where it was for when this
        // window comes back.
        if (!QApplication::activePopupWidget())
            leave(static_cast<QFocusEvent*>(e)->reason() == Qt::ActiveWindowFocusReason);
        break;
    case QEvent::ActionAdded:
        if (QMenu* menu = static_cast<QActionEvent*>(e)->action()->menu()) {
            // The Alt of a letter pressed while this menu is open closes it, and the bar then
            // highlights nothing: the menu is the place to move on from when the letter comes,
            // unless the person has pressed anything else in between.
            QAction* item = static_cast<QActionEvent*>(e)->action();
            connect(menu, &QMenu::aboutToHide, this, [this, item] {
                const Presses& p = Presses::get();
                closed_ = p.lastWasAlt() ? item : nullptr;
                closedAt_ = p.count();
                // A menu closed with nothing left highlighted (a click beside it) gives the keys
                // back; one left for the next item (an arrow key) or for the bar (Esc) keeps them.
                QTimer::singleShot(0, this, [this] {
                    if (!bar_->activeAction() && !QApplication::activePopupWidget())
                        leave();
                });
            });
        }
        break;
    default:
        break;
    }
    return false;
}

bool SharedMenuLetters::letter(const QKeySequence& seq)
{
    QList<QAction*> same;
    for (QAction* a : bar_->actions())
        if (a->isVisible() && a->isEnabled() && !a->isSeparator() && QKeySequence::mnemonic(a->text()) == seq)
            same.append(a);
    if (same.size() < 2)
        return false;   // a letter of one item works as always
    QAction* from = bar_->activeAction();
    if (!from && closedAt_ == Presses::get().count())
        from = closed_;
    closed_ = nullptr;
    const qsizetype at = same.indexOf(from);
    QAction* next = same.at(at < 0 ? 0 : (at + 1) % same.size());
    // The menu bar takes the keys, as the toolkit's own letters do: a command item waits there
    // for Enter, and an arrow key from an open menu to a command item leaves that item with them.
    if (!holding_) {
        QWidget* focused = QApplication::focusWidget();
        back_ = focused != bar_ ? focused : nullptr;
        holding_ = true;
    }
    if (QApplication::focusWidget() != bar_)
        bar_->setFocus(Qt::MenuBarFocusReason);
    bar_->setActiveAction(next);
    if (QMenu* menu = next->menu()) {
        // The first item highlighted as the Down key does it, without opening a submenu.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &down);
    }
    return true;
}

bool SharedMenuLetters::key(QKeyEvent* e)
{
    // A letter typed while Alt is still held from the one that opened a menu reaches the open
    // menu, which hands it on to the bar: it moves on as the letter pressed with Alt anew does.
    if ((e->modifiers() & Qt::AltModifier) && e->text().size() == 1 && e->text().at(0).isLetter()
        && letter(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(e->key())))))
        return true;
    if (!holding_)
        return false;
    QAction* current = bar_->activeAction();
    const int k = e->key();
    if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) && current && !current->menu()) {
        leave();
        current->trigger();
        return true;
    }
    if (k == Qt::Key_Escape) {
        leave();
        return true;
    }
    return false;   // arrows move on as in any menu bar
}

void SharedMenuLetters::leave(bool giveBack)
{
    if (!holding_)
        return;
    holding_ = false;
    bar_->setActiveAction(nullptr);
    if (giveBack) {
        if (back_)
            back_->setFocus(Qt::MenuBarFocusReason);
        else if (bar_->window()->focusWidget() == bar_)
            bar_->clearFocus();
    }
    back_ = nullptr;
}

} // namespace ui
