#pragma once
// The test double with real modal windows: shows are recorded and run their own event loop on
// the screen; message boxes are answered from the script. whileShown, when set, acts once on the
// next window shown, from its own event loop.
#include "ScriptedDialogs.h"

#include <QTimer>
#include <functional>
#include <utility>

class OnScreenDialogs : public ui::ScriptedDialogs {
public:
    void runModal(ui::FormBase& form) override
    {
        ScriptedDialogs::runModal(form);
        if (whileShown) {
            auto act = std::exchange(whileShown, nullptr);
            QTimer::singleShot(0, &form, [act, &form] { act(form); });
        }
        form.execModalLoop();
    }
    std::function<void(ui::FormBase&)> whileShown;
};
