/*
 * Keeps the registered child process groups in a fixed table of 64 atomic slots, claimed and freed
 * by compare-and-swap, so registering, forgetting and signalling never lock or allocate.
 */
#include "platform/ChildGroups.h"

#include <atomic>
#include <csignal>

namespace platform {
namespace {
constexpr int kSlots = 64;
std::atomic<pid_t> g_groups[kSlots];
} // namespace

void RegisterChildGroup(pid_t group) {
    if (group <= 0)
        return;
    for (auto& slot : g_groups) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, group))
            return;
    }
}

void UnregisterChildGroup(pid_t group) {
    if (group <= 0)
        return;
    for (auto& slot : g_groups) {
        pid_t expected = group;
        if (slot.compare_exchange_strong(expected, 0))
            return;
    }
}

void SignalChildGroups(int signal) {
    for (auto& slot : g_groups) {
        const pid_t group = slot.load();
        // A negative pid makes kill reach the whole group, helpers included.
        if (group > 0)
            ::kill(-group, signal);
    }
}

} // namespace platform
