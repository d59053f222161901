#pragma once
// Every key of the program passes here before the control it is sent to: a window's command
// keys reach it from whichever control has the focus, controls made after the window included
// (cell editors, the inner parts of composite controls), without each window watching its own;
// and a letter with Alt or Ctrl is a menu or command key in every control, never typed text.

#include <QObject>

class QKeyEvent;
class QWidget;

namespace ui {

class KeyRouter : public QObject {
public:
    // Watches the program's keys from now on (once; the windows call it when they are made).
    static void install();

protected:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    static bool handOn(QWidget* hidden, const QKeyEvent* k);
    static bool withoutText(QWidget* receiver, QKeyEvent* k);
};

} // namespace ui
