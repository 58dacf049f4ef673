#pragma once
// The outside programs that make and write disc images: genisoimage (DVD-Video ISO 9660 +
// UDF images), vcdimager (VCD/SVCD BIN/CUE), vcd-info (reading a BIN/CUE back) and cdrdao
// (writing a BIN/CUE to a CD). Each runs as a child process with an argument vector; its
// output is split into lines (at CR or LF) for a progress parser.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace disc {

enum class DiscTool { Genisoimage, Vcdimager, VcdInfo, Cdrdao };

// The program's path on PATH; empty when it is not installed.
QString ToolPath(DiscTool tool);
// "genisoimage is not installed (Debian package genisoimage)."
QString MissingToolText(DiscTool tool);

struct ToolResult {
    bool started = false;   // the program was found and ran
    bool cancelled = false; // stopped through the cancel flag
    int exitCode = -1;      // its exit code; -1 when killed or not started
    QString lastLines;      // its last lines of output, for error reports
    bool ok() const { return started && !cancelled && exitCode == 0; }
};

// Runs `tool` with `arguments` until it ends, handing each output line to `onLine` (on the
// calling thread). `cancel` is watched while it runs: when set, the child's whole process
// group is killed within about 100 ms, also when the child is silent (blocked on a pipe).
ToolResult RunTool(DiscTool tool, const QStringList& arguments, const std::function<void(const QString&)>& onLine,
                   const std::atomic<bool>& cancel);

// Percentages in tool output: genisoimage's " 45.12% done, estimate finish ..." and cdrdao's
// "Wrote 12 of 600 MB (Buffers 100%  98%)."; -1 for any other line.
double ParseGenisoimagePercent(const QString& line);
double ParseCdrdaoPercent(const QString& line);

} // namespace disc
