// The second conversion engine: when the external encoder cannot do the job, the whole
// input list is converted in process with the video library, on the thread that asked for
// it (the conversion worker, or the window thread when the run could not be set up).
// Everything that touches the window's state runs on the window thread.
#include "ui/MainWindowModel.h"

#include "engine/ConvertFileTask.h"
#include "engine/StopFlag.h"
#include "engine/ThreadCall.h"
#include "media/VideoFileExtension.h"
#include "shell/Log.h"
#include "shell/PendingOutput.h"
#include "shell/TemporaryFiles.h"
#include "workflow/ConvertPlanning.h"
#include "workflow/SecondEngineSettings.h"
#include "workflow/videolib/ConvertFile.h"
#include "workflow/videolib/OutputProfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstdlib>

namespace {

// Creates `path` as an empty file to learn that it can be written; true when it could.
bool CanCreate(const QString& path) {
    // Tried beside it, so that no empty file is left under the output's name.
    return PendingOutput(path).IsValid();
}

QString FileNameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

// The output path, checked by creating it: a folder that cannot be written gives the same
// name in the user's videos folder, and failing that in "My Videos" in the home folder. A
// name that is taken there gets a number, so no file of the user's is ever overwritten.
void AdjustOutFile(QString& outFile) {
    WriteLog(L"AdjustOutFile(CString & sOutFile)");
    if (CanCreate(outFile))
        return;
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty())
        videos = QDir::homePath() + QStringLiteral("/Videos");
    QDir().mkpath(videos);
    const QString candidate = MakeUniqueOutputPath(videos + QLatin1Char('/') + FileNameOf(outFile));
    if (CanCreate(candidate)) {
        outFile = candidate;
        return;
    }
    const QString fallback = QDir::homePath() + QStringLiteral("/My Videos");
    QDir().mkpath(fallback);
    outFile = MakeUniqueOutputPath(fallback + QLatin1Char('/') + FileNameOf(outFile));
}

// What the video library's failures are called in the messages of this engine.
QString FailureText(videolib::VideoStatus status) {
    using videolib::VideoStatus;
    switch (status) {
    case VideoStatus::ReadVideoError:
        return QStringLiteral("ReadVideo Error");
    case VideoStatus::WriteVideoError:
        return QStringLiteral("WriteVideo Error");
    case VideoStatus::ReadAudioError:
        return QStringLiteral("ReadAudio Error");
    case VideoStatus::WriteAudioError:
        return QStringLiteral("WriteAudio Error");
    case VideoStatus::CloseError:
        return QStringLiteral("Error: Close output file.");
    default:
        return {};
    }
}

struct FormatBranch {
    const wchar_t* log;
    const char* status;
};

FormatBranch BranchOf(int format) {
    switch (format) {
    case kFormatAVI:
        return {L"Convert with NCT to format AVI", "Converting to AVI..."};
    case kFormatMPEG:
        return {L"Convert with NCT to format MPEG 1/2", "Converting to MPEG..."};
    case kFormatWMV:
        return {L"Convert with NCT to format WMV", "Converting to WMV..."};
    case kFormatRM:
        return {L"Convert with NCT to format RM", "Converting to Real Media"};
    case kFormatDVD:
        return {L"Convert with NCT to format DVD", "Converting to DVD Compatible MPEG..."};
    case kFormatVCD:
        return {L"Convert with NCT to format VCD", "Converting to VCD Compatible MPEG..."};
    case kFormatSVCD:
        return {L"Convert with NCT to format SVCD", "Converting to SVCD Compatible MPEG..."};
    default:
        return {nullptr, nullptr};
    }
}

} // namespace

// One batch of the second engine over the window's input list.
class NctBatch {
public:
    explicit NctBatch(CTrovikVideoConverter1Dlg& dlg)
        : d(dlg), m_onWindowThread(QThread::currentThread() == dlg.thread()) {}

