#include "Ablakok.h"

#include <QHash>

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

FormBase* Ablakok::window(const QString& formName)
{
    const auto it = openers().constFind(formName);
    return it == openers().cend() ? nullptr : (*it)();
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
