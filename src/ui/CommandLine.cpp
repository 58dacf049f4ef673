/*
 * Implements the command-line front end. ParseCliArguments turns the arguments into CliOptions,
 * and RunCli runs them against the window model, with TerminalPrompt handling messages and
 * questions on stdout, stderr and stdin. Help and dvd-info need no model, and drives needs only
 * the loaded settings. Clone, convert and extract first initialise the model, apply this run's
 * options, and put the stored choices back before the settings are saved. Signal handlers only
 * store the signal number in g_interrupted; a 100 ms timer or a wait loop reads and clears it and
 * does the stopping.
 */
#include "ui/CommandLine.h"

#include "disc/BurnerLibrary.h"
#include "dvdtools/DvdInfoReport.h"
#include "engine/BackgroundTaskThread.h"
#include "formats/FormatTables.h"
#include "formats/QualitySlider.h"
#include "shell/Log.h"
#include "ui/CloneCommand.h"
#include "ui/DrivesCommand.h"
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

// The position is the format index stored in CliOptions::format and passed to SetOutputFormat: avi
// is 0 and svcd is 6. Extract accepts 0 to 3, and CliNeedsGui compares the index with kFormatDVD.
const QStringList kFormatNames = {QStringLiteral("avi"), QStringLiteral("mpeg"), QStringLiteral("wmv"),
                                  QStringLiteral("rm"),  QStringLiteral("dvd"),  QStringLiteral("vcd"),
                                  QStringLiteral("svcd")};

// Written only by OnInterrupt; TakeCliInterrupt and RunCli's stop poll read it and reset it to 0.
std::atomic<int> g_interrupted{0}; // the stop signal received, 0 for none

// Only stores the signal number; printing, cancelling and quitting happen later, outside the
// handler.
extern "C" void OnInterrupt(int signal) {
    g_interrupted = signal;
}

void Print(std::FILE* f, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fflush(f);
}

// Only errors and warnings add a word to the message head; any other icon prints the caption
// alone.
QString IconWord(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error: return QStringLiteral("error");
    case MessageIcon::Warning: return QStringLiteral("warning");
    default: return {};
    }
}

// Rejects text that is not a whole number and values outside low..high inclusive. For example,
// "10" with 0..9 fails. value is written even when false is returned.
bool ParseInt(const QString& text, int low, int high, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

// Prints the report to stdout or the error to stderr and needs neither settings nor the model.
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
    // Static, so the handler in place at the call with true is the one restored by the call with
    // false. Only SIGINT is handled here.
    static struct sigaction previous {};
    if (on) {
        // Clears a Ctrl-C left from earlier, so it does not cancel the new job at the first poll.
        g_interrupted = false;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous);
    } else {
        sigaction(SIGINT, &previous, nullptr);
    }
}

// Reads and clears in one step, so one Ctrl-C is taken once; any stored signal number reads as
// true.
bool TakeCliInterrupt() { return g_interrupted.exchange(false); }

QString CliUsage() {
    return QStringLiteral(
        "Usage: trovik-cli convert [--format avi|mpeg|wmv|rm|dvd|vcd|svcd] [--quality 0-9]\n"
        "                          [--output-folder DIR] [--select N] [--device image|/dev/srN]\n"
        "                          [--yes] FILE...\n"
        "       trovik-cli extract SOURCE [--format avi|mpeg|wmv|rm] [--output-folder DIR]\n"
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
        "  --device TARGET       where a DVD goes: \"image\" (a disc image file in the output\n"
        "                        folder) or a recorder (/dev/srN); default: the DVD settings'\n"
        "  --yes                 answer questions with Yes/OK instead of their default; without\n"
        "                        it questions are asked on the terminal, or take their default\n"
        "                        (Cancel for the disc questions) when there is none\n"
        "\n"
        "extract joins the main movie of a DVD-Video drive (/dev/srN), folder or ISO image and\n"
        "converts it into one file named after the disc's label.\n"
        "dvd-info prints the label, title sets, program chains and playing times of a DVD-Video\n"
        "drive (/dev/srN), folder (holding VIDEO_TS) or ISO image.\n"
        "\n"
        "clone copies a DVD-Video drive, folder or ISO image to a blank DVD in the recorder\n"
        "given with --target, waiting for a disc that takes it, or with --target image (the\n"
        "default) to LABEL.iso in the output folder, named after the source's label.\n"
        "\n"
        "Exit status: 0 every file converted, 1 a file failed or was refused, 2 usage error,\n"
        "130 stopped with Ctrl-C, 143 stopped by SIGTERM, 129 stopped by SIGHUP.\n");
}

