#pragma once
// Synchronous calls onto the thread of a QObject (the window thread), as a PingReceiver
// of the window needs: the worker waits until the window has handled the ping.
#include <QObject>

#include <functional>

// Runs `call` on the thread of `context` and returns its result; directly when already on
// that thread. The target thread must be running an event loop (or pumping events, as
// WaitForBackgroundTasks does).
int CallOnThreadOf(QObject* context, const std::function<int()>& call);
