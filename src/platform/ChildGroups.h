#pragma once
// The process groups of the child programs this process has started (encoder, authoring and
// burning tools), so that a fatal fault can stop them before the process ends.
//
// Every operation is lock-free and async-signal-safe: the table is a fixed array of atomics.
#include <sys/types.h>

namespace platform {

// Notes a running child's process group (its leader's pid). Silently ignored when the table
// (64 entries) is full.
void RegisterChildGroup(pid_t group);
// Forgets it once the child has been reaped.
void UnregisterChildGroup(pid_t group);
// Sends `signal` to every registered group. Safe inside a signal handler.
void SignalChildGroups(int signal);

} // namespace platform
