#pragma once
// For the peer processes of the two-workstation tests: a step that met a lock is tried again, as a
// user presses the button again.
#include "Errors.h"

#include <QThread>

template <class F>
auto retried(F f, int attempts = 200) -> decltype(f())
{
    for (int attempt = 0;; ++attempt) {
        try {
            return f();
        } catch (const engine::DbError& e) {
            if (!e.isLock() || attempt == attempts)
                throw;
            QThread::msleep(10);
        }
    }
}
