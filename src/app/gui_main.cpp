// trovik-dvd-creator: the program with its window. The optional arguments are video files
// to add to the list at start; the first one is previewed.
#include "WindowProgram.h"
#include "shell/CrashReporter.h"

// Before main, so that a crash during start-up is reported too.
static const bool g_crashReporter = InstallCrashReporter(CrashSender::StartProgram);

int main(int argc, char** argv) { return RunWindowProgram(argc, argv); }
