#pragma once
// The crash reporter of each executable. Installed from a global initialiser, before main:
//
//     static const bool g_crashReporter = InstallCrashReporter(CrashSender::StartProgram);
//
// A fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS) or a C++ exception that
// escapes (std::terminate) makes the first faulting thread write the error report
// "<XDG data home>/<program>.INI/ERRORLOG.TXT", stop the child processes registered in
// platform/ChildGroups.h, start the report sender (or print the report's path) and end the
// process with exit status 255. Only the first fault of the process is reported; a fault
// inside the handler ends the process at once; other threads that fault meanwhile wait.
//
// The handler is async-signal-safe: everything that needs allocation is gathered at
// installation; it runs on an alternate signal stack of the installing thread, so that
// thread's stack overflow is reported too.

// What the reporter does with a written report.
enum class CrashSender {
    StartProgram, // start "trovik-error-report <program> <log> <report>" (not under a debugger)
    PrintPath,    // print the report's path on stderr (the command-line front end)
};

// Installs the handlers; false when they could not be installed. Calling it again only
// changes the sender mode. `programName` names the program in the report and its folder
// when it is not the executable's own file name (a program started by another under that
// name); nullptr: the file name.
bool InstallCrashReporter(CrashSender sender, const char* programName = nullptr);

// The file name of the sender program, looked up beside the executable, then on PATH.
inline constexpr const char* kCrashSenderName = "trovik-error-report";

// Test hook: faults with an invalid write when the environment variable TROVIK_CRASH_AT
// equals `stage` (for example "startup"). Does nothing otherwise.
void CrashIfRequested(const char* stage);

// Test seam: called inside the handler once the report's first lines are in the file.
void SetCrashHandlerProbe(void (*probe)());
