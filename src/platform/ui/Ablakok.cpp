#include "Ablakok.h"

#include <QHash>
#include <QtDebug>

namespace ui {

namespace {
QHash<QString, Ablakok::Nyito>& openers()
{
    static QHash<QString, Ablakok::Nyito> table;
    return table;
}
} // namespace

void Ablakok::set(const QString& formName, Nyito opener)
{
    if (opener)
        openers().insert(formName, std::move(opener));
    else
        openers().remove(formName);
}

bool Ablakok::has(const QString& formName)
{
    return openers().contains(formName);
}

Ablakok::Nyito Ablakok::opener(const QString& formName)
{
    return openers().value(formName);
}

QStringList Ablakok::names()
{
    QStringList out = openers().keys();
    out.sort();
    return out;
}

FormBase* Ablakok::window(const QString& formName)
{
    const auto it = openers().constFind(formName);
    if (it == openers().cend()) {
        // A command whose window was never registered: a fault of the program's wiring, which
        // would otherwise leave a menu item silently dead.
        qCritical("No window is registered as \"%s\"", qPrintable(formName));
        return nullptr;
    }
    return (*it)();
}

void Ablakok::clear()
{
    openers().clear();
}

Ablakok::Replace::Replace(const QString& formName, Nyito opener)
    : name_(formName), previous_(openers().value(formName))
{
    set(formName, std::move(opener));
}

Ablakok::Replace::~Replace()
{
    set(name_, std::move(previous_));
}

} // namespace ui
