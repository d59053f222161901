/*
 * Maps key codes to a window's commands through one event filter placed on the window and on its
 * controls. A matching key press without Shift, Ctrl or Alt runs the command and is consumed, so
 * no control receives it.
 */
#include "ParancsBillentyuk.h"

#include <QKeyEvent>
#include <QWidget>

namespace queries {

ParancsBillentyuk::ParancsBillentyuk(QWidget* ablak, Parancsok parancsok)
    : QObject(ablak), ablak_(ablak), parancsok_(std::move(parancsok))
{
}

void ParancsBillentyuk::figyel()
{
    ablak_->installEventFilter(this);
    // Only controls that exist at this call get the filter; controls added later are not watched.
    for (QWidget* w : ablak_->findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool ParancsBillentyuk::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress || !ablak_->isEnabled())
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    const auto it = parancsok_.find(k->key());
    if (it == parancsok_.end())
        return false;
    it->second();
    return true;
}

} // namespace queries
