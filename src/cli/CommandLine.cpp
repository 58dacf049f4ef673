#include "cli/CommandLine.h"

#include "disc/BurnerLibrary.h"
#include "disc/DvdJob.h"
#include "dvdtools/DvdInfoReport.h"
#include "engine/BackgroundTaskThread.h"
#include "formats/FormatTables.h"
#include "formats/QualitySlider.h"
#include "platform/OpticalDevices.h"
#include "shell/Log.h"
#include "shell/PendingOutput.h"
#include "cli/CliWording.h"
#include "cli/CloneCommand.h"
#include "cli/DrivesCommand.h"
#include "cli/CliProject.h"
#include "cli/DryRunCommand.h"
#include "cli/SubtitleOptions.h"
#include "cli/MenuPreviewCommand.h"
#include "ui/MainWindowModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <csignal>
#include <vector>
#include <unistd.h>

namespace {

std::atomic<int> g_interrupted{0}; // a stop signal not yet taken, 0 for none
std::atomic<int> g_stopSignal{0};  // the last stop signal since CatchCliInterrupts(true)
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnInterrupt(int signal) {
    g_interrupted = signal;
    g_stopSignal = signal;
}

std::atomic<std::FILE*> g_err{nullptr};  // RunCli's `err` while it runs
std::atomic<bool> g_saidOnErr{false};      // something was printed on it, or on stderr

void Print(std::FILE* f, const QString& text) { CliPrint(f, text); }

QString IconWord(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error: return QStringLiteral("error");
    case MessageIcon::Warning: return QStringLiteral("warning");
    default: return {};
    }
}

int RunDvdInfo(const QString& source) {
    QString error;
    const auto report = dvdtools::DvdInfoReport(source, error);
    if (!report) {
        Print(stderr, QStringLiteral("trovik-cli: %1\n").arg(error));
        return kExitFailed;
    }
    Print(stdout, *report);
    return kExitOk;
}

} // namespace

void CatchCliInterrupts(bool on) {
    static struct sigaction previous[std::size(kStopSignals)] {};
    if (on) {
        g_interrupted = 0;
        g_stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
            sigaction(kStopSignals[i], &action, &previous[i]);
    } else {
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
            sigaction(kStopSignals[i], &previous[i], nullptr);
    }
}

bool TakeCliInterrupt() { return g_interrupted.exchange(0) != 0; }

int CliStopSignal() { return g_stopSignal.load(); }

void TerminalPrompt::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
    const QString word = IconWord(icon);
    QString head = caption.isEmpty() ? DefaultCaptionText() : caption;
    if (!word.isEmpty())
        head += QStringLiteral(" (") + word + QLatin1Char(')');
    Print(m_err, head + QStringLiteral(": ") + CliWording(text) + QLatin1Char('\n'));
}

PromptAnswer TerminalPrompt::Ask(const QString& text, const QString& caption, MessageIcon icon,
                                 PromptButtons buttons, PromptAnswer preferred) {
    return AskWithExtra(text, caption, icon, buttons, QString(), preferred);
}

