#include "shell/AppStartup.h"

#include "shell/Leftovers.h"
#include "shell/Log.h"
#include "shell/QtMessageLog.h"
#include "shell/RunJournal.h"

void StartDiagnostics() {
    OpenLog(DefaultLogFilePath());
    SetLogTimestamps(true);
    WriteLog(L"Product Version: %d", kProductVersion);
    LogSystemInfo();
    FlushEarlyQtMessages();
    // What a killed run of this user left: its work folders and half-written outputs, first
    // wherever its journal says they are, then by name in the usual places.
    SweepDeadRunJournals();
    SweepLeftovers(DefaultLeftoverFolders());
}
