#pragma once
// One run of an authoring tool (dvdauthor, spumux) through platform::ChildProcess: argument
// vector, no shell, its own process group, standard error (and standard output unless it goes
// to a file) read line by line.
//
// Thread contract: RunAuthoringTool blocks the calling thread until the child has ended and
// been reaped. The cancel token may be raised from any thread at any time; it ends the child's
// whole process group promptly (SIGTERM, then SIGKILL after a short grace), whether or not the
// child prints, and a token raised before the start runs nothing.
#include "platform/CancelToken.h"

#include <QString>
#include <QStringList>

#include <functional>

struct DvdToolRun {
    QStringList arguments;        // program first
    QStringList extraEnvironment; // "NAME=value" entries added to the inherited environment
    QString standardInput;        // file read as the child's standard input; empty: /dev/null
    QString standardOutput;       // file the child's standard output is written to (created
                                  // or truncated, never through a link); empty: joined with
                                  // standard error. Both are opened here, not by the child.
};

enum class DvdToolEnd {
    Exited,     // ended by itself; see exitCode
    Stopped,    // ended through the cancel token
    StartFailed // could not be started (see error)
};

struct DvdToolResult {
    DvdToolEnd end = DvdToolEnd::StartFailed;
    int exitCode = -1; // the child's exit code, -1 when it died on a signal
    QString error;     // why it could not be started
};

// Every line of output (CR and LF both end a line), without its end.
using AuthoringLineHandler = std::function<void(const QString& line)>;

DvdToolResult RunAuthoringTool(const DvdToolRun& run, const AuthoringLineHandler& onLine,
                               const platform::CancelToken& cancel);
