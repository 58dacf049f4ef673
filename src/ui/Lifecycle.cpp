// Closing the main window, also while a job runs, and every other way the program ends.
//
// However it ends, the running job is stopped and its threads have ended before anything is
// torn down: no worker outlives the model, and nothing it uses (the work folder, the
// temporary files, the program's static objects) goes before it has stopped. Once the
// program is ending nobody is asked anything more (ClosingPrompt).
#include "ui/MainWindowModel.h"

#include "engine/BackgroundTaskThread.h"
#include "shell/Log.h"
#include "shell/TemporaryFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {
constexpr int kWindDownMs = 30000;
} // namespace

void CTrovikVideoConverter1Dlg::SaveAndCleanUpForExit() {
    if (m_exitCleaned)
        return;
    m_exitCleaned = true;
    SaveSettings();
    ClosePreview();
    // No encoder may outlive the program: stop the job and wait for it, without its usual
    // ending (its message is for a window that stays).
    if (!m_runner.WindDown(kWindDownMs))
        WriteLog(L"A job did not end in time");
    if (RunningBackgroundTasks() > 0) {
        if (!WaitForBackgroundTasks(kWindDownMs))
            WriteLog(L"A conversion worker did not end in time");
    }
    CTemporaryFiles::DeleteTempFiles();
}

void CTrovikVideoConverter1Dlg::BeginEnding() {
    if (m_prompt.IsEnding())
        return;
    m_forceExit = true;
    m_prompt.SetEnding();
    if (IsBusy()) {
        WriteLog(L"force exit application (still busy)");
        m_runner.Stop();
    }
}

void CTrovikVideoConverter1Dlg::OnSystemClose(int signal) {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnSystemClose(%d)", signal);
    if (signal != 0 && m_endSignal == 0)
        m_endSignal = signal;
    if (m_prompt.IsEnding())
        return; // already on its way out
    // Nothing is asked and nothing waited for here: a question may be open below this call
    // (its answer is what a worker waits for). The job is stopped, every event loop left, and
    // FinishExit winds down from the top.
    BeginEnding();
    emit exitRequested();
}

void CTrovikVideoConverter1Dlg::FinishExit() {
    BeginEnding();
    SaveAndCleanUpForExit();
}

bool CTrovikVideoConverter1Dlg::EndWithoutEventLoop(int timeoutMs) {
    WriteLog(L"CTrovikVideoConverter1Dlg::EndWithoutEventLoop");
    m_withoutEventLoop = true;
    BeginEnding();
    // Only the calls that workers and jobs post to this thread are handled (their reports,
    // their questions, the jobs' endings), never the window system's events.
    const auto handlePosted = [] {
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    };
    QElapsedTimer clock;
    clock.start();
    const bool jobEnded = m_runner.WindDown(timeoutMs, handlePosted);
    while (RunningBackgroundTasks() > 0 && clock.elapsed() < timeoutMs) {
        handlePosted();
        QThread::msleep(5);
    }
    const bool allEnded = jobEnded && RunningBackgroundTasks() == 0;
    if (!allEnded)
        WriteLog(L"A job did not end in time");
    m_exitCleaned = true;
    SaveSettings();
    CTemporaryFiles::DeleteTempFiles();
    return allEnded;
}

bool CTrovikVideoConverter1Dlg::OnCancel() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnCancel()");
    if (m_prompt.IsEnding())
        return true;
    if (!IsBusy()) {
        WriteLog(L"simple exit application");
        SaveAndCleanUpForExit();
        emit exitRequested();
        return true;
    }
    return AskAndQuit(QStringLiteral("Do you want to stop process and close program?"), QStringLiteral("Exit?"));
}

bool CTrovikVideoConverter1Dlg::OnSystemMenuClose() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnSystemMenuClose()");
    if (m_prompt.IsEnding())
        return true;
    if (!IsBusy())
        return OnCancel();
    return AskAndQuit(QStringLiteral("Conversion in progress - Are you sure you want to quit now?"),
                      MessageCaption::Message());
}

bool CTrovikVideoConverter1Dlg::AskAndQuit(const QString& question, const QString& caption) {
    // One question. A job that ends while it is open keeps its message until the answer: No
    // shows it, Yes quits without it.
    const PromptAnswer answer = m_prompt.AskToQuit(question, caption);
    if (m_prompt.IsEnding())
        return true; // a signal ended the program meanwhile
    if (answer != PromptAnswer::Yes) {
        m_prompt.ShowHeld();
        return false;
    }
    WriteLog(L"cancel process");
    BeginEnding();
    SaveAndCleanUpForExit();
    emit exitRequested();
    return true;
}
