#pragma once
// A menu bar letter shared by several items ("&Kalkulátor" and "&Kilépés", "&Raktárkezelés" and
// "&Regisztráció") only moves between them: the first press opens or highlights the first, every
// further press the next; a command item runs only on Enter. The toolkit would otherwise take
// turns between the items and run a command item at once, so that a second Alt+K meant to reach
// "Kalkulátor" ended the program.

#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class QKeySequence;
class QMenuBar;
class QWidget;

namespace ui {

class SharedMenuLetters : public QObject {
public:
    // Watches bar for the rest of its life (bar owns it).
    explicit SharedMenuLetters(QMenuBar* bar);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool letter(const QKeySequence& seq);
    bool key(QKeyEvent* e);
    // The bar gives up the keys and its highlight; giveBack: the focus goes back where it was.
    void leave(bool giveBack = true);

    QMenuBar* bar_;
    QPointer<QWidget> back_;
    // The menu that the Alt of a letter closed, and the press that closed it.
    QPointer<QAction> closed_;
    quint64 closedAt_ = 0;
    bool holding_ = false;
};

} // namespace ui
