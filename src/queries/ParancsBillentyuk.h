#pragma once
// The keys a window sees before its controls: a key pressed without Shift, Ctrl or Alt that
// names one of the window's commands runs that command and goes no further.

#include <QObject>
#include <functional>
#include <map>

class QWidget;

namespace queries {

class ParancsBillentyuk : public QObject {
public:
    using Parancsok = std::map<int, std::function<void()>>;
    ParancsBillentyuk(QWidget* ablak, Parancsok parancsok);
    // Watches the window and every control it holds now.
    void figyel();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* ablak_;
    Parancsok parancsok_;
};

} // namespace queries
