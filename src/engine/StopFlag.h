#pragma once
// The process-wide stop request of a conversion run and of the extract merge.
// The window thread writes it; workers poll it (before each file, on every chunk of
// encoder output). No lock: a stale read only delays the stop a little.
#include <atomic>

class StopFlag {
public:
    static StopFlag& Instance();

    bool Read() const { return m_value.load(std::memory_order_relaxed); }
    // Writes the value and logs "StopFlag set to: 0|1".
    void Set(bool value);

private:
    StopFlag() = default;
    std::atomic<bool> m_value{false};
};
