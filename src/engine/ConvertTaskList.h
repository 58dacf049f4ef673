#pragma once
// An ordered run of file tasks, executed on a worker thread (NewBackgroundTaskThread).
#include "engine/ConvertFileTask.h"
#include "engine/EncodingParameters.h"
#include "engine/Pinger.h"
#include "platform/ChildProcess.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

class ConvertTaskList : public Pinger {
public:
    // Output i belongs to input i. Asks `format` once for the encoding parameters. `cancel`
    // (null: none) is the run's stop request; it must outlive the run.
    ConvertTaskList(const QStringList& inputs, const QStringList& outputs, EncodingParametersSource& format,
                    PingReceiver* receiver, const platform::CancelToken* cancel = nullptr);
    ConvertTaskList(const QStringList& inputs, const QStringList& outputs,
                    const EncodingParameters& parameters, PingReceiver* receiver,
                    const platform::CancelToken* cancel = nullptr);

    // One planned encoding per input (encodings[i] for input i).
    ConvertTaskList(const QStringList& inputs, const QStringList& outputs, const QList<TitleEncoding>& encodings,
                    PingReceiver* receiver, const platform::CancelToken* cancel = nullptr);
    // Runs the tasks in order and pings list_finished at the end. Stops before a task when
    // the token is raised, on a user stop, and after the second engine took the list over.
    // Other failures are shown (ConversionHost::ShowEngineError) or logged, and the next
    // file is tried. Never throws.
    void operator()();

    // Up to `count` files converted at once, each on a thread of its own that first calls
    // `threadStart` (may be empty); their pings merged into those of one run in order
    // (SideBySidePings); one stop (the token) ends them all. The second engine taking the list
    // over stops the start of further files; TakenOverAt is the lowest file it took over.
    // 1 (the default): one after another on the calling thread. Set before operator().
    void SetSideBySide(int count, std::function<void()> threadStart = {});

    const std::vector<ConvertFileTask>& Tasks() const { return m_tasks; }
    // The task whose file the second engine took over, or -1. Valid after operator().
    int TakenOverAt() const { return m_takenOverAt; }

private:
    void Build(const QStringList& inputs, const QStringList& outputs, const EncodingParameters& parameters,
               const platform::CancelToken* cancel);

    // Runs task `i`; false when no further task is to start.
    bool RunTask(std::size_t i);
    void RunSideBySide();

    std::vector<ConvertFileTask> m_tasks;
    int m_sideBySide = 1;
    std::function<void()> m_threadStart;
    int m_takenOverAt = -1;
    const platform::CancelToken* m_cancel = nullptr;
};
