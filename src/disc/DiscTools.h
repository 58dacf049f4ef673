#pragma once
// The outside programs that make and write disc images: genisoimage (DVD-Video ISO 9660 +
// UDF images), vcdimager (VCD/SVCD BIN/CUE), vcd-info (reading a BIN/CUE back) and cdrdao
// (writing a BIN/CUE to a CD). Each runs as a child process with an argument vector; its
// output is split into lines (at CR or LF) for a progress parser.
#include "platform/ChildProcess.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace disc {

enum class DiscTool { Genisoimage, Vcdimager, VcdInfo, Cdrdao };

// The program's path on PATH; empty when it is not installed.
QString ToolPath(DiscTool tool);
// "genisoimage is not installed (Debian package genisoimage)."
QString MissingToolText(DiscTool tool);

struct ToolResult {
    bool started = false;   // the program was found and ran
    bool cancelled = false; // stopped through the cancel token
    int exitCode = -1;      // its exit code; -1 when killed or not started
    QString lastLines;      // its last lines of output, for error reports
    bool ok() const { return started && !cancelled && exitCode == 0; }
};

// Files a tool writes through descriptors of ours rather than by a name it opens itself
// (see platform::ChildLaunch): `stdoutFd` takes its standard output, `passFds` are handed
// over under their own numbers ("/dev/fd/N").
struct ToolStreams {
    int stdoutFd = -1;
    std::vector<int> passFds;
};

// Runs `tool` with `arguments` until it ends, handing each output line to `onLine` (on the
// calling thread) through platform::ChildProcess. When `cancel` is raised the child's whole
// process group is asked to end (SIGTERM) and killed after a short grace, also when the
// child is silent; a token raised before the start runs nothing and returns cancelled.
ToolResult RunTool(DiscTool tool, const QStringList& arguments, const std::function<void(const QString&)>& onLine,
                   const platform::CancelToken& cancel, const ToolStreams& streams = {});

// The time a disc tool is given to end after SIGTERM before its group is killed.
constexpr int kDiscToolGraceMs = 300;

// Percentages in tool output: genisoimage's " 45.12% done, estimate finish ..." and cdrdao's
// "Wrote 12 of 600 MB (Buffers 100%  98%)."; -1 for any other line.
double ParseGenisoimagePercent(const QString& line);
double ParseCdrdaoPercent(const QString& line);

} // namespace disc
