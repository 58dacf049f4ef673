/*
 * Runs work on detached threads and keeps a process-wide count of running workers, so the program
 * can wait for them. Each start raises the count under the lock before the thread is created. Each
 * worker lowers the count through WorkerEnded, which wakes any waiters; when a thread cannot be
 * created, the count is lowered at once. WaitForBackgroundTasks waits on the condition variable
 * until the count reaches zero or its deadline passes.
 */
#include "engine/BackgroundTaskThread.h"

#include "engine/ConvertTaskList.h"
#include "shell/Log.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {
// running counts workers that were started and have not yet ended; ended is notified each time the
// count drops.
struct Workers {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
};

// Never destroyed: detached workers may still use it while the program exits.
Workers& TheWorkers() {
    static Workers* workers = new Workers;
    return *workers;
}

void WorkerEnded() {
    Workers& w = TheWorkers();
    {
        std::lock_guard guard(w.lock);
        --w.running;
    }
    // The notify comes after the lock is released, so a woken waiter can take the lock at once.
    w.ended.notify_all();
}
} // namespace

void NewBackgroundTaskThread(const ConvertTaskList& list) {
    WriteLog(L"NewBackgroundTaskThread");
    // The worker runs on its own heap copy, since list may be gone before the thread runs.
    auto copy = std::make_unique<ConvertTaskList>(list);
    {
        std::lock_guard guard(TheWorkers().lock);
        // The worker is counted before its thread exists, so a waiter cannot see zero between the
        // start and the worker's first line.
        ++TheWorkers().running;
    }
    try {
        std::thread([run = copy.get()] {
            WriteLog(L"NewBackgroundTaskThread - worker started");
            (*run)();
            // The list is destroyed before the count drops, so a waiter that sees zero knows the
            // list is gone.
            delete run;
            WriteLog(L"NewBackgroundTaskThread - worker ended");
            WorkerEnded();
        }).detach();
        // Ownership passes to the thread only after it has started. If the thread constructor
        // throws, copy still owns the list, which is then used for Ping and freed on return.
        copy.release();
    } catch (const std::system_error& e) {
        WriteLog(L"NewBackgroundTaskThread - cannot start a thread: %s", e.what());
        WorkerEnded();
        // The window waits for the end of the run: tell it the run is over.
        copy->Ping(list_finished);
    }
}

bool NewBackgroundTaskThread(std::function<void()> work, std::function<void()> ended) {
    WriteLog(L"NewBackgroundTaskThread");
    {
        std::lock_guard guard(TheWorkers().lock);
        ++TheWorkers().running;
    }
    try {
        std::thread([work = std::move(work), ended = std::move(ended)] {
            WriteLog(L"NewBackgroundTaskThread - worker started");
            // An exception from work is logged and swallowed so that the count is still lowered;
            // an exception escaping a thread function ends the program.
            try {
                work();
            } catch (...) {
                WriteLog(L"NewBackgroundTaskThread - the worker failed");
            }
            WriteLog(L"NewBackgroundTaskThread - worker ended");
            // The count drops before ended runs, so a waiter may return while ended is still
            // running.
            WorkerEnded();
            if (ended)
                ended();
        }).detach();
        return true;
    } catch (const std::system_error& e) {
        WriteLog(L"NewBackgroundTaskThread - cannot start a thread: %s", e.what());
        WorkerEnded();
        // On false, neither work nor ended is run.
        return false;
    }
}

int RunningBackgroundTasks() {
    std::lock_guard guard(TheWorkers().lock);
    return TheWorkers().running;
}

bool WaitForBackgroundTasks(int timeoutMs) {
    WriteLog(L"WaitForBackgroundTasks %d", timeoutMs);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    QCoreApplication* app = QCoreApplication::instance();
    // Events are processed only on the application's own thread; on any other thread the wait
    // simply blocks.
    const bool pumpEvents = app && QThread::currentThread() == app->thread();
    Workers& w = TheWorkers();
    std::unique_lock guard(w.lock);
    while (w.running > 0) {
        const auto now = Clock::now();
        // A timeout of zero or below returns false at once while any worker runs.
        if (now >= deadline) {
            WriteLog(L"WaitForBackgroundTasks - %d still running", w.running);
            return false;
        }
        if (pumpEvents) {
            // The lock is released while events are processed, so workers can lower the count in
            // the meantime.
            guard.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            guard.lock();
            // Waits at most 10 ms before processing events again; the predicate returns at once
            // when the count is already zero.
            w.ended.wait_for(
                guard, std::min<Clock::duration>(deadline - Clock::now(), std::chrono::milliseconds(10)),
                [&w] { return w.running == 0; });
        } else {
            w.ended.wait_until(guard, deadline, [&w] { return w.running == 0; });
        }
    }
    return true;
}
