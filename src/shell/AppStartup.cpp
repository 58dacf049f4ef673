#include "shell/AppStartup.h"

#include "shell/Log.h"

void StartDiagnostics() {
    OpenLog(DefaultLogFilePath());
    SetLogTimestamps(true);
    WriteLog(L"Product Version: %d", kProductVersion);
    LogSystemInfo();
}
