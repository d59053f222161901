#include "Moments.h"

#include <chrono>
#include <future>
#include <thread>

namespace engine {

namespace {
struct Hook {
    std::function<void()> moment;
    std::thread::id thread;   // the windows' thread, which set the moment
    bool giving = false;      // a moment is being given now (on that thread)
};

// Made on first use: the window layer sets it while the program's statics are made.
Hook& hook()
{
    static Hook h;
    return h;
}

bool onTheWindowsThread(const Hook& h) { return h.moment && std::this_thread::get_id() == h.thread; }
} // namespace

void setMoment(std::function<void()> moment)
{
    Hook& h = hook();
    h.moment = std::move(moment);
    h.thread = std::this_thread::get_id();
}

bool inMoment()
{
    const Hook& h = hook();
    return h.giving && onTheWindowsThread(h);
}

void detail::giveMoment()
{
    Hook& h = hook();
    if (h.giving || !onTheWindowsThread(h))
        return;
    h.giving = true;
    // Nothing of the window layer's may pass through SQLite, which called for the moment.
    try {
        h.moment();
    } catch (...) {
    }
    h.giving = false;
}

void runAside(const std::function<void()>& work)
{
    const Hook& h = hook();
    if (h.giving || !onTheWindowsThread(h)) {
        work();
        return;
    }
    std::future<void> done = std::async(std::launch::async, work);
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        detail::giveMoment();
    done.get();
}

} // namespace engine