    void Run();
    // The batch failed in a way none of its steps handles: the controls come back.
    void Crashed();

private:
    enum class Next { Go, Skip, Stop };

    template <class F> void OnWindow(F&& f) {
        CallOnThreadOf(&d, [&] {
            f();
            return 0;
        });
    }
    void Message(const QString& text, const QString& caption, MessageIcon icon) {
        OnWindow([&] { d.m_prompt.ShowMessage(text, caption, icon); });
    }

    Next CheckInput(const QString& path);
    // Ends the batch: controls back, not busy; for the disc formats the status line says
    // that the job was cancelled (`discStatus`) and the temporary files go.
    void EndBatch(const QString& discStatus, bool cleanTemp);
    bool PrepareOutput(int index, const QString& input, qint64 durationMs, QString& output,
                       videolib::OutputSettings& settings);
    void Progress(double filePercent);
    void Finish();

    CTrovikVideoConverter1Dlg& d;
    const bool m_onWindowThread;
    int m_format = 0;
    bool m_disc = false;
    AppSettings m_settings;
    int m_dvdBitRate = 0;
    QString m_folder;
    QStringList m_paths;
    QList<int> m_batch; // indices of the list to convert
    QList<qint64> m_ms; // their lengths as the list knows them
    qint64 m_totalMs = 0;
    qint64 m_doneMs = 0; // of the files already converted
    int m_position = 0;  // of the file being converted in m_batch
    QString m_prefix;
    QStringList m_created;
    QStringList m_createdInputs;
    QStringList m_planned;
    int m_lastBar = -1;
    QString m_lastStatus;
};