PromptAnswer TerminalPrompt::AskWithExtra(const QString& text, const QString& caption, MessageIcon icon,
                                          PromptButtons buttons, const QString& extraLabel, PromptAnswer preferred) {
    static const char* const names[] = {"OK", "Cancel", "Yes", "No"};
    const auto nameOf = [&](PromptAnswer a) {
        return a == PromptAnswer::Extra ? extraLabel : QString::fromLatin1(names[int(a)]);
    };
    std::vector<PromptAnswer> choices;
    switch (buttons) {
    case PromptButtons::Ok: choices = {PromptAnswer::Ok}; break;
    case PromptButtons::OkCancel: choices = {PromptAnswer::Ok, PromptAnswer::Cancel}; break;
    case PromptButtons::YesNo: choices = {PromptAnswer::Yes, PromptAnswer::No}; break;
    }
    if (!extraLabel.isEmpty())
        choices.push_back(PromptAnswer::Extra);

    // The same question again and again (a disc that never comes) is not answered Yes for ever.
    m_repeats = text == m_lastQuestion ? m_repeats + 1 : 0;
    m_lastQuestion = text;
    PromptAnswer answer = preferred;
    if (m_yes) {
        answer = buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
        if (m_repeats >= 2 && buttons != PromptButtons::Ok)
            answer = buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    } else if (m_in) {
        QString menu;
        for (size_t i = 0; i < choices.size(); ++i)
            menu += QStringLiteral("%1[%2] %3").arg(i ? QStringLiteral("  ") : QString()).arg(i + 1).arg(nameOf(choices[i]));
        ShowMessage(text, caption, icon);
        for (;;) {
            Print(m_err, menu + QStringLiteral("? "));
            char line[64];
            if (!std::fgets(line, sizeof line, m_in)) {
                Print(m_err, QStringLiteral("\n"));
                break; // end of input: the default
            }
            bool ok = false;
            const int pick = QString::fromLocal8Bit(line).trimmed().toInt(&ok);
            if (ok && pick >= 1 && pick <= int(choices.size())) {
                answer = choices[size_t(pick - 1)];
                break;
            }
        }
        return answer;
    }
    ShowMessage(text + QStringLiteral(" [answered: %1]").arg(nameOf(answer)), caption, icon);
    return answer;
}

void TerminalPrompt::ShowSuccess(const QString& path) {
    Print(m_out, QLatin1Char('"') + path + QStringLiteral("\" created successfully.\n"));
}

