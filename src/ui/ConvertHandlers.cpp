// The Convert command of the main window: from the input list to a conversion run on a
// worker thread, its end, and Stop.
#include "ui/MainWindowModel.h"

#include "engine/BackgroundTaskThread.h"
#include "engine/ConvertFileTask.h"
#include "engine/ConvertTaskList.h"
#include "engine/StopFlag.h"
#include "media/VideoFileExtension.h"
#include "shell/Leftovers.h"
#include "shell/Log.h"
#include "shell/PendingOutput.h"
#include "shell/TempFolders.h"
#include "shell/TemporaryFiles.h"
#include "workflow/ConvertPlanning.h"
#include "workflow/videolib/ConvertFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kFreeSpaceMessage = QStringLiteral(
    "Please free %1 GB on your hard drive or reduce the output quality (not recommended) and then restart the "
    "conversion!");

// Intermediate files of disc jobs go to a private work folder of this run inside the
// temporary folder: no other user can prepare it, and no other run shares it.
QString DiscIntermediateFolder(int format) {
    return CTemporaryFiles::MakeWorkFolder(QDir::tempPath(), format == kFormatDVD   ? QStringLiteral("dvd")
                                                             : format == kFormatVCD ? QStringLiteral("vcd")
                                                                                    : QStringLiteral("svcd"));
}

bool OutputExists(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

} // namespace

QString DiscScratchFolderOn(const QString& driveFolder, const QString& name) {
    const QString folder = CTemporaryFiles::MakeWorkFolder(driveFolder, name);
    return folder.isEmpty() ? folder : folder + QLatin1Char('/');
}

void CTrovikVideoConverter1Dlg::RemoveAllFiles() {
    m_runInputs.clear();
    m_runOutputs.clear();
}

void CTrovikVideoConverter1Dlg::CleanTempFiles() {
    if (m_discWorkFolder.isEmpty()) {
        WriteLog(L"CTrovikVideoConverter1Dlg::CleanTempFiles");
        for (const QString& f : m_filesToDelete)
            QFile::remove(f);
    } else {
        ::CleanTempFiles(m_filesToDelete, m_discWorkFolder);
    }
    m_progress.SetStatusPrefix(QString());
}