void NctBatch::Run() {
    WriteLog(L"CTrovikVideoConverter1Dlg::ConvertUsingNCT");
    d.m_ffmpegEngine = false;
    OnWindow([&] {
        m_format = d.m_settings.outputFormat;
        m_settings = d.m_settings;
        m_dvdBitRate = m_format == kFormatDVD ? d.m_dvdBitRate : 0;
        m_paths = d.m_files.Paths();
        m_disc = IsDiscFormat(m_format);
        m_folder = m_disc ? d.m_runOutputFolder : d.m_settings.outputFolder;
        if (m_folder.isEmpty())
            m_folder = m_disc ? CTemporaryFiles::MakeWorkFolder(QDir::tempPath(), QStringLiteral("nct"))
                              : QDir::homePath();
        if (m_format == kFormatVCD || m_format == kFormatSVCD) {
            int selected = d.m_selectedFile;
            if (selected < 0 || selected >= d.m_files.Count())
                selected = d.m_files.Count() > 1 ? d.m_files.Selection() : 0;
            if (selected >= 0 && selected < d.m_files.Count())
                m_batch << selected;
        } else {
            for (int i = 0; i < d.m_files.Count(); ++i)
                m_batch << i;
        }
        for (int i : m_batch)
            m_ms << qint64(d.m_files.Records().value(i).duration) * 1000;
        d.m_createdFiles.clear();
        d.m_progress.SetCurrentFile(1);
        d.SetProgressBar(0);
    });
    for (qint64 ms : m_ms)
        m_totalMs += ms;
    WriteLog(L"Start conversion of: %d files", m_paths.size());

    videolib::VideoFile& input = *d.m_pIVideoFileIn;
    for (m_position = 0; m_position < m_batch.size(); ++m_position) {
        const int index = m_batch[m_position];
        const QString path = m_paths.value(index);
        const Next check = CheckInput(path);
        if (check == Next::Skip)
            continue;
        if (check == Next::Stop)
            return;

        OnWindow([&] {
            d.EnableControls(false);
            d.m_busy = true;
            d.m_conversionInProgress = true;
        });

        WriteLog(L"m_pIVideoFileIn->OpenFiles");
        const videolib::VideoResult opened = input.OpenFiles(path);
        if (!opened) {
            WriteLog(L"Error opening file");
            Message(path + QStringLiteral("\n\nThe file is not a video file or this format is not supported"),
                    MessageCaption::Warning(), MessageIcon::Warning);
            OnWindow([&] { ++d.m_refused; });
            EndBatch(QStringLiteral("Conversion canceled."), true);
            return;
        }
        const qint64 durationMs = input.GetDuration();
        WriteLog(L"Input: %d ms, video %d, audio %d", durationMs, input.HasVideo() ? 1 : 0,
                 input.HasAudio() ? 1 : 0);

        QString output;
        videolib::OutputSettings settings;
        if (!PrepareOutput(index, path, durationMs, output, settings))
            return;

        // A converted file appears under its name only when complete; the intermediate files
        // of a disc run live in the run's private work folder anyway.
        PendingOutput pending;
        if (!m_disc)
            pending = PendingOutput(output);
        const QString writeTo = pending.IsValid() ? pending.TempPath() : output;
        QStringList parts;
        const videolib::VideoResult result = videolib::ConvertFile(
            input, writeTo, settings, [this](const videolib::ConvertProgress& p) { Progress(p.percent); },
            [] { return StopFlag::Instance().Read(); }, &parts);
        WriteLog(L"m_pIVideoFileIn->CloseFile() 3");
        input.CloseFile();

        if (result.status == videolib::VideoStatus::Stopped) {
            WriteLog(L"Conversion canceled");
            pending.Abandon();
            if (!pending.IsValid() && writeTo == output && QFileInfo::exists(output)) {
                WriteLog(L"Delete File: %s", output);
                QFile::remove(output);
            }
            OnWindow([&] {
                d.SetStatusLine(QStringLiteral("Conversion canceled!"));
                d.SetProgressBar(0);
                if (!d.m_controlsEnabled)
                    d.EnableControls(true);
                d.m_busy = false;
                d.m_conversionInProgress = false;
                d.CleanTempFiles();
            });
            return;
        }
        if (!result) {
            QFile::remove(output); // the empty file made to test the name, if it is still there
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
            OnWindow([&] { ++d.m_refused; });
            EndBatch(QString(), true);
            return;
        }
        if (pending.IsValid()) {
            const QString used = pending.Commit();
            if (used.isEmpty()) {
                WriteLog(L"Cannot give the output its name %s: %s", output, pending.Error());
                Message(QStringLiteral("Conversion failed!\n\n\"%1\"\ncould not be created.").arg(output), QString(),
                        MessageIcon::Error);
                OnWindow([&] { ++d.m_refused; });
                EndBatch(QString(), true);
                return;
            }
            parts = QStringList{used};
        }
        for (const QString& part : parts) {
            m_created << part;
            m_createdInputs << path;
        }
        m_doneMs += m_ms.value(m_position);
    }
    Finish();
}

NctBatch::Next NctBatch::CheckInput(const QString& path) {
    WriteLog(L"Get file: %s", path);
    if (!QFileInfo::exists(path)) {
        Message(QStringLiteral("The file does not exist.\n\n") + path +
                    QStringLiteral("\n\nPlease click Browse to select a file"),
                MessageCaption::Application(), MessageIcon::Warning);
        OnWindow([&] { ++d.m_refused; });
        if (!m_disc)
            return Next::Skip;
        EndBatch(QStringLiteral("Conversion canceled."), true);
        return Next::Stop;
    }
    if (!CheckVideoFileExtension(path)) {
        Message(path +
                    QStringLiteral("\n\nThe file you have selected is not a video file or this format is not "
                                   "supported"),
                MessageCaption::Warning(), MessageIcon::Warning);
        OnWindow([&] { ++d.m_refused; });
        EndBatch(QStringLiteral("Conversion canceled."), m_disc);
        return Next::Stop;
    }
    return Next::Go;
}

