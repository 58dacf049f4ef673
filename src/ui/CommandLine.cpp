#include "ui/CommandLine.h"

#include "dvdtools/DvdInfoReport.h"
#include "engine/BackgroundTaskThread.h"
#include "formats/QualitySlider.h"
#include "shell/Log.h"
#include "ui/CloneCommand.h"
#include "ui/DrivesCommand.h"
#include "ui/MainWindowModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <csignal>
#include <unistd.h>

namespace {

const QStringList kFormatNames = {QStringLiteral("avi"), QStringLiteral("mpeg"), QStringLiteral("wmv"),
                                  QStringLiteral("rm"),  QStringLiteral("dvd"),  QStringLiteral("vcd"),
                                  QStringLiteral("svcd")};

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int) { g_interrupted = true; }

void Print(std::FILE* f, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fflush(f);
}

QString IconWord(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error: return QStringLiteral("error");
    case MessageIcon::Warning: return QStringLiteral("warning");
    default: return {};
    }
}

bool ParseInt(const QString& text, int low, int high, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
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
    static struct sigaction previous {};
    if (on) {
        g_interrupted = false;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous);
    } else {
        sigaction(SIGINT, &previous, nullptr);
    }
}

bool TakeCliInterrupt() { return g_interrupted.exchange(false); }

QString CliUsage() {
    return QStringLiteral(
        "Usage: trovik-cli convert [--format avi|mpeg|wmv|rm|dvd|vcd|svcd] [--quality 0-9]\n"
        "                          [--output-folder DIR] [--select N] [--yes] FILE...\n"
        "       trovik-cli dvd-info SOURCE\n"
        "       trovik-cli drives\n"
        "       trovik-cli clone SOURCE [--target image|/dev/srN] [--output-folder DIR]\n"
        "\n"
        "Converts the video files with the settings of Trovik DVD Creator Pro.\n"
        "drives lists the disc recorders and the disc image target with their discs.\n"
        "  --format FORMAT       output format for this run (default: the one last chosen)\n"
        "  --quality STEP        quality step 0 (smallest files) to 9 (best) for this run\n"
        "  --output-folder DIR   folder for the converted files for this run\n"
        "  --select N            the file (counted from 1) used for VCD and SVCD\n"
        "  --yes                 answer questions with Yes/OK instead of their default\n"
        "\n"
        "dvd-info prints the label, title sets, program chains and playing times of a DVD-Video\n"
        "drive (/dev/srN), folder (holding VIDEO_TS) or ISO image.\n"
        "\n"
        "clone copies a DVD-Video drive, folder or ISO image to a blank DVD in the recorder\n"
        "given with --target, waiting for a disc that takes it, or with --target image (the\n"
        "default) to LABEL.iso in the output folder, named after the source's label.\n"
        "\n"
        "Exit status: 0 every file converted, 1 a file failed or was refused, 2 usage error,\n"
        "130 stopped with Ctrl-C.\n");
}

std::optional<CliOptions> ParseCliArguments(const QStringList& args, QString& error) {
    CliOptions o;
    if (args.isEmpty()) {
        error = QStringLiteral("no command given");
        return std::nullopt;
    }
    int i = 0;
    if (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        o.help = true;
        return o;
    }
    o.command = args[i++];
    if (o.command == QLatin1String("dvd-info")) {
        if (args.size() != 2) {
            error = QStringLiteral("dvd-info takes one source: a drive, a folder or an image");
            return std::nullopt;
        }
        o.files << args[1];
        return o;
    }
    if (o.command == QLatin1String("drives") && args.size() == 1)
        return o;
    const bool clone = o.command == QLatin1String("clone");
    if (o.command != QLatin1String("convert") && !clone) {
        error = QStringLiteral("unknown command: %1").arg(o.command);
        return std::nullopt;
    }
    bool filesOnly = false;
    for (; i < args.size(); ++i) {
        const QString& a = args[i];
        if (filesOnly || !a.startsWith(QLatin1String("--"))) {
            o.files << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            filesOnly = true;
            continue;
        }
        if (a == QLatin1String("--yes")) {
            o.yes = true;
            continue;
        }
        if (a == QLatin1String("--help")) {
            o.help = true;
            continue;
        }
        QString name = a;
        QString value;
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        if (eq > 0) {
            name = a.left(eq);
            value = a.mid(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            error = QStringLiteral("%1 needs a value").arg(a);
            return std::nullopt;
        }
        int number = 0;
        if (name == QLatin1String("--format")) {
            const qsizetype index = kFormatNames.indexOf(value.toLower());
            if (index < 0) {
                error = QStringLiteral("unknown format: %1").arg(value);
                return std::nullopt;
            }
            o.format = int(index);
        } else if (name == QLatin1String("--quality")) {
            if (!ParseInt(value, 0, 9, number)) {
                error = QStringLiteral("--quality takes a step from 0 to 9");
                return std::nullopt;
            }
            o.quality = number;
        } else if (name == QLatin1String("--output-folder")) {
            if (value.isEmpty()) {
                error = QStringLiteral("--output-folder needs a folder");
                return std::nullopt;
            }
            o.outputFolder = value;
        } else if (name == QLatin1String("--select")) {
            if (!ParseInt(value, 1, 1000000, number)) {
                error = QStringLiteral("--select takes a file number from 1");
                return std::nullopt;
            }
            o.select = number;
        } else if (clone && name == QLatin1String("--target")) {
            if (value != QLatin1String("image") && !value.startsWith(QLatin1String("/dev/"))) {
                error = QStringLiteral("--target takes image or a recorder such as /dev/sr0");
                return std::nullopt;
            }
            o.target = value;
        } else {
            error = QStringLiteral("unknown option: %1").arg(name);
            return std::nullopt;
        }
    }
    if (!o.help && o.files.isEmpty()) {
        error = clone ? QStringLiteral("clone takes one source: a drive, a folder or an image")
                      : QStringLiteral("no input files given");
        return std::nullopt;
    }
    if (clone && (o.files.size() != 1 || o.format || o.quality || o.select)) {
        error = QStringLiteral("clone takes one source and the options --target and --output-folder");
        return std::nullopt;
    }
    if (!clone && o.target) {
        error = QStringLiteral("--target belongs to clone");
        return std::nullopt;
    }
    return o;
}

void TerminalPrompt::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
    const QString word = IconWord(icon);
    QString head = caption.isEmpty() ? DefaultCaptionText() : caption;
    if (!word.isEmpty())
        head += QStringLiteral(" (") + word + QLatin1Char(')');
    Print(m_err, head + QStringLiteral(": ") + text + QLatin1Char('\n'));
}