// The first argument is the command. dvd-info takes exactly one more argument and drives takes
// none. Convert, extract and clone share one option loop and are checked per command afterwards.
// An option takes its value as --name=value or from the next argument. Any argument not starting
// with -- is a file, and so is everything after a lone --, so options and files can mix in any
// order.
std::optional<CliOptions> ParseCliArguments(const QStringList& args, QString& error) {
    CliOptions o;
    if (args.isEmpty()) {
        error = QStringLiteral("no command given");
        return std::nullopt;
    }
    int i = 0;
    // --help or -h in first place wins over any command. A later --help only sets help, which
    // skips the extract checks and the missing-file check.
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
    // drives followed by anything falls through to the unknown-command error below.
    if (o.command == QLatin1String("drives") && args.size() == 1)
        return o;
    const bool extract = o.command == QLatin1String("extract");
    const bool clone = o.command == QLatin1String("clone");
    if (o.command != QLatin1String("convert") && !extract && !clone) {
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
        // A name without = takes the next argument even when it starts with --. For example,
        // "--format --yes" makes --yes the value and fails as an unknown format.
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
            // Case-insensitive: DVD and dvd both give index 4.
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
        } else if (name == QLatin1String("--device")) {
            // Only the /dev/ prefix is checked here; RunCli checks that such a recorder exists
            // before the run starts.
            if (value == QLatin1String("image"))
                o.device = disc::kImageFileDevice;
            else if (value.startsWith(QLatin1String("/dev/")))
                o.device = value;
            else {
                error = QStringLiteral("--device takes \"image\" or a recorder such as /dev/sr0");
                return std::nullopt;
            }
        } else if (name == QLatin1String("--select")) {
            // Counted from 1 on the command line; RunCli subtracts 1 for the model's file list.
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
    if (extract && !o.help) {
        if (o.files.size() != 1) {
            error = QStringLiteral("extract takes one source: a drive, a folder or an image");
            return std::nullopt;
        }
        // Indices above 3 are dvd, vcd and svcd, which extract does not make.
        if (o.format && *o.format > 3) {
            error = QStringLiteral("extract makes avi, mpeg, wmv or rm files");
            return std::nullopt;
        }
        if (o.select) {
            error = QStringLiteral("--select is for convert only");
            return std::nullopt;
        }
    }
    if (!o.help && o.files.isEmpty()) {
        error = clone ? QStringLiteral("clone takes one source: a drive, a folder or an image")
                      : QStringLiteral("no input files given");
        return std::nullopt;
    }
    // format, quality and select are optionals, so even --quality 0 counts as given and is
    // rejected for clone.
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

// Every message goes to stderr as "Caption (error): text", using the application caption when none
// is given.
void TerminalPrompt::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
    const QString word = IconWord(icon);
    QString head = caption.isEmpty() ? DefaultCaptionText() : caption;
    if (!word.isEmpty())
        head += QStringLiteral(" (") + word + QLatin1Char(')');
    Print(m_err, head + QStringLiteral(": ") + text + QLatin1Char('\n'));
}

PromptAnswer TerminalPrompt::Ask(const QString& text, const QString& caption, MessageIcon icon,
                                 PromptButtons buttons, PromptAnswer preferred) {
    return AskWithExtra(text, caption, icon, buttons, QString(), preferred);
}

PromptAnswer TerminalPrompt::AskWithExtra(const QString& text, const QString& caption, MessageIcon icon,
                                          PromptButtons buttons, const QString& extraLabel, PromptAnswer preferred) {
    // Indexed by the PromptAnswer value, so Ok, Cancel, Yes and No must be 0 to 3 in this order;
    // Extra shows its label instead.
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
    // With --yes the positive button is chosen until the same question comes a third time in a
    // row, which gets No or Cancel instead. A lone OK stays OK, and the extra button is never
    // chosen.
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
            // A line longer than 63 bytes is read in pieces, and each piece counts as a separate
            // try.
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
    // Without --yes and without input the preferred answer is taken, and the question is still
    // printed together with the answer chosen.
    ShowMessage(text + QStringLiteral(" [answered: %1]").arg(nameOf(answer)), caption, icon);
    return answer;
}

void TerminalPrompt::ShowSuccess(const QString& path) {
    Print(m_out, QLatin1Char('"') + path + QStringLiteral("\" created successfully.\n"));
}

bool TerminalPrompt::WaitUntil(const QString& text, const std::function<bool()>& ready) {
    Print(m_err, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QStringLiteral(" (Ctrl-C cancels)\n"));
    // ready is checked first and then about every 2 seconds, while interrupts are checked every
    // 100 ms. A Ctrl-C returns false at once, and a condition that is already true returns without
    // sleeping.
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

// Help and dvd-info run without settings, drives needs only the loaded settings, and the other
// commands need OnInitDialog to succeed.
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
    // Read before any option changes them, so the final SaveSettings stores the stored choices and
    // not this run's.
    const int storedSlider = model.QualitySliderPos();
    const QString storedFolder = model.OutputFolder();
    if (options.format)
        model.SetOutputFormat(*options.format);
    if (options.quality)
        model.SetQualitySliderPos(SliderPosFromQualityStep(*options.quality));
    if (options.outputFolder) {
        // Made absolute against the current folder and created before the model is given it.
        const QString folder = QFileInfo(*options.outputFolder).absoluteFilePath();
        if (!QDir().mkpath(folder)) {
            Print(err, QStringLiteral("trovik-cli: cannot create the output folder %1\n").arg(folder));
            return kExitFailed;
        }
        model.OnOutputFolder(folder);
    }
    // Clone returns before the signals, the status output and the recorder check are set up here.
    // Only the folder is put back, since clone rejects --format and --quality.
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
        // Extract takes its source from this provider instead of asking for one; the path is made
        // absolute here.
        model.SetExtractSourceProvider([source] { return dvdtools::ExtractSourceChoice{source, {}, {}}; });
    } else {
        // Every file the model refuses is counted, so the exit status is 1 even when the other
        // files convert.
        for (const QString& f : options.files)
            refused += model.AddFile(QFileInfo(f).absoluteFilePath()) ? 0 : 1;
    }
    // Applied after the files are added, because the index refers to the list just built.
    if (options.select)
        model.OnSelchangeFileslist(*options.select - 1);
    model.InstallDiscJobs();
    if (options.device) {
        // A recorder that is not there is said before a long conversion, not after it.
        std::vector<disc::BurnerDevice> devices;
        disc::TheBurnerLibrary().GetDevices(devices);
        // Compared by exact device string with the burner library's list, so a missing recorder is
        // reported before a long conversion.
        if (std::none_of(devices.begin(), devices.end(),
                         [&](const disc::BurnerDevice& d) { return d.device == *options.device; })) {
            Print(stderr, QStringLiteral("trovik-cli: there is no recorder %1 (\"trovik-cli drives\" lists them)\n")
                              .arg(*options.device));
            return kExitUsage;
        }
        model.SetDiscDevice(*options.device);
    }

    // On a terminal, status lines are rewritten in place; otherwise each change gets its own line.
    const bool terminal = isatty(fileno(out));
    QString lastStatus;
    QString detail; // "File 2 of 3, about 4 min left"
    QObject::connect(&model, &CTrovikVideoConverter1Dlg::progressDetailChanged,
                     [&](const QString& text) { detail = text; });
    QObject::connect(&model, &CTrovikVideoConverter1Dlg::statusChanged, [&](const QString& status) {
        // The detail is appended only to statuses containing "Completed:". With detail "File 2 of
        // 3, about 4 min left", such a status gets it in parentheses; other statuses print alone.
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
    int stopSignal = 0;
    // Cleared so that a signal from before the run does not stop it at the first poll.
    g_interrupted = 0;
    constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
    // The previous handler of each signal is saved and put back after the loop, so signals after
    // the run act as they did before it.
    struct sigaction previous[std::size(kStopSignals)] {};
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        sigaction(kStopSignals[i], &action, &previous[i]);
    QTimer interruptPoll;
    QObject::connect(&interruptPoll, &QTimer::timeout, [&] {
        // Only the first stop signal counts; later ones are read and dropped, so they neither stop
        // again nor change the exit status.
        const int signal = g_interrupted.exchange(0);
        if (signal == 0 || stopSignal != 0)
            return;
        stopSignal = signal;
        // A busy model is stopped, and its jobEnded quits the loop later; an idle model quits at
        // once.
        if (model.IsBusy())
            model.OnButtonStop();
        else
            QCoreApplication::quit();
    });
    interruptPoll.start(100);

    // Queued, so the model finishes handling the ending before the loop is left.
    QObject::connect(&model, &CTrovikVideoConverter1Dlg::jobEnded, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Started from inside the loop, after every connection is in place, so the first status and
    // the job's end are both received.
    QTimer::singleShot(0, &model, [&] {
        if (extract)
            model.OnButtonExtract();
        else
            model.OnButtonConvert();
    });
    QCoreApplication::exec();
    interruptPoll.stop();
    // Lets background tasks end, with 30000 as the limit, before the handlers are restored and the
    // settings saved.
    WaitForBackgroundTasks(30000);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        sigaction(kStopSignals[i], &previous[i], nullptr);
    if (terminal && !lastStatus.isEmpty())
        Print(out, QStringLiteral("\n"));

    model.SetOutputFormat(storedFormat);
    model.SetQualitySliderPos(storedSlider);
    model.OnOutputFolder(storedFolder);
    model.SaveSettings();

    // 128 plus the signal number: SIGINT 2 gives 130, SIGTERM 15 gives 143 and SIGHUP 1 gives 129,
    // as the usage text lists.
    if (stopSignal != 0)
        return 128 + stopSignal;
    // A run that ends Done but creates no file still counts as failed.
    if (refused > 0 || model.RefusedCount() > 0 || model.LastJobEnd() != JobEnd::Done ||
        model.CreatedFiles().isEmpty())
        return kExitFailed;
    return kExitOk;
}

// Only convert can need the GUI, and only when the format is DVD or not given.
bool CliNeedsGui(const CliOptions& options) {
    // Without --format the stored choice applies, which may be DVD.
    return options.command == QLatin1String("convert") && !options.help &&
           (!options.format || *options.format == kFormatDVD);
}
