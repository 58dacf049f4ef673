/*
 * Converts a list of inputs one after another through the video library and returns a
 * SecondEngineResult that says how the run ended. It reaches the window only through an IJobHost.
 * RunSecondEngine wraps a Batch so that an exception becomes a Failed result with the reader
 * closed. Batch::Run first picks the output folder. For each input it calls CheckInput, opens the
 * file, has PrepareOutput choose the path and settings, converts, and then probes the result with
 * CheckOutputs. A non-disc output is written to a temporary file beside its target and only
 * renamed when complete. m_planned collects every path chosen in the run, so that later inputs get
 * distinct names. Progress folds each file's percentage into the whole batch's, weighted by
 * duration.
 */
#include "workflow/SecondEngineBatch.h"

#include "engine/ConversionProgress.h"
#include "engine/ConvertFileTask.h"
#include "engine/OutputCheck.h"
#include "media/VideoFileExtension.h"
#include "shell/Log.h"
#include "shell/PendingOutput.h"
#include "shell/TemporaryFiles.h"
#include "workflow/ConvertPlanning.h"
#include "workflow/SecondEngineSettings.h"
#include "workflow/videolib/ConvertFile.h"
#include "workflow/videolib/VideoFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {

// True when a file can be created as `path`. Tried beside it, under a temporary name, so
// that no empty file is left under the output's name.
bool CanCreate(const QString& path) { return PendingOutput(path).IsValid(); }

// What the video library's failures are called in the messages of this engine.
QString FailureText(videolib::VideoStatus status) {
    using videolib::VideoStatus;
    // Statuses without an entry give an empty string, which Run takes as its cue to log the status
    // name and show the generic "could not be created" text instead.
    switch (status) {
    case VideoStatus::ReadVideoError: return QStringLiteral("ReadVideo Error");
    case VideoStatus::WriteVideoError: return QStringLiteral("WriteVideo Error");
    case VideoStatus::ReadAudioError: return QStringLiteral("ReadAudio Error");
    case VideoStatus::WriteAudioError: return QStringLiteral("WriteAudio Error");
    case VideoStatus::CloseError: return QStringLiteral("Error: Close output file.");
    default: return {};
    }
}

// The log line and status-bar prefix of one output format. Both are null for a format the switch
// does not know, which PrepareOutput reports as an unknown output type.
struct FormatBranch {
    const wchar_t* log;
    const char* status;
};

FormatBranch BranchOf(int format) {
    switch (format) {
    case kFormatAVI: return {L"Convert with NCT to format AVI", "Converting to AVI..."};
    case kFormatMPEG: return {L"Convert with NCT to format MPEG 1/2", "Converting to MPEG..."};
    case kFormatWMV: return {L"Convert with NCT to format WMV", "Converting to WMV..."};
    case kFormatRM: return {L"Convert with NCT to format RM", "Converting to Real Media"};
    case kFormatDVD: return {L"Convert with NCT to format DVD", "Converting to DVD Compatible MPEG..."};
    case kFormatVCD: return {L"Convert with NCT to format VCD", "Converting to VCD Compatible MPEG..."};
    case kFormatSVCD: return {L"Convert with NCT to format SVCD", "Converting to SVCD Compatible MPEG..."};
    default: return {nullptr, nullptr};
    }
}

// The status line Fail leaves for a disc run that ends on a refused input or a missing work
// folder.
const QString kCanceledStatus = QStringLiteral("Conversion canceled.");

// One run's state, living for a single Run call. It holds references to the caller's run, reader,
// host and stop callback, so they must outlive it; RunSecondEngine builds it as a temporary.
class Batch {
public:
    Batch(const SecondEngineRun& run, videolib::VideoFile& input, IJobHost& host,
          const std::function<bool()>& stopRequested)
        : m_run(run), m_input(input), m_host(host), m_stop(stopRequested),
          m_disc(IsDiscFormat(run.format)) {}

    SecondEngineResult Run();

private:
    // Go converts the input, Skip moves on to the next one, Stop makes Run return m_result as it
    // stands.
    enum class Next { Go, Skip, Stop };