void CTrovikVideoConverter1Dlg::OnButtonConvert() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnButtonConvert");
    const int format = m_settings.outputFormat;
    // A stopped run may still be winding down; never let two runs overlap.
    if (RunningBackgroundTasks() > 0 && !WaitForBackgroundTasks(15000)) {
        m_prompt.ShowMessage(QStringLiteral("The previous conversion is still stopping. Please try again in a moment."),
                             MessageCaption::Message(), MessageIcon::Information);
        emit jobEnded();
        return;
    }

    // Half-written outputs that a killed run left in the output folder.
    SweepLeftovers({m_settings.outputFolder});
    m_refused = 0;
    m_progress.SetCurrentFile(1);
    m_progress.SetFileCount(m_files.Count());
    if (m_files.Count() == 0) {
        m_prompt.ShowMessage(QStringLiteral("No input files added.\nPlease click 'Add File' to add files!"),
                             MessageCaption::Application(), MessageIcon::Warning);
        emit jobEnded();
        return;
    }

    WriteLog(L"Start preparing for conversion to %d (0-avi, 1-mpeg, 2-wmv, 3-rm, 4-dvd, 5-vcd, 6-svcd)", format);
    StopFlag::Instance().Set(false);
    m_ffmpegEngine = true;
    m_totalDurationMs = qint64(m_files.GetTotalDuration()) * 1000;
    m_createdFiles.clear();
    m_progress.SetOutputFormat(format);
    m_progress.BeginRun(m_files.Count());
    m_discWorkFolder.clear();
    m_discScratchFolder.clear();
    // The previous run's temporary files and work folders go before this run makes its own.
    CTemporaryFiles::DeleteTempFiles();
    m_runOutputFolder = m_settings.outputFolder;
    if (IsDiscFormat(format)) {
        m_runOutputFolder = DiscIntermediateFolder(format);
        if (m_runOutputFolder.isEmpty()) {
            m_prompt.ShowMessage(QStringLiteral("Cannot create a work folder in %1").arg(QDir::tempPath()),
                                 MessageCaption::Error(), MessageIcon::Error);
            EnableControls(true);
            m_conversionInProgress = false;
            emit jobEnded();
            return;
        }
    }

    auto abort = [this](bool clean) {
        EnableControls(true);
        m_conversionInProgress = false;
        if (clean)
            CleanTempFiles();
        emit jobEnded();
    };

    if (format == kFormatDVD) {
        m_dvdBitRate = ComputeDvdBitRate(m_totalDurationMs, m_settings.dvdBitrate);
        const qint64 estimatedMB = EstimateDvdSizeMB(m_totalDurationMs, m_dvdBitRate);
        const qint64 freeMB = FreeMegabytes(m_runOutputFolder);
        if (double(freeMB) > 3 * 1.05 * double(estimatedMB)) {
            m_discScratchFolder = m_discWorkFolder = m_runOutputFolder + QLatin1Char('/');
        } else if (GetAvailableDrives(estimatedMB + 200, m_discScratchFolder, m_discWorkFolder)) {
            const bool oneVolume = m_discScratchFolder == m_discWorkFolder;
            m_discScratchFolder = DiscScratchFolderOn(m_discScratchFolder, QStringLiteral("temp"));
            m_discWorkFolder =
                oneVolume ? m_discScratchFolder : DiscScratchFolderOn(m_discWorkFolder, QStringLiteral("temp"));
            if (m_discScratchFolder.isEmpty())
                m_discScratchFolder = m_runOutputFolder + QLatin1Char('/');
            if (m_discWorkFolder.isEmpty())
                m_discWorkFolder = m_runOutputFolder + QLatin1Char('/');
        } else {
            m_prompt.ShowMessage(kFreeSpaceMessage.arg((3.0 * double(estimatedMB) + 600.0) / 1000.0, 0, 'f', 3),
                                 QString(), MessageIcon::Warning);
            m_discWorkFolder.clear();
            abort(true);
            return;
        }
    } else if (format == kFormatVCD || format == kFormatSVCD) {
        m_selectedFile = m_files.Count() > 1 ? m_files.Selection() : 0;
        if (m_files.Count() > 1) {
            const QString start = QStringLiteral("Trovik DVD Creator Pro can burn only one (the selected) file per ") +
                                  (format == kFormatSVCD ? QStringLiteral("S") : QString());
            if (m_selectedFile < 0) {
                m_prompt.ShowMessage(start + QStringLiteral("VCD. Please select a file and press 'Start' again."),
                                     QString(), MessageIcon::None);
                abort(false);
                return;
            }
            const PromptAnswer answer = m_prompt.Ask(
                start + QStringLiteral("VCD. Please click 'OK' to continue or 'Cancel' to abort burning."),
                MessageCaption::Message(), MessageIcon::None, PromptButtons::OkCancel, PromptAnswer::Ok);
            if (answer != PromptAnswer::Ok) {
                abort(false);
                return;
            }
        }
        QString first;
        QString second;
        if (!GetAvailableDrives(350, first, second)) {
            m_prompt.ShowMessage(kFreeSpaceMessage.arg(1.05, 0, 'f', 3), QString(), MessageIcon::Warning);
            abort(true);
            return;
        }
        m_discScratchFolder = DiscScratchFolderOn(second, QStringLiteral("tempVCD"));
        if (m_discScratchFolder.isEmpty())
            m_discScratchFolder = m_runOutputFolder + QLatin1Char('/');
        m_discWorkFolder = m_discScratchFolder;
    }

    try {
        WriteLog(L"Convert using FFMpeg");
        RemoveAllFiles();
        const bool single = format == kFormatVCD || format == kFormatSVCD;
        for (int i = 0; i < m_files.Count(); ++i) {
            const int index = single ? m_selectedFile : i;
            const QString input = m_files.Paths().value(index);
            WriteLog(L"Convert file: %s", input);
            if (!QFileInfo::exists(input)) {
                m_prompt.ShowMessage(QStringLiteral("The file does not exist.\n\n") + input +
                                         QStringLiteral("\n\nPlease click Browse to select a file"),
                                     MessageCaption::Application(), MessageIcon::Warning);
                ++m_refused;
                if (single)
                    break;
                continue;
            }
            if (!CheckVideoFileExtension(input)) {
                m_prompt.ShowMessage(input + QStringLiteral("\n\nThe file you have selected is not a video "
                                                                     "file or this format is not supported"),
                                     MessageCaption::Warning(), MessageIcon::Warning);
                ++m_refused;
                if (single)
                    break;
                continue;
            }
            QDir().mkpath(m_runOutputFolder);
            const QString output =
                MakeUniqueOutputPath(PlanOutputPath(m_runOutputFolder, input, format, index), m_runOutputs);
            EnableControls(false);
            m_conversionInProgress = true;
            m_progress.SetCancelled(false);
            m_cdCount = 1;
            m_runInputs << input;
            m_runOutputs << output;
            if (single)
                m_totalDurationMs = qint64(m_files.Records().value(index).duration) * 1000;
            m_createdFiles << output;
            if (single)
                break;
        }
        if (m_runInputs.isEmpty()) {
            emit jobEnded();
            return;
        }
        // The progress shares are those of the files that really run; a refused file would
        // otherwise leave the bar short and the run without its end.
        m_progress.SetFileCount(int(m_runInputs.size()));
        if (single) {
            const EncodingParameters p = m_formats.Get(format)->GetEncodingParameters();
            m_cdCount = ComputeCdCount(p.videoBitRate, m_totalDurationMs);
        }
        SetStatus();
        m_busy = true;
        m_formats.SetVideoQuality(m_settings.QualityStep());
        WriteLog(L"Start NewBackgroundTaskThread");
        ConvertTaskList list(m_runInputs, m_runOutputs, *GetCurrentOutputFormat(), this);
        NewBackgroundTaskThread(list);
    } catch (...) {
        WriteLog(L"FFMpeg crashed so try with NCT Video Library");
        FFMpegFailed();
        // No task list will report the end of this job: end it as a finished run does.
        if (!m_progress.IsCancelled())
            OnConversionTaskEnd();
    }
}

