#pragma once
// Progress of a program that writes a file but prints no progress of its own: the share of
// the expected size the file has reached.
//
// Threads: the watcher polls on a thread of its own and calls `progress` from it, with rising
// values only; the destructor stops and joins that thread, so `progress` is never called after
// it has returned.
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace disc {

class FileGrowthWatcher {
public:
    // `progress` gets 100 × size / `expectedBytes`, at most `capPercent`, every `intervalMs`.
    FileGrowthWatcher(const QString& path, double expectedBytes, double capPercent,
                      std::function<void(double)> progress, int intervalMs = 150);
    ~FileGrowthWatcher();
    FileGrowthWatcher(const FileGrowthWatcher&) = delete;
    FileGrowthWatcher& operator=(const FileGrowthWatcher&) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_running = true;
    std::thread m_thread;
};

} // namespace disc