void NctBatch::EndBatch(const QString& discStatus, bool cleanTemp) {
    OnWindow([&] {
        if (m_disc && !discStatus.isEmpty())
            d.SetStatusLine(discStatus);
        if (cleanTemp)
            d.CleanTempFiles();
        d.EnableControls(true);
        d.m_busy = false;
        d.m_conversionInProgress = false;
    });
}

bool NctBatch::PrepareOutput(int index, const QString& input, qint64 durationMs, QString& output,
                             videolib::OutputSettings& settings) {
    WriteLog(L"Continue with the big SWITCH for all the output formats");
    const FormatBranch branch = BranchOf(m_format);
    if (!branch.log) {
        WriteLog(L"Output File Type Unknown: %d", m_format);
        Message(QStringLiteral("Output File Type Unknown"), QString(), MessageIcon::Error);
        d.m_pIVideoFileIn->CloseFile();
        EndBatch(QString(), false);
        return false;
    }
    WriteLog(branch.log);
    m_prefix = QString::fromLatin1(branch.status);
    OnWindow([&] { d.m_progress.SetStatusPrefix(m_prefix); });

    settings = NctOutputSettings(m_format, m_settings, m_dvdBitRate);
    QDir().mkpath(m_folder);
    output = MakeUniqueOutputPath(PlanOutputPath(m_folder, input, m_format, index), m_planned);

    if (m_format == kFormatVCD || m_format == kFormatSVCD) {
        const int discs = NctCdCount(durationMs, NctDiscVideoBitRate(m_format, m_settings) + 224);
        WriteLog(L"Disc count: %d", discs);
        if (discs > 1) {
            const bool hint = NctLowestQualityCdCount(m_format, durationMs) < discs;
            PromptAnswer answer = PromptAnswer::Ok;
            OnWindow([&] {
                answer = d.m_prompt.Ask(NctDiscCountText(m_format, discs, hint), MessageCaption::Message(),
                                        MessageIcon::Information, PromptButtons::OkCancel, PromptAnswer::Ok);
            });
            if (answer != PromptAnswer::Ok) {
                WriteLog(m_format == kFormatVCD ? L"m_pIVideoFileIn->CloseFile() 1"
                                                : L"m_pIVideoFileIn->CloseFile() 2");
                d.m_pIVideoFileIn->CloseFile();
                EndBatch(QStringLiteral("Conversion Canceled."), false); // VCD and SVCD are disc formats
                return false;
            }
            output = MakeUniqueOutputPath(videolib::PartFileName(output, 1), m_planned);
            settings.partDurationMs = NctPerDiscDuration(durationMs, discs);
        }
    }
    AdjustOutFile(output);
    m_planned << output;
    if (m_disc)
        CTemporaryFiles::AddTempFile(output);
    WriteLog(L"Output: %s", output);
    return true;
}

void NctBatch::Progress(double filePercent) {
    double percent;
    if (m_totalMs > 0)
        percent = (double(m_doneMs) + filePercent / 100.0 * double(m_ms.value(m_position))) * 100.0 /
                  double(m_totalMs);
    else
        percent = (double(m_position) + filePercent / 100.0) * 100.0 /
                  double(std::max<qsizetype>(1, m_batch.size()));
    if (m_disc)
        percent *= 0.75; // the rest belongs to authoring and burning
    percent = std::clamp(percent, 0.0, 100.0);
    const int bar = qRound(percent);
    const QString status =
        QStringLiteral("%1 Completed: %2%").arg(m_prefix).arg(std::min(percent + 0.5, 100.0), 0, 'f', 2);
    if (bar != m_lastBar || status != m_lastStatus) {
        m_lastBar = bar;
        m_lastStatus = status;
        OnWindow([&] {
            if (d.m_progress.IsCancelled())
                return;
            d.SetProgressBar(bar);
            d.SetStatusLine(status);
        });
    }
    // On the window thread the window must keep answering, so that Stop can be pressed.
    if (m_onWindowThread)
        QCoreApplication::processEvents();
}