void CTrovikVideoConverter1Dlg::OnConversionTaskEnd() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnConversionTaskEnd");
    const int format = m_settings.outputFormat;
    if (!m_ffmpegEngine) {
        WriteLog(L"Not Using FFMpeg!");
    } else {
        if (m_forceExit) {
            WriteLog(L"trying to exit the application");
            SaveAndCleanUpForExit();
            emit exitRequested();
            return;
        }
        // The run is over once its list has finished, however many of its tasks ran.
        m_settings.runOutputFolder = m_settings.outputFolder;
        m_runOutputFolder = m_settings.outputFolder;
        m_busy = false;
        SetProgressBar(ConversionProgress::FullScale);
        SetStatusLine(QStringLiteral("%1 Completed: %2%").arg(m_progress.StatusPrefix()).arg(100.0, 0, 'f', 2));
        SetStatusLine(QStringLiteral("Ready"));
        m_progress.SetStatusPrefix(QString());

        QStringList done;
        QStringList failed;
        for (const QString& f : m_createdFiles)
            (OutputExists(f) ? done : failed) << f;
        m_refused += int(failed.size());

        if (IsDiscFormat(format)) {
            FinishDiscRunWithoutDisc();
        } else if (!failed.isEmpty()) {
            QString text = QStringLiteral("Conversion failed!\n\n");
            for (const QString& f : failed)
                text += QLatin1Char('"') + f + QStringLiteral("\"\n");
            text += QStringLiteral("could not be created.");
            if (!done.isEmpty()) {
                text += QStringLiteral("\n\n");
                for (const QString& f : done)
                    text += QLatin1Char('"') + f + QStringLiteral("\"\n");
                text += QStringLiteral("were created successfully!");
            }
            m_prompt.ShowMessage(text, MessageCaption::Error(), MessageIcon::Error);
        } else if (done.size() == 1) {
            m_prompt.ShowSuccess(done.first());
        } else {
            m_progress.SetCurrentFile(1);
            QString text;
            for (const QString& f : done)
                text += QLatin1Char('"') + f + QStringLiteral("\"\n");
            text += QStringLiteral("were created successfully!");
            m_prompt.ShowMessage(text, QStringLiteral("Ready"), MessageIcon::Information);
        }
        // Only now: the disc files above are named after the inputs of the run.
        RemoveAllFiles();
        EnableControls(true);
        m_conversionInProgress = false;
    }
    if (m_setAsideDiscFormat > kFormatRM) {
        m_settings.outputFormat = m_setAsideDiscFormat;
        m_setAsideDiscFormat = 0;
        emit outputFormatChanged(m_settings.outputFormat);
    }
    emit jobEnded();
}

