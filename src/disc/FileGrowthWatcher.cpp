/*
 * Polls a file's size on a thread of its own and reports it as a rising, capped share of an
 * expected size. The constructor starts the thread. The destructor clears the running flag under
 * the lock and wakes the wait, so the thread ends before the join.
 */
#include "disc/FileGrowthWatcher.h"

#include <QFileInfo>

#include <algorithm>

namespace disc {

FileGrowthWatcher::FileGrowthWatcher(const QString& path, double expectedBytes, double capPercent,
                                     std::function<void(double)> progress, int intervalMs) {
    // With no callback or no positive size no thread starts, and the destructor's joinable check
    // then skips the join.
    if (!progress || expectedBytes <= 0)
        return;
    m_thread = std::thread([this, path, expectedBytes, capPercent, progress = std::move(progress), intervalMs] {
        std::unique_lock<std::mutex> guard(m_lock);
        double last = -1;
        while (m_running) {
            m_wake.wait_for(guard, std::chrono::milliseconds(intervalMs));
            if (!m_running)
                break;
            // For example, 250 bytes of an expected 1000 gives 25; with a cap of 90, a file that
            // outgrows its estimate still reports 90.
            const double percent = std::min(capPercent, 100.0 * double(QFileInfo(path).size()) / expectedBytes);
            if (percent > last) {
                last = percent;
                progress(percent);
            }
        }
    });
}

FileGrowthWatcher::~FileGrowthWatcher() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_running = false;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace disc
