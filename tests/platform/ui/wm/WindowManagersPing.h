#pragma once
// The window manager's ping as openbox and icewm send it, for the tests that run the program's long
// work under a real window manager (run by run-under-wm.sh): how long the program left it
// unanswered.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace wm {

// The window manager's ping (_NET_WM_PING), sent to a window every second from an X connection of
// its own, as openbox and icewm send it; the program answers it to the root window. Once, a while
// after the start, the window manager is asked to close the window as its close box asks it.
class WindowManagersPing {
public:
    WindowManagersPing(WId window, qint64 closeAfterMs, qint64 answerWithinMs)
        : window_(xcb_window_t(window)), closeAfterMs_(closeAfterMs), answerWithinMs_(answerWithinMs)
    {
        clock_.start();
        thread_ = std::thread([this] { run(); });
    }
    ~WindowManagersPing()
    {
        stop_ = true;
        thread_.join();
    }

    // Stops pinging and waits, the event loop running, for the answers still due (at most the
    // answer time and a second more); the longest any ping waited for its answer, or has waited
    // without one while the window was still on the screen (a window that has gone answers no
    // more, and nobody waits for it).
    qint64 longestWaitMs()
    {
        sending_ = false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < answerWithinMs_ + 1000 && awaited()) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        const std::lock_guard<std::mutex> lock(m_);
        const qint64 until = goneAt_ >= 0 ? goneAt_ : clock_.elapsed();
        qint64 longest = 0;
        for (size_t i = 0; i < sentAt_.size(); ++i)
            longest = std::max(longest, (answeredAt_[i] >= 0 ? answeredAt_[i] : until) - sentAt_[i]);
        return longest;
    }
    int sent() const
    {
        const std::lock_guard<std::mutex> lock(m_);
        return int(sentAt_.size());
    }
    bool connected() const { return connected_; }
    bool closeAsked() const { return closeAsked_; }

private:
    bool awaited() const
    {
        const std::lock_guard<std::mutex> lock(m_);
        return goneAt_ < 0 && std::count(answeredAt_.begin(), answeredAt_.end(), -1) > 0;
    }
    static xcb_atom_t atom(xcb_connection_t* c, const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        std::free(reply);
        return a;
    }
    void run()
    {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return;
        }
        connected_ = true;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // The answer goes to the root window for whoever watches its structure.
        const uint32_t watch = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &watch);
        // And when the window itself goes.
        xcb_change_window_attributes(c, window_, XCB_CW_EVENT_MASK, &watch);
        const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS"), ping = atom(c, "_NET_WM_PING"), close = atom(c, "_NET_CLOSE_WINDOW");
        qint64 next = 0;
        while (!stop_ && !xcb_connection_has_error(c)) {
            if (!closeAsked_ && clock_.elapsed() >= closeAfterMs_) {
                xcb_client_message_event_t m{};
                m.response_type = XCB_CLIENT_MESSAGE;
                m.format = 32;
                m.window = window_;
                m.type = close;
                m.data.data32[1] = 2;   // asked by the person through the window manager's own controls
                xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                               reinterpret_cast<const char*>(&m));
                xcb_flush(c);
                closeAsked_ = true;
            }
            if (sending_ && goneAt_ < 0 && clock_.elapsed() >= next) {
                const std::lock_guard<std::mutex> lock(m_);
                xcb_client_message_event_t m{};
                m.response_type = XCB_CLIENT_MESSAGE;
                m.format = 32;
                m.window = window_;
                m.type = protocols;
                m.data.data32[0] = ping;
                m.data.data32[1] = uint32_t(sentAt_.size() + 1);   // the ping's time stamp, which the answer carries back
                m.data.data32[2] = window_;
                xcb_send_event(c, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
                xcb_flush(c);
                sentAt_.push_back(clock_.elapsed());
                answeredAt_.push_back(-1);
                next += 1000;
            }
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, 20);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                const int type = e->response_type & 0x7f;
                if (type == XCB_CLIENT_MESSAGE && m->type == protocols && m->data.data32[0] == ping && m->data.data32[2] == window_) {
                    const std::lock_guard<std::mutex> lock(m_);
                    const size_t i = m->data.data32[1] - 1;
                    if (i < answeredAt_.size() && answeredAt_[i] < 0)
                        answeredAt_[i] = clock_.elapsed();
                } else if ((type == XCB_UNMAP_NOTIFY && reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window == window_) ||
                           (type == XCB_DESTROY_NOTIFY && reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window == window_)) {
                    const std::lock_guard<std::mutex> lock(m_);
                    if (goneAt_ < 0)
                        goneAt_ = clock_.elapsed();
                }
                std::free(e);
            }
        }
        xcb_disconnect(c);
    }

    const xcb_window_t window_;
    const qint64 closeAfterMs_;
    const qint64 answerWithinMs_;   // the longest a window manager waits for an answer
    QElapsedTimer clock_;
    mutable std::mutex m_;
    std::vector<qint64> sentAt_, answeredAt_;   // answered -1: not yet
    qint64 goneAt_ = -1;                          // when the window left the screen; -1 while it is there
    std::atomic<bool> sending_{true}, stop_{false}, connected_{false}, closeAsked_{false};
    std::thread thread_;
};

} // namespace wm
