#pragma once
// Conversion runs on worker threads of their own.
#include <functional>

class ConvertTaskList;

// Copies `list` and runs the copy on a new worker thread, which destroys it at the end.
// The thread is not joined: the window learns of the end by the list_finished ping.
// (Callers log "Start NewBackgroundTaskThread".)
void NewBackgroundTaskThread(const ConvertTaskList& list);

// Runs `work` on a new worker thread counted with the others (RunningBackgroundTasks), then
// `ended` on the same thread once the worker no longer counts as running. False when no
// thread could be started (neither function runs then).
bool NewBackgroundTaskThread(std::function<void()> work, std::function<void()> ended);

// For shutdown: after the running job was cancelled, waits until every worker started by
// NewBackgroundTaskThread has ended (their encoder processes are gone by then), at most
// `timeoutMs`. On the application's main thread it keeps handling queued events meanwhile,
// so workers waiting for the window to take a ping can finish. True when none is left.
bool WaitForBackgroundTasks(int timeoutMs);

// Workers started by NewBackgroundTaskThread that are still running.
int RunningBackgroundTasks();