    void Message(const QString& text, const QString& caption, MessageIcon icon) {
        m_host.Prompt().ShowMessage(text, caption, icon);
    }
    Next CheckInput(const QString& path);
    // Ends the batch on an error; for the disc formats the status line says that the job
    // was cancelled (`discStatus`).
    void Fail(const QString& discStatus) {
        m_result.end = JobEnd::Failed;
        if (m_disc)
            m_result.status = discStatus;
    }
    bool PrepareOutput(const SecondEngineRun::Input& in, qint64 durationMs, QString& output,
                       videolib::OutputSettings& settings);
    void Progress(double filePercent);
    // Reads the finished file (or the parts of a split one) back: one that has no readable
    // stream is removed and counted as failed (false); one clearly shorter than its source
    // (`sourceMs`) is kept with a warning.
    bool CheckOutputs(const QString& output, const QStringList& parts, qint64 sourceMs);

    const SecondEngineRun& m_run;
    videolib::VideoFile& m_input;
    IJobHost& m_host;
    // A reference to the caller's function, polled through ConvertFile's stop callback.
    const std::function<bool()>& m_stop;
    const bool m_disc;
    QString m_folder; // where the outputs go
    SecondEngineResult m_result;
    // The sum of the list's durations, fixed before the first file; it is the denominator of
    // Progress.
    qint64 m_totalMs = 0;
    qint64 m_doneMs = 0; // of the files already converted
    int m_position = 0;  // of the file being converted
    // The status text of the current format, set by PrepareOutput and sent with every progress
    // report.
    QString m_prefix;
    // Every output path chosen so far in this run, so that MakeUniqueOutputPath can avoid names
    // that are planned but not yet written.
    QStringList m_planned;
    // These start at -1, so the first Progress call always reaches the host.
    int m_lastBar = -1;
    int m_lastHundredths = -1;
};

