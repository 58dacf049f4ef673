/*
 * Runs one background thread that sleeps on a condition variable until the single pending deadline
 * has passed, then calls the callback with the tag of the latest Schedule. Schedule and Cancel
 * change the shared pending flag, tag and deadline under the mutex and wake the thread so it works
 * out its wait again. The destructor sets the quit flag and joins the thread.
 */
#include "media/player/RefreshTimer.h"

RefreshTimer::RefreshTimer(std::function<void(int)> fire) : m_fire(std::move(fire)) {
    m_thread = std::thread([this] { Run(); });
}

RefreshTimer::~RefreshTimer() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_cond.notify_all();
    }
    m_thread.join();
}

void RefreshTimer::Schedule(int milliseconds, int tag) {
    std::lock_guard lock(m_mutex);
    m_pending = true;
    m_tag = tag;
    // Zero or negative delays become 1 ms, so Schedule(0, t) still fires on the timer thread,
    // never inside the caller.
    m_due = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds < 1 ? 1 : milliseconds);
    m_cond.notify_all();
}

void RefreshTimer::Cancel() {
    std::lock_guard lock(m_mutex);
    m_pending = false;
    m_cond.notify_all();
}

void RefreshTimer::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_pending) {
            m_cond.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < m_due) {
            m_cond.wait_until(lock, m_due);
            continue;
        }
        m_pending = false;
        const int tag = m_tag;
        // The callback only posts; it runs under the lock so that Cancel() and the
        // destructor never return while it is still running.
        m_fire(tag);
    }
}
