/*
 * Maps each disc tool to its program and package name, finds the program on PATH and runs it as a
 * child process. Its output goes through a line splitter, which hands each line to the caller and
 * keeps the last six for error reports. RunTool turns the child's ending into a ToolResult, and
 * two parsers read progress percentages out of single lines.
 */
#include "disc/DiscTools.h"

#include "shell/Log.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstring>
#include <string_view>

namespace disc {
namespace {

struct ToolName {
    const char* program;
    const char* package;
};

// vcd-info ships in the vcdimager package, so two tools share a package name.
ToolName Name(DiscTool tool) {
    switch (tool) {
    case DiscTool::Genisoimage: return {"genisoimage", "genisoimage"};
    case DiscTool::Vcdimager: return {"vcdimager", "vcdimager"};
    case DiscTool::VcdInfo: return {"vcd-info", "vcdimager"};
    case DiscTool::Cdrdao: return {"cdrdao", "cdrdao"};
    }
    return {"", ""};
}

// Splits a tool's output into lines and keeps the last few for error reports.
class LineSplitter {
public:
    explicit LineSplitter(const std::function<void(const QString&)>& onLine) : m_onLine(onLine) {}

    // Carriage returns end a line as well, so progress lines redrawn in place arrive one by one.
    // Bytes stay raw until the line is complete, so a multibyte character split across chunks
    // decodes whole.
    void Feed(std::string_view text) {
        for (char c : text) {
            if (c == '\r' || c == '\n')
                FlushLine();
            else
                m_line.push_back(c);
        }
    }
    void FlushLine() {
        // The empty line between CR and LF, and any run of consecutive line ends, is skipped.
        if (m_line.isEmpty())
            return;
        const QString line = QString::fromLocal8Bit(m_line);
        m_line.clear();
        m_last.append(line);
        // Keeps at most six lines.
        if (m_last.size() > 6)
            m_last.removeFirst();
        if (m_onLine)
            m_onLine(line);
    }
    QString LastLines() const { return m_last.join(QLatin1Char('\n')); }

private:
    // Holds a reference to the caller's callback, so the splitter must not outlive it; RunTool
    // uses it within one call.
    const std::function<void(const QString&)>& m_onLine;
    QByteArray m_line;
    QStringList m_last;
};

} // namespace

QString ToolPath(DiscTool tool) {
    return QStandardPaths::findExecutable(QString::fromLatin1(Name(tool).program));
}

QString MissingToolText(DiscTool tool) {
    const ToolName name = Name(tool);
    return QStringLiteral("%1 is not installed (Debian package %2).")
        .arg(QLatin1String(name.program), QLatin1String(name.package));
}

ToolResult RunTool(DiscTool tool, const QStringList& arguments, const std::function<void(const QString&)>& onLine,
                   const platform::CancelToken& cancel, const ToolStreams& streams) {
    ToolResult result;
    // A token raised before the start runs nothing, and started stays false.
    if (cancel.IsCancelled()) {
        result.cancelled = true;
        return result;
    }
    const QString path = ToolPath(tool);
    // A tool missing from PATH is logged and reported through lastLines, with started false.
    if (path.isEmpty()) {
        WriteLog(L"%s", MissingToolText(tool));
        result.lastLines = MissingToolText(tool);
        return result;
    }
    platform::ChildLaunch launch;
    launch.argv.push_back(QFile::encodeName(path).toStdString());
    for (const QString& a : arguments)
        launch.argv.push_back(QFile::encodeName(a).toStdString());
    launch.graceMs = kDiscToolGraceMs;
    launch.stdoutFd = streams.stdoutFd;
    launch.passFds = streams.passFds;
    LineSplitter lines(onLine);
    const platform::ChildResult run =
        platform::RunChild(launch, [&](std::string_view chunk) { lines.Feed(chunk); }, &cancel);
    // Flushes a last line that the tool did not end with a line break.
    lines.FlushLine();
    result.lastLines = lines.LastLines();
    switch (run.end) {
    case platform::ChildResult::End::FailedToStart:
        result.lastLines = QStringLiteral("%1 could not be started: %2")
                               .arg(path, QString::fromLocal8Bit(std::strerror(run.error)));
        WriteLog(L"%s", result.lastLines);
        break;
    case platform::ChildResult::End::Cancelled:
        result.started = true;
        result.cancelled = true;
        break;
    case platform::ChildResult::End::Exited:
        result.started = true;
        result.exitCode = run.exitCode;
        break;
    // Other endings count as started but keep exitCode at -1, so ok() is false.
    default:
        result.started = true;
        break;
    }
    return result;
}

double ParseGenisoimagePercent(const QString& line) {
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)% done"));
    const auto match = pattern.match(line);
    // " 45.12% done, estimate finish ..." gives 45.12.
    return match.hasMatch() ? match.captured(1).toDouble() : -1.0;
}

double ParseCdrdaoPercent(const QString& line) {
    static const QRegularExpression pattern(QStringLiteral("Wrote (\\d+) of (\\d+) MB"));
    const auto match = pattern.match(line);
    if (!match.hasMatch())
        return -1.0;
    const double total = match.captured(2).toDouble();
    // "Wrote 12 of 600 MB" gives 2. A total of 0 gives -1, and results above 100 are capped at
    // 100.
    return total > 0 ? std::min(100.0, 100.0 * match.captured(1).toDouble() / total) : -1.0;
}

} // namespace disc