SecondEngineResult Batch::Run() {
    WriteLog(L"CTrovikVideoConverter1Dlg::ConvertUsingNCT");
    m_host.SetJobProgress(0);
    // Inputs whose duration the list does not know add 0 here; when every one does, Progress falls
    // back to counting files.
    for (const auto& in : m_run.inputs)
        m_totalMs += in.durationMs;
    WriteLog(L"Start conversion of: %d files", m_run.inputs.size());
    m_folder = m_run.folder;
    QString noFolder;
    // Without a folder, a disc run gets a fresh private work folder (noFolder receives the reason
    // if that fails); other formats write to the home folder.
    if (m_folder.isEmpty())
        m_folder = m_disc ? CTemporaryFiles::MakeWorkFolder(QString(), QStringLiteral("nct"), &noFolder)
                          : QDir::homePath();
    if (m_folder.isEmpty()) { // never the current folder instead
        m_host.Prompt().ShowMessage(noFolder + QLatin1Char('.'), MessageCaption::Error(), MessageIcon::Error);
        Fail(kCanceledStatus);
        return m_result;
    }

    // m_position is a member so that Progress, called from inside ConvertFile, knows which input's
    // duration to weigh.
    for (m_position = 0; m_position < m_run.inputs.size(); ++m_position) {
        const SecondEngineRun::Input& in = m_run.inputs[m_position];
        const Next check = CheckInput(in.path);
        if (check == Next::Skip)
            continue;
        if (check == Next::Stop)
            return m_result;

        WriteLog(L"m_pIVideoFileIn->OpenFiles");
        const videolib::VideoResult opened = m_input.OpenFiles(in.path);
        // An input that cannot be opened ends the whole batch, for disc and file runs alike.
        if (!opened) {
            WriteLog(L"Error opening file");
            Message(in.path + QStringLiteral("\n\nThe file is not a video file or this format is not supported"),
                    MessageCaption::Warning(), MessageIcon::Warning);
            ++m_result.refusedInputs;
            Fail(kCanceledStatus);
            return m_result;
        }
        const qint64 durationMs = m_input.GetDuration();
        WriteLog(L"Input: %d ms, video %d, audio %d", durationMs, m_input.HasVideo() ? 1 : 0,
                 m_input.HasAudio() ? 1 : 0);

        QString output;
        videolib::OutputSettings settings;
        // When this returns false, PrepareOutput has already closed the input and filled
        // m_result.end.
        if (!PrepareOutput(in, durationMs, output, settings))
            return m_result;

        // A converted file appears under its name only when complete; the intermediate files
        // of a disc run live in the run's private work folder anyway.
        PendingOutput pending;
        // A default PendingOutput is invalid, so disc outputs are written straight to their final
        // name.
        if (!m_disc)
            pending = PendingOutput(output);
        // Written through our descriptor of the temporary file, never by its name: the folder may be
        // one that others can write.
        const QString writeTo = pending.IsValid() ? pending.FdPath() : output;
        QStringList parts;
        // `parts` is filled by ConvertFile with the files it wrote; the two lambdas read the
        // batch's own state while ConvertFile runs.
        const videolib::VideoResult result = videolib::ConvertFile(
            m_input, writeTo, settings, [this](const videolib::ConvertProgress& p) { Progress(p.percent); },
            [this] { return m_stop(); }, &parts);
        WriteLog(L"m_pIVideoFileIn->CloseFile() 3");
        // The reader is closed before the result is examined, so every branch below leaves it
        // closed.
        m_input.CloseFile();

        // A stop gives up the temporary file; only a disc run deletes a partly written output by
        // its name.
        if (result.status == videolib::VideoStatus::Stopped) {
            WriteLog(L"Conversion canceled");
            pending.Abandon();
            if (!pending.IsValid() && m_disc && QFileInfo::exists(output)) {
                WriteLog(L"Delete File: %s", output);
                QFile::remove(output);
            }
            m_result.end = JobEnd::Stopped;
            m_result.status = QStringLiteral("Conversion canceled!");
            return m_result;
        }
        // Any other failure ends the batch with the planned path in `failed`. Fail(QString())
        // leaves an empty status, which means the default text for Failed.
        if (!result) {
            pending.Abandon();
            if (m_disc)
                QFile::remove(output); // the run's own intermediate file
            QString text = FailureText(result.status);
            if (text.isEmpty()) {
                WriteLog(L"NCT Video Library has FAILED! (there has been a crash in the big try block for "
                         L"the NCT)");
                WriteLog(L"%s: %s", videolib::StatusName(result.status), result.text);
                text = QStringLiteral("Conversion failed!\n\n\"%1\"\ncould not be created.").arg(output);
            } else {
                WriteLog(L"%s (%s)", text, result.text);
            }
            Message(text, QString(), MessageIcon::Error);
            m_result.failed << output;
            Fail(QString());
            return m_result;
        }
        // Commit gives the file its final name and returns the name used, or an empty string on
        // failure. On success that single name replaces whatever ConvertFile put in `parts`.
        if (pending.IsValid()) {
            const QString used = pending.Commit();
            if (used.isEmpty()) {
                WriteLog(L"Cannot give the output its name %s: %s", output, pending.Error());
                Message(QStringLiteral("Conversion failed!\n\n\"%1\"\ncould not be created.").arg(output), QString(),
                        MessageIcon::Error);
                m_result.failed << output;
                Fail(QString());
                return m_result;
            }
            parts = QStringList{used};
        }
        // The duration is counted as done before the check, so an output that CheckOutputs removes
        // still moves the bar forward.
        m_doneMs += in.durationMs;
        // A rejected output has already been reported and deleted; the batch goes on with the next
        // input rather than ending.
        if (!CheckOutputs(output, parts, durationMs))
            continue;
        for (const QString& part : parts) {
            m_result.created << part;
            m_result.createdInputs << in.path;
        }
    }
    m_result.end = JobEnd::Done;
    return m_result;
}

