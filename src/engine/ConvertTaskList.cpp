/*
 * Builds one ConvertFileTask per input and output pair and runs them, either one after another on
 * the calling thread or on several threads that each take the next index from a shared counter.
 * RunTask turns every task's outcome or exception into a go-on or stop answer: a user stop or the
 * second engine taking over stops further files, while other errors are shown through the host and
 * the run continues. In side-by-side mode every task pings a SideBySidePings merger for the length
 * of the run and gets the list's receiver back afterwards. Both paths end with a single
 * list_finished ping.
 */
#include "engine/ConvertTaskList.h"

#include "engine/ConversionHost.h"
#include "engine/EngineExceptions.h"
#include "engine/SideBySide.h"
#include "shell/Log.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {
// Only the takeover branch of RunTask locks it; on the sequential path the lock is taken without
// contention.
std::mutex g_takenLock; // TakenOverAt of files converted at once

// A throw from the host's own dialog is caught and logged, so showing an error never lets an
// exception leave the worker.
void ShowError(const QString& text) {
    WriteLog(L"ConvertTaskList::operator() - error: %s", text);
    try {
        if (ConversionHost* host = GetConversionHost())
            host->ShowEngineError(text);
    } catch (...) {
        WriteLog(L"Unknown Error in ConvertTaskList::operator()");
    }
}
} // namespace

ConvertTaskList::ConvertTaskList(const QStringList& inputs, const QStringList& outputs,
                                 EncodingParametersSource& format, PingReceiver* receiver,
                                 const platform::CancelToken* cancel)
    : Pinger(receiver) {
    Build(inputs, outputs, format.GetEncodingParameters(), cancel);
}

ConvertTaskList::ConvertTaskList(const QStringList& inputs, const QStringList& outputs,
                                 const EncodingParameters& parameters, PingReceiver* receiver,
                                 const platform::CancelToken* cancel)
    : Pinger(receiver) {
    Build(inputs, outputs, parameters, cancel);
}

ConvertTaskList::ConvertTaskList(const QStringList& inputs, const QStringList& outputs,
                                 const QList<TitleEncoding>& encodings, PingReceiver* receiver,
                                 const platform::CancelToken* cancel)
    : Pinger(receiver) {
    WriteLog(L"ConvertTaskList constructor");
    m_cancel = cancel;
    // Surplus entries in any of the three lists are dropped: 3 inputs with 2 outputs and 2
    // encodings give 2 tasks.
    const qsizetype count = std::min({inputs.size(), outputs.size(), encodings.size()});
    if (count < inputs.size())
        WriteLog(L"ConvertTaskList - %d inputs but only %d outputs and encodings", inputs.size(), count);
    m_tasks.reserve(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        m_tasks.emplace_back(GetReceiver(), inputs[i], outputs[i], encodings[i], cancel);
}

void ConvertTaskList::Build(const QStringList& inputs, const QStringList& outputs,
                            const EncodingParameters& parameters, const platform::CancelToken* cancel) {
    WriteLog(L"ConvertTaskList constructor");
    m_cancel = cancel;
    if (outputs.size() < inputs.size())
        WriteLog(L"ConvertTaskList - %d inputs but only %d outputs", inputs.size(), outputs.size());
    const qsizetype count = qMin(inputs.size(), outputs.size());
    m_tasks.reserve(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        m_tasks.emplace_back(GetReceiver(), inputs[i], outputs[i], parameters, cancel);
}

void ConvertTaskList::SetSideBySide(int count, std::function<void()> threadStart) {
    // A count of 0 or less is treated as 1, which is the sequential path.
    m_sideBySide = std::max(1, count);
    m_threadStart = std::move(threadStart);
}

bool ConvertTaskList::RunTask(std::size_t i) {
    ConvertFileTask& task = m_tasks[i];
    try {
        if (task() == ConvertFileTask::Outcome::ListTakenOver) {
            std::lock_guard guard(g_takenLock);
            // Keeps the lowest index whichever thread finishes first: if files 4 and 2 are both
            // taken over, TakenOverAt ends as 2.
            if (m_takenOverAt < 0 || int(i) < m_takenOverAt)
                m_takenOverAt = int(i);
            WriteLog(L"ConvertTaskList::operator() - the second engine converted the list");
            return false;
        }
    } catch (const stop_by_user_exception&) {
        WriteLog(L"ConvertTaskList::operator() - stopped by user");
        // A user stop ends the list quietly; no message is shown.
        return false;
    } catch (const troviksoft_exception& e) {
        ShowError(e.MessageBoxText());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        WriteLog(L"Unknown Error in ConvertTaskList::operator()");
    }
    // Failures that were shown or logged still return true, so the next file is tried.
    return true;
}

void ConvertTaskList::RunSideBySide() {
    // Never more threads than tasks: side-by-side 4 with 3 files gives 3 workers, the calling
    // thread being one of them.
    const int count = std::min<int>(m_sideBySide, int(m_tasks.size()));
    WriteLog(L"ConvertTaskList::operator() - %d files at once", count);
    SideBySidePings merged(GetReceiver(), m_tasks);
    // The merger forwards these pings to the list's receiver in run order, and it lives on this
    // stack frame, so the receivers are restored before it goes away.
    for (ConvertFileTask& task : m_tasks)
        task.SetReceiver(&merged);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> over{false};
    const auto work = [&] {
        if (m_threadStart)
            m_threadStart();
        while (!over) {
            // The post-increment hands every index to exactly one thread; an index past the end or
            // a raised token ends only this thread's loop.
            const std::size_t i = next++;
            if (i >= m_tasks.size() || (m_cancel && m_cancel->IsCancelled()))
                break;
            SideBySidePings::SetCurrentTask(int(i));
            // Setting `over` keeps the other threads from starting new files, while each one
            // finishes the file it is on.
            if (!RunTask(i))
                over = true;
        }
        SideBySidePings::SetCurrentTask(-1);
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < count; ++t)
        threads.emplace_back(work);
    // The calling thread works as one of the workers, then joins the others before the receivers
    // are switched back.
    work();
    for (std::thread& thread : threads)
        thread.join();
    for (ConvertFileTask& task : m_tasks)
        task.SetReceiver(GetReceiver());
}

void ConvertTaskList::operator()() {
    WriteLog(L"ConvertTaskList::operator()");
    // Reset so that running the list again does not report the previous run's takeover.
    m_takenOverAt = -1;
    if (m_sideBySide > 1 && m_tasks.size() > 1) {
        RunSideBySide();
    } else {
        for (std::size_t i = 0; i < m_tasks.size(); ++i) {
            // Checked only between files: the file in progress ends through its own encoder, which
            // watches the same token.
            if (m_cancel && m_cancel->IsCancelled())
                break;
            if (!RunTask(i))
                break;
        }
    }
    // list_finished is sent whatever happened above, and a throw from the ping is only logged, so
    // operator() itself never throws.
    try {
        Ping(list_finished);
    } catch (...) {
        WriteLog(L"Unknown Error in ConvertTaskList::operator()");
    }
}