PromptAnswer TerminalPrompt::Ask(const QString& text, const QString& caption, MessageIcon icon,
                                 PromptButtons buttons, PromptAnswer preferred) {
    PromptAnswer answer = preferred;
    if (m_yes)
        answer = buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    static const char* const names[] = {"OK", "Cancel", "Yes", "No"};
    ShowMessage(text + QStringLiteral(" [answered: %1]").arg(QLatin1String(names[int(answer)])), caption, icon);
    return answer;
}

void TerminalPrompt::ShowSuccess(const QString& path) {
    Print(m_out, QLatin1Char('"') + path + QStringLiteral("\" created successfully.\n"));
}

bool TerminalPrompt::WaitUntil(const QString& text, const std::function<bool()>& ready) {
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

int RunCli(const CliOptions& options, std::FILE* out, std::FILE* err) {
    if (options.help) {
        Print(out, CliUsage());
        return kExitOk;
    }
    WriteLog(L"Command line: %s", options.command);
    if (options.command == QLatin1String("dvd-info"))
        return RunDvdInfo(options.files.value(0));
    TerminalPrompt prompt(options.yes, out, err);
    CTrovikVideoConverter1Dlg model(prompt);
    model.SetDefaultSettings();
    model.LoadSettings();
    if (options.command == QLatin1String("drives"))
        return RunDrivesCommand(model.OutputFolder());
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
    if (options.outputFolder) {
        const QString folder = QFileInfo(*options.outputFolder).absoluteFilePath();
        if (!QDir().mkpath(folder)) {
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
    int refused = 0;
    for (const QString& f : options.files)
        refused += model.AddFile(QFileInfo(f).absoluteFilePath()) ? 0 : 1;
    if (options.select)
        model.OnSelchangeFileslist(*options.select - 1);

    const bool terminal = isatty(fileno(out));
    QString lastStatus;
    QObject::connect(&model, &CTrovikVideoConverter1Dlg::statusChanged, [&](const QString& text) {
        if (text == lastStatus)
            return;
        lastStatus = text;
        Print(out, terminal ? QStringLiteral("\r\033[K") + text : text + QLatin1Char('\n'));
    });

    bool stopped = false;
    g_interrupted = false;
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous);
    QTimer interruptPoll;
    QObject::connect(&interruptPoll, &QTimer::timeout, [&] {
        if (g_interrupted.exchange(false) && model.IsBusy() && !stopped) {
            stopped = true;
            model.OnButtonStop();
        }
    });
    interruptPoll.start(100);

    QObject::connect(&model, &CTrovikVideoConverter1Dlg::jobEnded, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(0, &model, [&] { model.OnButtonConvert(); });
    QCoreApplication::exec();
    interruptPoll.stop();
    WaitForBackgroundTasks(30000);
    sigaction(SIGINT, &previous, nullptr);
    if (terminal && !lastStatus.isEmpty())
        Print(out, QStringLiteral("\n"));

    model.SetOutputFormat(storedFormat);
    model.SetQualitySliderPos(storedSlider);
    model.OnOutputFolder(storedFolder);
    model.SaveSettings();

    if (stopped)
        return kExitStopped;
    if (refused > 0 || model.RefusedCount() > 0 || model.LastJobEnd() != JobEnd::Done ||
        model.CreatedFiles().isEmpty())
        return kExitFailed;
    return kExitOk;
}