// A missing file only skips itself in a file run but stops a disc run. A file with an unsupported
// extension stops either kind of run. Every refusal is counted in refusedInputs.
Batch::Next Batch::CheckInput(const QString& path) {
    WriteLog(L"Get file: %s", path);
    if (!QFileInfo::exists(path)) {
        Message(QStringLiteral("The file does not exist.\n\n") + path +
                    QStringLiteral("\n\nPlease click Browse to select a file"),
                MessageCaption::Application(), MessageIcon::Warning);
        ++m_result.refusedInputs;
        if (!m_disc)
            return Next::Skip;
        Fail(kCanceledStatus);
        return Next::Stop;
    }
    if (!CheckVideoFileExtension(path)) {
        Message(path +
                    QStringLiteral("\n\nThe file you have selected is not a video file or this format is not "
                                   "supported"),
                MessageCaption::Warning(), MessageIcon::Warning);
        ++m_result.refusedInputs;
        Fail(kCanceledStatus);
        return Next::Stop;
    }
    return Next::Go;
}

// Chooses the format's settings and a unique output path. For VCD/SVCD it estimates the discs
// needed and asks before splitting. On false, the input is closed and m_result says Failed
// (unknown format) or Stopped (the user declined).
bool Batch::PrepareOutput(const SecondEngineRun::Input& in, qint64 durationMs, QString& output,
                          videolib::OutputSettings& settings) {
    WriteLog(L"Continue with the big SWITCH for all the output formats");
    const int format = m_run.format;
    const FormatBranch branch = BranchOf(format);
    if (!branch.log) {
        WriteLog(L"Output File Type Unknown: %d", format);
        Message(QStringLiteral("Output File Type Unknown"), QString(), MessageIcon::Error);
        m_input.CloseFile();
        Fail(QString());
        return false;
    }
    WriteLog(branch.log);
    m_prefix = QString::fromLatin1(branch.status);

    settings = NctOutputSettings(format, m_run.settings, m_run.dvdBitRate);
    QDir().mkpath(m_folder);
    output = MakeUniqueOutputPath(PlanOutputPath(m_folder, in.path, format, in.index), m_planned);

    if (format == kFormatVCD || format == kFormatSVCD) {
        // The count uses the video rate plus 224 kbit/s of audio; a VCD bit rate of 1150, for
        // example, is counted as 1374.
        const int discs = NctCdCount(durationMs, NctDiscVideoBitRate(format, m_run.settings) + 224);
        WriteLog(L"Disc count: %d", discs);
        if (discs > 1) {
            // The hint is offered only when the page's lowest bit rate would need fewer discs than
            // the current one.
            const bool hint = NctLowestQualityCdCount(format, durationMs) < discs;
            const PromptAnswer answer =
                m_host.Prompt().Ask(NctDiscCountText(format, discs, hint), MessageCaption::Message(),
                                    MessageIcon::Information, PromptButtons::OkCancel, PromptAnswer::Ok);
            if (answer != PromptAnswer::Ok) {
                WriteLog(format == kFormatVCD ? L"m_pIVideoFileIn->CloseFile() 1" : L"m_pIVideoFileIn->CloseFile() 2");
                m_input.CloseFile();
                m_result.end = JobEnd::Stopped;
                m_result.status = QStringLiteral("Conversion Canceled.");
                return false;
            }
            // With a split, the first file gets the part-1 name, again made unique. Each part
            // covers duration/discs + 1000 ms: 3,600,000 ms over 2 discs gives 1,801,000 ms per
            // part.
            output = MakeUniqueOutputPath(videolib::PartFileName(output, 1), m_planned);
            settings.partDurationMs = NctPerDiscDuration(durationMs, discs);
        }
    }
    // AdjustOutFile may move the output to the user's videos folder, so m_planned and the
    // temp-file list record the final path.
    AdjustOutFile(output);
    m_planned << output;
    if (m_disc)
        CTemporaryFiles::AddTempFile(output);
    WriteLog(L"Output: %s", output);
    return true;
}