void NctBatch::Finish() {
    OnWindow([&] {
        d.m_createdFiles = m_created;
        d.m_runInputs = m_createdInputs;
        d.m_runOutputs = m_created;
        d.SetProgressBar(m_created.isEmpty() ? 0 : ConversionProgress::FullScale);
        d.SetStatusLine(QStringLiteral("Ready"));
        d.m_progress.SetStatusPrefix(QString());
        if (m_disc) {
            // Disc authoring and burning take over here once they exist.
            d.FinishDiscRunWithoutDisc();
        } else if (m_batch.size() < 2) {
            if (!m_created.isEmpty())
                d.m_prompt.ShowSuccess(m_created.first());
        } else if (!m_created.isEmpty()) {
            d.m_progress.SetCurrentFile(1);
            QString text;
            for (const QString& f : m_created)
                text += QLatin1Char('"') + f + QStringLiteral("\"\n");
            text += QStringLiteral("were created successfully!");
            d.m_prompt.ShowMessage(text, QStringLiteral("Ready"), MessageIcon::Information);
        }
        d.RemoveAllFiles();
        d.EnableControls(true);
        d.m_busy = false;
        d.m_conversionInProgress = false;
    });
}

void NctBatch::Crashed() {
    WriteLog(L"NCT Video Library has FAILED! (there has been a crash in the big try block for the NCT)");
    OnWindow([&] {
        ++d.m_refused;
        d.EnableControls(true);
        d.m_busy = false;
        d.m_conversionInProgress = false;
    });
}

void CTrovikVideoConverter1Dlg::FFMpegFailed() {
    WriteLog(L"CTrovikVideoConverter1Dlg::FFMpegFailed");
    ConvertUsingNCT();
}

void CTrovikVideoConverter1Dlg::ConvertUsingNCT() {
    if (!m_pIVideoFileIn)
        CreateObjects();
    NctBatch batch(*this);
    try {
        batch.Run();
    } catch (...) {
        m_pIVideoFileIn->CloseFile();
        batch.Crashed();
    }
}

void CTrovikVideoConverter1Dlg::CreateObjects() {
    WriteLog(L"CTrovikVideoConverter1Dlg::CreateObjects");
    WriteLog(L"m_pIVideoFileIn.CreateInstance(__uuidof(VideoFile))");
    if (!NctInputAvailable()) {
        WriteLog(L"Could not create control 1");
        m_prompt.ShowMessage(
            QStringLiteral("Could not create control 1. Reinstalling the program will fix this issue."),
            QString(), MessageIcon::Error);
        std::exit(0);
    }
    m_pIVideoFileIn = std::make_unique<videolib::VideoFile>();
    WriteLog(L"m_pIVideoFileOut.CreateInstance(__uuidof(VideoFile))");
    if (!NctOutputAvailable()) {
        WriteLog(L"Could not create control 2");
        m_prompt.ShowMessage(
            QStringLiteral("Could not create control 2. Reinstalling the program will fix this issue."),
            QString(), MessageIcon::Error);
        std::exit(0);
    }
    m_pIVideoFileOut = std::make_unique<videolib::VideoFile>();
}

void CTrovikVideoConverter1Dlg::FillVideoCompressorNames() {
    WriteLog(L"CTrovikVideoConverter1Dlg::FillVideoCompressorNames");
    m_videoCompressorNames.clear();
    if (!m_pIVideoFileOut)
        return;
    const int remembered = m_pIVideoFileOut->GetVideoCompressor();
    const int count = m_pIVideoFileOut->GetVideoCompressorCount();
    for (int i = 1; i <= count; ++i)
        if (m_pIVideoFileOut->SelectVideoCompressor(i))
            m_videoCompressorNames << m_pIVideoFileOut->GetVideoCompressorName();
    m_pIVideoFileOut->SelectVideoCompressor(remembered);
}
