/*
 * Runs the window model's clone job from the command line. Source and target entries are built
 * from the arguments, and an unusable recorder is refused before anything starts. The clone then
 * begins from the event loop, which runs until jobEnded while the status and percentage print as
 * they change. A 100 ms timer turns stop signals caught by CatchCliInterrupts into the Stop
 * button, or into quitting when the job has not begun. The exit status comes from a signal that
 * counts, or else from the model's last job ending.
 */
#include "cli/CloneCommand.h"

#include "dvdtools/DvdSourceLists.h"
#include "platform/OpticalDevices.h"
#include "shell/Log.h"
#include "cli/CommandLine.h"
#include "ui/MainWindowModel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void Print(std::FILE* f, const QString& text) { CliPrint(f, text); }

// The status line with its percentage: one line per change, rewritten in place on a terminal.
class StatusPrinter {
public:
    // Whether stdout is a terminal decides between rewriting one line in place and printing one
    // line per change.
    StatusPrinter() : m_terminal(isatty(fileno(stdout))) {}
    // Ends the rewritten line with a newline so later output starts on a fresh line.
    ~StatusPrinter() {
        if (m_terminal && !m_shown.isEmpty())
            Print(stdout, QStringLiteral("\n"));
    }
    void Status(const QString& text) {
        // Blank text and "Ready" clear the status, and Percent prints nothing until another status
        // comes.
        m_status = text.trimmed().isEmpty() || text == QLatin1String("Ready") ? QString() : text;
    }
    void Percent(int percent) {
        // For example status "Copying" at 42 gives "Copying 42%"; the same line twice is printed
        // once.
        const QString line = m_status.isEmpty() ? QString() : m_status + QStringLiteral(" %1%").arg(percent);
        if (line == m_shown || line.isEmpty())
            return;
        m_shown = line;
        // "\r\033[K" returns to the start of the line and clears it before the new text.
        Print(stdout, m_terminal ? QStringLiteral("\r\033[K") + line : line + QLatin1Char('\n'));
    }

private:
    bool m_terminal;
    QString m_status;
    QString m_shown;
};

} // namespace

int RunCloneCommand(CTrovikVideoConverter1Dlg& model, const QString& sourcePath, const QString& target) {
    WriteLog(L"Command line: clone %s to %s", sourcePath, target);
    dvdtools::DriveEntry source;
    // An existing path outside /dev is made absolute; a /dev path, or a name that does not exist,
    // is kept as given.
    source.drive = QFileInfo::exists(sourcePath) && !sourcePath.startsWith(QLatin1String("/dev/"))
                       ? QFileInfo(sourcePath).absoluteFilePath()
                       : sourcePath;
    // The kind is chosen by the /dev prefix first, then a directory is a Folder, and anything else
    // is an Image.
    source.kind = source.drive.startsWith(QLatin1String("/dev/")) ? dvdtools::EntryKind::Drive
                  : QFileInfo(source.drive).isDir()             ? dvdtools::EntryKind::Folder
                                                                : dvdtools::EntryKind::Image;
    dvdtools::DriveEntry recorder;
    if (target == QLatin1String("image")) {
        recorder.kind = dvdtools::EntryKind::ImageTarget;
    } else if (const QString refusal = RecorderRefusal(target); refusal.isEmpty()) {
        recorder.drive = target;
    } else {
        Print(stderr, QStringLiteral("trovik-cli: %1\n").arg(refusal));
        return kExitUsage;
    }

    model.OnRadioCloneTab();
    StatusPrinter printer;
    QObject::connect(&model, &CTrovikVideoConverter1Dlg::statusChanged, [&](const QString& text) { printer.Status(text); });
    QObject::connect(&model, &CTrovikVideoConverter1Dlg::progressChanged, [&](int percent) { printer.Percent(percent); });
    bool ended = false;
    QObject::connect(&model, &CTrovikVideoConverter1Dlg::jobEnded, [&] { ended = true; });
    // The quit is queued, so it runs from the event loop after the handlers of jobEnded, and
    // `ended` is already set when exec returns.
    QObject::connect(&model, &CTrovikVideoConverter1Dlg::jobEnded, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    CatchCliInterrupts(true);
    QTimer interruptPoll;
    QObject::connect(&interruptPoll, &QTimer::timeout, [&] {
        if (!TakeCliInterrupt())
            return;
        if (model.IsJobRunning())
            model.OnButtonStop();
        else if (!ended)
            QCoreApplication::quit(); // before the clone began: it never begins
    });
    interruptPoll.start(100);
    // The clone starts only once exec runs; a signal that came before then quits without starting
    // it.
    QTimer::singleShot(0, &model, [&] {
        if (CliStopSignal() == 0)
            model.OnButtonClone(&source, &recorder);
        else
            QCoreApplication::quit();
    });
    QCoreApplication::exec();
    interruptPoll.stop();
    // The catcher stays until the program ends, as for the other commands: a signal after the
    // job finished is noted and weighed here, never a death while the settings are saved.
    if (const int signal = CliStopSignal(); signal != 0 && !(ended && model.LastJobEnd() == JobEnd::Done))
        return 128 + signal;

    // With no signal that counts, the model's own ending decides: Done is 0, Stopped is 130, and
    // any other ending is 1.
    switch (model.LastJobEnd()) {
    case JobEnd::Done: return kExitOk; // the job has named the image it wrote
    case JobEnd::Stopped: return kExitStopped;
    default: return kExitFailed;
    }
}