bool TerminalPrompt::WaitUntil(const QString& text, const std::function<bool()>& ready) {
    // Asked once before anything is printed: a disc or file that is ready needs no wait.
    if (ready())
        return true;
    Print(m_err, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QStringLiteral(" (Ctrl-C cancels)\n"));
    while (!ready()) {
        for (int i = 0; i < 20; ++i) {
            if (TakeCliInterrupt())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return true;
}

QString TerminalPrompt::DefaultCaptionText() { return MessageCaption::Application(); }

void CliPrint(std::FILE* f, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fflush(f);
    if (!bytes.isEmpty() && (f == stderr || f == g_err.load()))
        g_saidOnErr = true;
}

namespace {
int RunCliCommand(const CliOptions& options, std::FILE* out, std::FILE* err, QString* lastStatus);
} // namespace

int RunCli(const CliOptions& options, std::FILE* out, std::FILE* err) {
    g_err = err;
    g_saidOnErr = false;
    QString lastStatus;
    const int status = RunCliCommand(options, out, err, &lastStatus);
    if (status != kExitOk && !g_saidOnErr) {
        // Every failure says why where failures are looked for, not only in the log.
        QString reason = lastStatus.trimmed();
        if (reason.isEmpty() || reason == QLatin1String("Ready"))
            reason = status > 128 ? QStringLiteral("stopped by signal %1").arg(status - 128)
                                  : QStringLiteral("the %1 command failed").arg(options.command);
        const QString log = GetLogFilePath();
        Print(err, QStringLiteral("trovik-cli: %1%2\n")
                       .arg(reason, log.isEmpty() ? QString() : QStringLiteral(" (details in %1)").arg(log)));
    }
    g_err = nullptr;
    return status;
}

namespace {
int RunCliCommand(const CliOptions& options, std::FILE* out, std::FILE* err, QString* statusOut) {
    if (options.help) {
        Print(out, CliUsage());
        return kExitOk;
    }
    WriteLog(L"Command line: %s", options.command);
    if (options.command == QLatin1String("dvd-info"))
        return RunDvdInfo(options.files.value(0));
    // A dry run plans the run without the window's model: nothing is made, nothing written.
    if (options.dryRun)
        return RunDryRun(options, out, err);
    // A person at a terminal answers the questions; without one they take their default.
    TerminalPrompt prompt(options.yes, out, err, ::isatty(::fileno(stdin)) ? stdin : nullptr);
    CTrovikVideoConverter1Dlg model(prompt);
    // The last status that is not a percentage: the reason of a failure nothing else told.
    QObject::connect(&model, &CTrovikVideoConverter1Dlg::statusChanged, [statusOut](const QString& status) {
        if (!status.trimmed().isEmpty() && status != QLatin1String("Ready") &&
            !status.contains(QLatin1String("Completed")))
            *statusOut = status;
    });
    model.SetDefaultSettings();
    model.LoadSettings();
    if (options.command == QLatin1String("drives"))
        return RunDrivesCommand(model.OutputFolder());
    if (options.command == QLatin1String("menu-preview")) {
        const OutputFormat* dvdFormat = model.Formats().Get(kFormatDVD);
        return RunMenuPreview(options, options.pal.value_or(dvdFormat && dvdFormat->GetVideoCodecSel() != 0), out, err);
    }
    if (!model.OnInitDialog())
        return kExitFailed; // the reason has been printed

    // The options apply to this run only: the stored choices are put back before saving.
    const int storedFormat = model.OutputFormatIndex();
    const int storedSlider = model.QualitySliderPos();
    const QString storedFolder = model.OutputFolder();
    if (options.format)
        model.SetOutputFormat(*options.format);
    if (options.quality)
        model.SetQualitySliderPos(SliderPosFromQualityStep(*options.quality));
    OutputFormat* dvd = model.Formats().Get(kFormatDVD);
    const int storedChapters = dvd ? dvd->GetChapterMinutes() : 0;
    if (options.chapters && dvd)
        dvd->SetChapterMinutes(*options.chapters);
    const int storedDiscSize = dvd ? dvd->GetDiscSize() : 0;
    const int storedEncoding = dvd ? dvd->GetEncodingMode() : 0;
    if (options.discSize && dvd)
        dvd->SetDiscSize(*options.discSize);
    if (options.encoding && dvd)
        dvd->SetEncodingMode(*options.encoding);
    if (options.outputFolder) {
        const QString folder = QFileInfo(*options.outputFolder).absoluteFilePath();
        if (!options.dryRun && !QDir().mkpath(folder)) {
            Print(err, QStringLiteral("trovik-cli: cannot create the output folder %1\n").arg(folder));
            return kExitFailed;
        }
        model.OnOutputFolder(folder);
    }
    if (options.command == QLatin1String("clone")) {
        const int status = RunCloneCommand(model, options.files.value(0), options.target.value_or(QStringLiteral("image")));
        model.OnOutputFolder(storedFolder);
        model.SaveSettings();
        return status;
    }
    const bool extract = options.command == QLatin1String("extract");
    int refused = 0;
    if (extract) {
        const QString source = QFileInfo(options.files.value(0)).absoluteFilePath();
        const int titleSet = options.title.value_or(0);
        model.SetExtractSourceProvider([source, titleSet] { return dvdtools::ExtractSourceChoice{source, {}, {}, titleSet}; });
    } else {
        // The run's disc project: the window's list and choices are set from it, and the
        // Convert command plans it as a dry run does.
        std::optional<CliProject> made = ProjectFromOptions(options, model.Settings(), prompt, err);
        if (!made)
            return kExitFailed;
        refused = made->refused;
        ApplySubtitleOptions(made->project, options);
        model.SetProject(made->project);
        model.SetMenuChoices(MenuChoicesForRun(options, made->project));
    }
    model.InstallDiscJobs();
    if (options.device) {
        // A recorder that is not there is said before a long conversion, not after it.
        if (const QString refusal = RecorderRefusal(*options.device); !refusal.isEmpty()) {
            Print(stderr, QStringLiteral("trovik-cli: %1\n").arg(refusal));
            return kExitUsage;
        }
        const int format = model.OutputFormatIndex();
        if (platform::IsFileRecorder(*options.device) && (format == kFormatVCD || format == kFormatSVCD)) {
            Print(stderr, QStringLiteral("trovik-cli: a file takes the place of a DVD only; VCD and SVCD go to a CD "
                                         "recorder or to --device image\n"));
            return kExitUsage;
        }
        if (*options.device == disc::kImageFileDevice && format == kFormatDVD) {
            // The image's own name is tried as well (a long input name makes a name too long).
            const QString image = QDir(model.OutputFolder())
                                      .filePath(DvdImageBaseName(model.Files().Paths()) + QStringLiteral(".iso"));
            if (const PendingOutput probe(image); !probe.IsValid()) {
                Print(stderr, QStringLiteral("trovik-cli: the disc image %1 cannot be written: %2\n")
                                  .arg(image, probe.Error()));
                return kExitFailed;
            }
        }
        model.SetDiscDevice(*options.device);
    }

    const bool terminal = isatty(fileno(out));
    QString lastStatus;
    QString detail; // "File 2 of 3, about 4 min left"
    QObject::connect(&model, &CTrovikVideoConverter1Dlg::progressDetailChanged,
                     [&](const QString& text) { detail = text; });
    QObject::connect(&model, &CTrovikVideoConverter1Dlg::statusChanged, [&](const QString& status) {
        const QString text = detail.isEmpty() || !status.contains(QLatin1String("Completed:"))
                                 ? status
                                 : status + QStringLiteral(" (") + detail + QLatin1Char(')');
        if (text == lastStatus)
            return;
        lastStatus = text;
        Print(out, terminal ? QStringLiteral("\r\033[K") + text : text + QLatin1Char('\n'));
    });

    // Ctrl-C, SIGTERM and SIGHUP all stop the run the same way (the job is stopped, its
    // unfinished files removed, the settings saved); the exit status tells them apart.
    bool stopping = false;
    CatchCliInterrupts(true);
    QTimer interruptPoll;
    QObject::connect(&interruptPoll, &QTimer::timeout, [&] {
        if (!TakeCliInterrupt() || stopping)
            return;
        stopping = true;
        if (model.IsBusy())
            model.OnButtonStop();
        else
            QCoreApplication::quit();
    });
    interruptPoll.start(100);

    bool ended = false;
    QObject::connect(&model, &CTrovikVideoConverter1Dlg::jobEnded, [&] { ended = true; });
    QObject::connect(&model, &CTrovikVideoConverter1Dlg::jobEnded, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(0, &model, [&] {
        if (extract)
            model.OnButtonExtract();
        else
            model.OnButtonConvert();
    });
    QCoreApplication::exec();
    interruptPoll.stop();
    WaitForBackgroundTasks(30000);
    // The catcher stays until the program ends: a signal from now on is noted (the exit
    // status below weighs it), never a death in the middle of saving the settings.
    if (terminal && !lastStatus.isEmpty())
        Print(out, QStringLiteral("\n"));

    model.SetOutputFormat(storedFormat);
    model.SetQualitySliderPos(storedSlider);
    model.OnOutputFolder(storedFolder);
    if (dvd) {
        dvd->SetChapterMinutes(storedChapters);
        dvd->SetDiscSize(storedDiscSize);
        dvd->SetEncodingMode(storedEncoding);
    }
    model.SaveSettings();

    // A signal that came after the job had finished what it was asked changes nothing: the
    // files are there and were reported.
    if (const int signal = CliStopSignal(); signal != 0 && !(ended && model.LastJobEnd() == JobEnd::Done))
        return 128 + signal;
    // The job's own ending decides: a conversion that made nothing ends Failed, while a disc
    // written in a recorder ends Done without a file to show for it.
    if (refused > 0 || model.RefusedCount() > 0 || model.LastJobEnd() != JobEnd::Done)
        return kExitFailed;
    return kExitOk;
}
} // namespace