// Disc authoring and burning are not part of this build: the converted MPEG files are
// moved from the intermediate folder into the output folder, so nothing is lost.
void CTrovikVideoConverter1Dlg::FinishDiscRunWithoutDisc() {
    WriteLog(L"Disc creation is not available: keeping the converted files");
    QStringList kept;
    QStringList notMoved;
    for (int i = 0; i < m_createdFiles.size(); ++i) {
        const QString& from = m_createdFiles[i];
        if (!OutputExists(from))
            continue;
        const int index = int(m_files.Paths().indexOf(m_runInputs.value(i)));
        const QString input = index >= 0 ? m_files.Paths().value(index)
                                         : i < m_files.Count() ? m_files.Paths().value(i) : QString();
        QString planned = PlanOutputPath(m_settings.outputFolder, input.isEmpty() ? from : input, kFormatMPEG, i);
        // The discs of a split keep their numbers: "clip_new_1.mpg", "clip_new_2.mpg".
        static const QRegularExpression part(QStringLiteral("^\\d+_(\\d+)\\.mpg$"));
        if (const auto m = part.match(QFileInfo(from).fileName()); m.hasMatch() && !input.isEmpty())
            planned = videolib::PartFileName(planned, m.captured(1).toInt());
        QDir().mkpath(m_settings.outputFolder);
        // Never a cut file under the final name: a copy to another volume goes to a temporary
        // name first, and nothing is replaced (a name taken meanwhile gets a number).
        QString error;
        const QString to = MoveIntoPlace(from, MakeUniqueOutputPath(planned), &error);
        if (!to.isEmpty()) {
            kept << to;
        } else {
            WriteLog(L"Cannot move %s to %s: %s", from, planned, error);
            notMoved << MakeUniqueOutputPath(planned); // the intermediate file goes at the next clean-up
        }
    }
    m_createdFiles = kept;
    QString text = QStringLiteral("Disc creation is not available in this version yet.\n\n");
    if (kept.isEmpty() && notMoved.isEmpty()) {
        text += QStringLiteral("No file could be converted.");
    } else if (!kept.isEmpty()) {
        text += QStringLiteral("The converted MPEG files were kept:\n");
        for (const QString& f : kept)
            text += QLatin1Char('"') + f + QStringLiteral("\"\n");
    }
    if (!notMoved.isEmpty()) {
        text += QStringLiteral("\nThese converted files could not be written (is the output folder writable?):\n");
        for (const QString& f : notMoved)
            text += QLatin1Char('"') + f + QStringLiteral("\"\n");
    }
    m_refused += int(notMoved.size());
    m_prompt.ShowMessage(text, MessageCaption::Information(),
                         kept.isEmpty() ? MessageIcon::Error : MessageIcon::Information);
}

void CTrovikVideoConverter1Dlg::OnButtonStop() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnButtonStop");
    m_progress.SetCancelled(true);
    WriteLog(L"Cancelling conversion");
    WriteLog(L"ResetCallbacks");
    StopFlag::Instance().Set(true);
    m_prompt.ShowMessage(QStringLiteral("Conversion canceled by user!"), MessageCaption::Message(),
                         MessageIcon::Information);
    SetStatusLine(QStringLiteral("Conversion canceled!"));
    SetProgressBar(0);
    SetStatusLine(QStringLiteral("Completed: 0.00%"));
    EnableControls(true);
    m_conversionInProgress = false;
    CleanTempFiles();
    m_busy = false;
    emit jobEnded();
}

