/*
 * Keeps, for each absolute file path, the duration last reported for it with its size and
 * modification time in milliseconds, in one map guarded by a mutex. RememberProbedDuration stores
 * an entry and ProbedDuration returns it only while the file still has that size and time.
 */
#include "shell/ProbeMemo.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace {

struct Entry {
    qint64 size = 0;
    qint64 modified = 0;
    std::int64_t microseconds = 0;
};

std::mutex g_lock;
QHash<QString, Entry> g_entries;

// Fills the key, size and time of a regular file; false for a missing path or a folder, which are
// then neither stored nor answered.
bool Describe(const QString& path, QString& key, Entry& entry) {
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    key = info.absoluteFilePath();
    entry.size = info.size();
    entry.modified = info.lastModified().toMSecsSinceEpoch();
    return true;
}

} // namespace

void RememberProbedDuration(const QString& path, std::int64_t microseconds) {
    QString key;
    Entry entry;
    if (!Describe(path, key, entry))
        return;
    entry.microseconds = microseconds;
    std::lock_guard guard(g_lock);
    g_entries.insert(key, entry);
}

std::optional<std::int64_t> ProbedDuration(const QString& path) {
    QString key;
    Entry now;
    if (!Describe(path, key, now))
        return std::nullopt;
    std::lock_guard guard(g_lock);
    const auto it = g_entries.constFind(key);
    if (it == g_entries.constEnd() || it->size != now.size || it->modified != now.modified)
        return std::nullopt;
    return it->microseconds;
}
