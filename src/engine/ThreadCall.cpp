/*
 * Runs the call inline when there is no context or the caller is already on its thread; otherwise
 * it blocks on a queued invocation.
 */
#include "engine/ThreadCall.h"

#include <QMetaObject>
#include <QThread>

int CallOnThreadOf(QObject* context, const std::function<int()>& call) {
    if (!context || QThread::currentThread() == context->thread())
        return call();
    int result = 0;
    QMetaObject::invokeMethod(
        context, [&result, &call] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
}