// Lengths are summed over the parts; once any part's length is negative (unknown), the total stays
// -1. Two parts of 900 s and 890 s give 1790 s.
bool Batch::CheckOutputs(const QString& output, const QStringList& parts, qint64 sourceMs) {
    double seconds = 0;
    for (const QString& part : parts) {
        const MediaFacts facts = ProbeMediaFacts(part);
        if (!facts.readable) {
            WriteLog(L"The output has no readable stream: %s", part);
            // All parts are removed, not only the unreadable one, and the planned name is what is
            // reported as failed.
            for (const QString& made : parts)
                QFile::remove(made);
            Message(QStringLiteral("Conversion failed!\n\n\"%1\"\ncould not be created.").arg(output), QString(),
                    MessageIcon::Error);
            m_result.failed << output;
            return false;
        }
        seconds = seconds < 0 || facts.seconds < 0 ? -1 : seconds + facts.seconds;
    }
    // An unknown source duration (0 ms) is passed to IsClearlyShorter as -1.
    const double sourceSeconds = sourceMs > 0 ? double(sourceMs) / 1000.0 : -1;
    if (!parts.isEmpty() && IsClearlyShorter(seconds, sourceSeconds)) {
        // A single file is named itself in the warning; a split is named by the planned output.
        const QString text = ShortOutputText(parts.size() == 1 ? parts.first() : output, seconds, sourceSeconds);
        WriteLog(L"%s", text);
        Message(text, MessageCaption::Warning(), MessageIcon::Warning);
    }
    return true;
}

// The batch percentage is the time already converted plus this file's share, over the total. With
// inputs of 60,000 and 30,000 ms and the second at 50%, it is (60000 + 15000)·100/90000 ≈ 83.33.
// Without durations it counts files instead: the second of two at 50% gives 75.
void Batch::Progress(double filePercent) {
    double percent;
    if (m_totalMs > 0)
        percent = (double(m_doneMs) + filePercent / 100.0 * double(m_run.inputs[m_position].durationMs)) * 100.0 /
                  double(m_totalMs);
    else
        percent = (double(m_position) + filePercent / 100.0) * 100.0 /
                  double(std::max<qsizetype>(1, m_run.inputs.size()));
    // The run's own 0..100; the host places it in the bar (a disc run leaves a share).
    percent = std::clamp(percent, 0.0, 100.0);
    const int bar = qRound(percent);
    // The host receives percent + 0.5, capped at 100, and is called only when the rounded whole
    // percent or the hundredths of that value change. 83.33 reports 83.83, tracked as 8383
    // hundredths.
    const int hundredths = qRound(std::min(percent + 0.5, 100.0) * 100);
    if (bar != m_lastBar || hundredths != m_lastHundredths) {
        m_lastBar = bar;
        m_lastHundredths = hundredths;
        m_host.SetJobCompleted(m_prefix, std::min(percent + 0.5, 100.0));
    }
}

} // namespace

// Keeps the path if a file can be created there. Otherwise it tries the same name, made unique, in
// the platform's movies location (or ~/Videos when that is empty). It then falls back to "My
// Videos" in the home folder, which is taken without a further CanCreate check.
void AdjustOutFile(QString& outFile) {
    WriteLog(L"AdjustOutFile(CString & sOutFile)");
    if (CanCreate(outFile))
        return;
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty())
        videos = QDir::homePath() + QStringLiteral("/Videos");
    QDir().mkpath(videos);
    const QString candidate = MakeUniqueOutputPath(videos + QLatin1Char('/') + QFileInfo(outFile).fileName());
    if (CanCreate(candidate)) {
        outFile = candidate;
        return;
    }
    const QString fallback = QDir::homePath() + QStringLiteral("/My Videos");
    QDir().mkpath(fallback);
    outFile = MakeUniqueOutputPath(fallback + QLatin1Char('/') + QFileInfo(outFile).fileName());
}

// An exception loses whatever the batch had collected. The result is Failed with one refused
// input, and the reader is closed.
SecondEngineResult RunSecondEngine(const SecondEngineRun& run, videolib::VideoFile& input, IJobHost& host,
                                   const std::function<bool()>& stopRequested) {
    try {
        return Batch(run, input, host, stopRequested).Run();
    } catch (...) {
        WriteLog(L"NCT Video Library has FAILED! (there has been a crash in the big try block for the NCT)");
        input.CloseFile();
        SecondEngineResult failed;
        failed.end = JobEnd::Failed;
        ++failed.refusedInputs;
        return failed;
    }
}
