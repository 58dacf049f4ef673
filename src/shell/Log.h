#pragma once
// The process-wide diagnostic log: one UTF-16LE text file with a byte-order mark and
// CR LF line ends, emptied at every start that finds no other process writing to it (the
// window and trovik-cli, or two commands, share it: each line is appended whole with one
// write). Any thread may write to it at any time; before OpenLog every write is dropped.
#include "shell/LogFormat.h"

#include <QString>
#include <cstddef>
#include <cstdint>

// Opens the log file (emptying it unless another process holds it open) and writes the
// start line. False when the file cannot be created; the log then stays closed for the
// whole run.
bool OpenLog(const QString& path);
void SetLogTimestamps(bool on);
bool IsLogOpen();

// Appends one already formatted line. False when the log is not open.
bool WriteLogLine(const QString& message);

// printf-style log line: WriteLog(L"Delete File: %s", path).
template <typename F, typename... A> bool WriteLog(const F& format, const A&... args) {
    if (!IsLogOpen())
        return false;
    return WriteLogLine(logfmt::Format(format, args...));
}

// Writes the description of this machine: OS, processor, display and memory sections.
void LogSystemInfo();

// The display section's figures. The core knows no screens: the program with a window
// supplies them before start-up; without it the section shows no monitors.
struct DisplayInfo {
    int monitors = 0;
    int width = 0, height = 0;               // the primary screen
    int virtualWidth = 0, virtualHeight = 0; // all screens together
    int depth = 0;                           // bits per pixel
};
void SetDisplayInfo(const DisplayInfo& info);

// The log file's path while the log is open; empty otherwise.
bool GetLogFilePath(QString& path);
QString GetLogFilePath();
// The same as a file-system path (UTF-8 on this system), cut to `capacity` and terminated.
// Lock-free and async-signal-safe, for the crash handler.
bool GetLogFilePath(char* buffer, std::size_t capacity);

// The system's text for an errno value, without a trailing line break;
// "Unknown error: %08x (%d)" when the system has none.
QString GetSystemErrorText(int errorCode);

// The elapsed-time stamp "HH:MM:SS.mmm'uuu" for `ticks` of a counter running at
// `frequency` ticks per second (all zero when the frequency is 0).
QString FormatElapsedStamp(std::int64_t ticks, std::int64_t frequency);

// The folder of the per-user data: "<XDG data home>/TrovikDVDCreatorPro/", created when missing.
QString GetAppDataFolder();
// The log file of this user: GetAppDataFolder() + "TrovikDVDCreatorPro_log.txt".
QString DefaultLogFilePath();
