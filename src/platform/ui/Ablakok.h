#pragma once
// The window opener registry: the one way a window opens a window of another subsystem.
//
// The program registers an opener for every window it is built with, by the window's name
// (AblakokRegisztralasa, which main() calls); a window that opens another asks the registry for
// it by that name and shows what it gets in its own way (modal, with its owner disabled or
// hidden):
//
//   ui::Ablakok::add<cikkszamform>("cikkszamform");                // the program's wiring
//   if (ui::FormBase* kivet = ui::Ablakok::window("KivetFormX"))   // a window's handler
//       kivet->showModal(this);
//
// A name without an opener gives no window and logs a critical error: the command then does
// nothing, and the log tells of the missing registration. Ablakok::has asks without logging, for
// a window that a build may leave out. Tests put a stand-in in place of an opener with
// Ablakok::Replace.

#include "FormBase.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ui {

class Ablakok {
public:
    using Nyito = std::function<FormBase*()>;

    // Registers (or with an empty opener, removes) the opener of the named window.
    static void set(const QString& formName, Nyito opener);
    // Registers the program's single instance of T as the named window.
    template <class T>
    static void add(const QString& formName)
    {
        set(formName, [] { return static_cast<FormBase*>(&Forms::get<T>()); });
    }
    static bool has(const QString& formName);
    // The opener registered under the name (empty when none): a test wraps it to see what opens.
    static Nyito opener(const QString& formName);
    // Every registered name, in alphabetical order: a test walks the program's windows with it.
    static QStringList names();
    // The window to show, or null (with a critical log line) when the program has none by that
    // name. An error of the window's creation reaches the caller.
    static FormBase* window(const QString& formName);
    // Removes every opener (tests, between cases).
    static void clear();

    // A test's stand-in for one window: replaces its opener while the object lives, then puts
    // back what was registered before.
    class Replace {
    public:
        Replace(const QString& formName, Nyito opener);
        ~Replace();
        Replace(const Replace&) = delete;
        Replace& operator=(const Replace&) = delete;

    private:
        QString name_;
        Nyito previous_;
    };
};

} // namespace ui
