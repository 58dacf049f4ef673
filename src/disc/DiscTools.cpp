#include "disc/DiscTools.h"

#include "engine/Redirector.h"
#include "shell/Log.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace disc {
namespace {

struct ToolName {
    const char* program;
    const char* package;
};

ToolName Name(DiscTool tool) {
    switch (tool) {
    case DiscTool::Genisoimage: return {"genisoimage", "genisoimage"};
    case DiscTool::Vcdimager: return {"vcdimager", "vcdimager"};
    case DiscTool::VcdInfo: return {"vcd-info", "vcdimager"};
    case DiscTool::Cdrdao: return {"cdrdao", "cdrdao"};
    }
    return {"", ""};
}

struct ToolCancelled {};

class ToolProcess : public CRedirector {
public:
    ToolProcess(const std::function<void(const QString&)>& onLine, const std::atomic<bool>& cancel)
        : m_onLine(onLine), m_cancel(cancel) {}

    void WriteStdOut(std::string_view text) override {
        if (m_cancel)
            throw ToolCancelled{};
        for (char c : text) {
            if (c == '\r' || c == '\n')
                FlushLine();
            else
                m_line.push_back(c);
        }
    }
    void FlushLine() {
        if (m_line.isEmpty())
            return;
        const QString line = QString::fromLocal8Bit(m_line);
        m_line.clear();
        if (line.startsWith(QLatin1String("<TEST INFO>")))
            return;
        m_last.append(line);
        if (m_last.size() > 6)
            m_last.removeFirst();
        if (m_onLine)
            m_onLine(line);
    }
    bool ExitCode(int& code) { return GetChildExitCode(code); }
    QString LastLines() const { return m_last.join(QLatin1Char('\n')); }

private:
    const std::function<void(const QString&)>& m_onLine;
    const std::atomic<bool>& m_cancel;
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
                   const std::atomic<bool>& cancel) {
    ToolResult result;
    const QString path = ToolPath(tool);
    if (path.isEmpty()) {
        WriteLog(L"%s", MissingToolText(tool));
        result.lastLines = MissingToolText(tool);
        return result;
    }
    ToolProcess process(onLine, cancel);
    // A silent child (one blocked writing into a pipe nobody reads) is killed by this watcher.
    std::mutex lock;
    std::condition_variable wake;
    bool running = true;
    std::thread watcher([&] {
        std::unique_lock<std::mutex> guard(lock);
        while (running) {
            wake.wait_for(guard, std::chrono::milliseconds(100));
            if (running && cancel) {
                const pid_t pid = process.ChildProcessId();
                if (pid > 0)
                    ::kill(-pid, SIGKILL);
            }
        }
    });
    QStringList argv{path};
    argv << arguments;
    bool opened = false;
    try {
        opened = process.Open(argv.join(QLatin1Char(' ')), argv);
        process.FlushLine();
    } catch (const ToolCancelled&) {
        result.cancelled = true;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        running = false;
    }
    wake.notify_all();
    watcher.join();
    result.started = opened || result.cancelled;
    if (cancel)
        result.cancelled = true;
    int code = -1;
    if (opened && process.ExitCode(code))
        result.exitCode = code;
    process.Close();
    result.lastLines = process.LastLines();
    return result;
}

double ParseGenisoimagePercent(const QString& line) {
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)% done"));
    const auto match = pattern.match(line);
    return match.hasMatch() ? match.captured(1).toDouble() : -1.0;
}

double ParseCdrdaoPercent(const QString& line) {
    static const QRegularExpression pattern(QStringLiteral("Wrote (\\d+) of (\\d+) MB"));
    const auto match = pattern.match(line);
    if (!match.hasMatch())
        return -1.0;
    const double total = match.captured(2).toDouble();
    return total > 0 ? std::min(100.0, 100.0 * match.captured(1).toDouble() / total) : -1.0;
}

} // namespace disc
