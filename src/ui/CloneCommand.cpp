/*
 * Runs the Clone job from the terminal. RunCloneCommand resolves the source path, checks the
 * target against this machine's recorders and creates the output folder for an image. It then
 * drives the job inside a Qt event loop until the job's finished signal stores the outcome and
 * quits the loop. TerminalJobHost gives the job the prompt and turns its status and percentage
 * into one stdout line. That line is rewritten in place when stdout is a terminal and printed as
 * separate lines otherwise. Ctrl-C is caught for the run and polled every 100 ms, and each one
 * cancels the job.
 */
#include "ui/CloneCommand.h"

#include "disc/BurnerLibrary.h"
#include "dvdtools/CloneJob.h"
#include "platform/OpticalDevices.h"
#include "shell/Log.h"
#include "ui/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// Converts to the locale's 8-bit encoding and flushes at once, so status lines and stderr messages
// appear in the order they are printed.
void Print(std::FILE* f, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fflush(f);
}

// The job's host on the terminal: one status line, rewritten in place on a terminal.
class TerminalJobHost : public IJobHost {
public:
    // Whether stdout is a terminal is decided once, at construction, and chooses between rewriting
    // one line in place and printing a line per change.
    explicit TerminalJobHost(IPrompt& prompt) : m_prompt(prompt), m_terminal(isatty(fileno(stdout))) {}
    // Ends the rewritten status line with a newline, so that what is printed next starts on a
    // fresh line.
    ~TerminalJobHost() override {
        if (m_terminal && !m_status.isEmpty())
            Print(stdout, QStringLiteral("\n"));
    }
    IPrompt& Prompt() override { return m_prompt; }
    // Status and percentage come in pairs (the status first); a status alone clears the line.
    void SetJobStatus(const QString& text) override {
        // A non-empty status is only stored and is drawn by the SetJobProgress that follows, so a
        // new status never shows with the old percentage.
        m_status = text;
        if (text.isEmpty())
            Show();
    }
    void SetJobProgress(double percent) override {
        // Truncated, not rounded: 99.7 shows as 99%.
        m_percent = int(percent);
        Show();
    }
    void ProcessEvents() override { QCoreApplication::processEvents(); }

private:
    void Show() {
        const QString line = m_status.isEmpty() ? QString() : m_status + QStringLiteral(" %1%").arg(m_percent);
        // Skips unchanged text: 42.1 and 42.8 both give the same "... 42%" line, so a busy job
        // does not repeat lines when stdout is not a terminal.
        if (line == m_shown)
            return;
        m_shown = line;
        if (m_terminal)
            Print(stdout, QStringLiteral("\r\033[K") + line);
        else if (!line.isEmpty())
            Print(stdout, line + QLatin1Char('\n'));
    }
    IPrompt& m_prompt;
    bool m_terminal;
    QString m_status;
    int m_percent = 0;
    QString m_shown;
};

// True only for a device string that OpticalDevices lists exactly as a drive.
bool IsRecorder(const QString& device) {
    for (const platform::OpticalDriveId& drive : platform::OpticalDevices().Drives())
        if (drive.device == device)
            return true;
    return false;
}

} // namespace

int RunCloneCommand(const QString& source, const QString& target, const QString& outputFolder, IPrompt& prompt) {
    WriteLog(L"Command line: clone %s to %s", source, target);
    dvdtools::CloneRequest request;
    // Existing files and folders become absolute paths; a /dev/ name or a path that does not exist
    // is passed on unchanged.
    request.source = QFileInfo::exists(source) && !source.startsWith(QLatin1String("/dev/"))
                         ? QFileInfo(source).absoluteFilePath()
                         : source;
    if (target == QLatin1String("image")) {
        request.target = disc::kImageFileDevice;
    } else if (IsRecorder(target)) {
        request.target = target;
    } else {
        Print(stderr, QStringLiteral("trovik-cli: %1 is not a disc recorder of this machine (see trovik-cli drives)\n")
                          .arg(target));
        return kExitUsage;
    }
    request.outputFolder = QFileInfo(outputFolder).absoluteFilePath();
    // Only an image target needs the output folder created here; for a recorder it is only passed
    // on in the request.
    if (request.target == disc::kImageFileDevice && !QDir().mkpath(request.outputFolder)) {
        Print(stderr, QStringLiteral("trovik-cli: cannot create the output folder %1\n").arg(request.outputFolder));
        return kExitFailed;
    }

    // Stays empty if the loop ends without the job's finished signal, and that case is reported as
    // a failure.
    std::optional<JobOutcome> outcome;
    {
        // The host and the job live in this block, so the host's destructor ends the status line
        // before the created files are listed.
        TerminalJobHost host(prompt);
        dvdtools::CloneJob job(host, request);
        QObject::connect(&job, &Job::finished, &job, [&](const JobOutcome& o) {
            outcome = o;
            QCoreApplication::quit();
        });
        CatchCliInterrupts(true);
        QTimer interruptPoll;
        QObject::connect(&interruptPoll, &QTimer::timeout, [&] {
            if (TakeCliInterrupt())
                job.Cancel();
        });
        interruptPoll.start(100);
        job.Start();
        // The loop is entered only when Start has not already delivered the outcome.
        if (!outcome)
            QCoreApplication::exec();
        interruptPoll.stop();
        CatchCliInterrupts(false);
    }
    if (!outcome)
        return kExitFailed;
    for (const QString& file : outcome->createdFiles)
        prompt.ShowSuccess(file);
    // Refused and any other end count as failure.
    switch (outcome->end) {
    case JobEnd::Done: return kExitOk;
    case JobEnd::Stopped: return kExitStopped;
    default: return kExitFailed;
    }
}
