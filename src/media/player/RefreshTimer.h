#pragma once
// One-shot timer on a thread of its own: Schedule(ms, tag) fires the callback once,
// on the timer thread, when the time has come. A new Schedule replaces a pending one.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class RefreshTimer {
public:
    explicit RefreshTimer(std::function<void(int tag)> fire);
    ~RefreshTimer(); // cancels and joins; no callback runs after it
    RefreshTimer(const RefreshTimer&) = delete;
    RefreshTimer& operator=(const RefreshTimer&) = delete;

    void Schedule(int milliseconds, int tag);
    void Cancel();

private:
    void Run();

    std::function<void(int)> m_fire;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_pending = false;
    bool m_quit = false;
    int m_tag = 0;
    std::chrono::steady_clock::time_point m_due;
    std::thread m_thread;
};
