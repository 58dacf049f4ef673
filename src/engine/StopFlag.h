#pragma once
// The process-wide stop request of a conversion run and of the extract merge.
// The window thread writes it; workers poll it (before each file, on every chunk of
// encoder output), and a running child program polls its token together with its output,
// so a stop does not wait for the child to print. No lock: a stale read only delays the
// stop a little.
#include "platform/ChildProcess.h"

#include <atomic>

class StopFlag {
public:
    static StopFlag& Instance();

    bool Read() const { return m_value.load(std::memory_order_relaxed); }
    // Writes the value and logs "StopFlag set to: 0|1".
    void Set(bool value);
    // Raised while the flag is set.
    const platform::CancelToken& Token() const { return m_token; }

private:
    StopFlag() = default;
    std::atomic<bool> m_value{false};
    platform::CancelToken m_token;
};
