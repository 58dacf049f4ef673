// Closing the main window, also while a job runs.
#include "ui/MainWindowModel.h"

#include "engine/BackgroundTaskThread.h"
#include "shell/Log.h"
#include "shell/TemporaryFiles.h"

void CTrovikVideoConverter1Dlg::SaveAndCleanUpForExit() {
    SaveSettings();
    ClosePreview();
    // No encoder may outlive the program: stop any worker and wait for it.
    m_runner.Stop();
    if (RunningBackgroundTasks() > 0) {
        if (!WaitForBackgroundTasks(30000))
            WriteLog(L"A conversion worker did not end in time");
    }
    CTemporaryFiles::DeleteTempFiles();
}

void CTrovikVideoConverter1Dlg::OnSystemClose() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnSystemClose()");
    if (IsBusy()) {
        OnButtonStop();
        m_forceExit = true;
    }
    OnCancel();
}

bool CTrovikVideoConverter1Dlg::OnCancel() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnCancel()");
    if (!IsBusy() || m_forceExit) {
        WriteLog(IsBusy() ? L"force exit application (still busy)" : L"simple exit application");
        SaveAndCleanUpForExit();
        emit exitRequested();
        return true;
    }
    const PromptAnswer answer =
        m_prompt.Ask(QStringLiteral("Do you want to stop process and close program?"), QStringLiteral("Exit?"),
                     MessageIcon::Question, PromptButtons::YesNo, PromptAnswer::Yes);
    if (answer != PromptAnswer::Yes)
        return false;
    WriteLog(L"cancel process");
    OnButtonStop();
    m_forceExit = true;
    return OnCancel();
}
