/*
 * Runs the Extract job. OnStart checks the space, opens the source, then chooses the title and its
 * video, and checks damage, scrambling and the output folder; each refusal ends through Refuse. It
 * then creates a private merge file and starts a merge thread, which polls MergeStopRequested,
 * reports through OnMergeProgress and has its end posted back to the job's thread as OnMergeEnded.
 * A complete merge leads to ConvertRippedVideo, which builds and starts the conversion job, and
 * that job's finished signal leads to OnConversionEnded. Every ending passes through Finish, which
 * deletes the merge file and folder before End.
 */
#include "dvdtools/ExtractJob.h"

#include "dvdtools/ExtractPlanning.h"
#include "shell/Log.h"
#include "shell/PrivateFolders.h"
#include "shell/TempFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace dvdtools {
namespace {

const QString kMergeStatus = QStringLiteral("Merge DVD video files into one file...");
const QString kMergeProblem =
    QStringLiteral("Problem while converting DVD files to a single output video. Please try again.");

// Creates the merge file new and empty, readable by this user only; never through a link
// or over an existing entry. -1 when it cannot be made.
int CreateMergeFile(const QString& path) {
    // O_EXCL makes the open fail on any existing entry, a link included, and mode 0600 keeps the
    // file to this user.
    const QByteArray name = QFile::encodeName(path);
    return ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

} // namespace

ExtractJob::ExtractJob(IJobHost& host, ExtractPlan plan, ExtractConversionFactory convert, QObject* parent)
    : Job(host, parent), m_plan(std::move(plan)), m_convert(std::move(convert)) {}

// Cancel comes first, so the merge thread, which polls MergeStopRequested, can end before the
// join. The conversion is reset before the host it was given by reference, and the merge file goes
// last, once no thread uses it.
ExtractJob::~ExtractJob() {
    Cancel();
    JoinWorkers();
    m_conversion.reset();
    m_conversionHost.reset();
    DeleteMergeFile();
}

void ExtractJob::OnStart() {
    WriteLog(L"ExtractJob::Start(%s)", m_plan.source);

    WriteLog(L"check if space available");
    // The plan's probe, when set, replaces VolumeSpaceOf.
    const VolumeSpace volume = m_plan.volumeSpace ? m_plan.volumeSpace(m_plan.outputFolder)
                                                  : VolumeSpaceOf(m_plan.outputFolder);
    if (const QString message = ExtractSpaceMessage(volume); !message.isEmpty()) {
        Refuse(message, QStringLiteral("Not enough space on %1").arg(volume.root));
        return;
    }

    WriteLog(L"get VOB files of the main video");
    Host().SetJobStatus(QStringLiteral("Recognize DVD video files..."));
    QString error;
    const std::unique_ptr<disc::DvdSource> source = disc::DvdSource::Open(m_plan.source, error);
    // DescribeDvdSource runs only if the source opened, so error holds the text of whichever step
    // failed.
    const std::optional<DriveEntry> entry = source ? DescribeDvdSource(m_plan.source, error) : std::nullopt;
    if (!source || !entry) {
        Refuse(QStringLiteral("DVD is corrupted or not inserted.\n\n") + error,
               QStringLiteral("No DVD or files on DVD are not in DVD format"));
        return;
    }
    m_label = source->Label();
    const TitleChoiceResult title = ChooseExtractTitle(entry->titles, entry->mainTitle, m_plan.title);
    // A title of 0 or less means no usable title; the result carries both the user's message and
    // the log text.
    if (title.title <= 0) {
        Refuse(title.message, title.logText);
        return;
    }
    m_title = title.title;
    m_titleSet = title.titleSet;
    const double titleSeconds = title.seconds;
    WriteLog(L"Title %d (title set %d) is extracted", m_title, m_titleSet);
    m_files = SelectDiscTitleVideo(*source, m_title);
    // A listing with zero total bytes is treated the same as one with no files.
    if (m_files.IsEmpty() || m_files.TotalBytes() <= 0) {
        Refuse(NoVideoMessage(), QStringLiteral("Title %1 has no video data").arg(m_title));
        return;
    }
    // Damage anywhere in the description refuses the source, not only damage in the chosen title.
    if (!entry->damaged.isEmpty()) {
        Refuse(QStringLiteral("This DVD's video is damaged or incomplete, so it cannot be extracted.\n\n") +
                   entry->damaged,
               QStringLiteral("Damaged source: %1").arg(entry->damaged));
        return;
    }
    // Only the chosen title's set is tested for scrambling.
    if (source->TitleSetScrambled(m_titleSet)) {
        Refuse(disc::EncryptedDiscMessage(), QStringLiteral("Title set %1 is encrypted").arg(m_titleSet));
        return;
    }

    // The conversion writes into the output folder: a folder that cannot take the file is
    // said now, not after the merge.
    if (const QString problem = OutputFolderProblem(m_plan.outputFolder); !problem.isEmpty()) {
        Refuse(problem, QStringLiteral("The output folder %1 cannot be written").arg(m_plan.outputFolder));
        return;
    }

    Host().SetJobStatus(kMergeStatus);
    Host().SetJobProgress(0);
    // The merge file (a whole title, gigabytes) lives in a private work folder of this run,
    // which the run's journal names, so a killed run's copy goes at the next start.
    QStringList tried;
    // `tried` collects the places attempted, which the refusal names when none of them worked.
    m_mergeFolder = MakeTempWorkFolder(QStringLiteral("extract"), &tried);
    if (m_mergeFolder.isEmpty()) {
        WriteLog(L"can't create temp merge file");
        const QString why = QStringLiteral("Cannot create a work folder in %1").arg(tried.join(QStringLiteral(", ")));
        Refuse(kMergeProblem + QStringLiteral("\n\n") + why, why);
        return;
    }
    m_mergePath = MakeTempFileName(m_mergeFolder);
    const int fd = CreateMergeFile(m_mergePath);
    if (fd < 0) {
        // errno is read right after the failed open, before any other call can change it.
        const QString why = QStringLiteral("Cannot create %1: %2").arg(m_mergePath, GetSystemErrorText(errno));
        WriteLog(L"can't create temp merge file");
        Refuse(kMergeProblem + QStringLiteral("\n\n") + why, why);
        return;
    }
    // Set only once the file exists, so Finish and the destructor delete only a file this job
    // created.
    m_mergeFileOurs = true;
    MergeRequest request;
    request.source = m_plan.source;
    request.files = m_files;
    request.mergePath = m_mergePath;
    // The open descriptor travels in the request; this job never closes it.
    request.mergeFd = fd;
    emit mergeStarting(m_files.TotalBytes(), titleSeconds);
    // self turns null when the job is destroyed, which is what lets the posted call be skipped.
    QPointer<ExtractJob> self(this);
    // The end callback runs on the merge thread. Posting with Qt::QueuedConnection moves
    // OnMergeEnded onto the job's thread.
    m_merge = StartMergeThread(std::move(request), *this, [self](const MergeResult& result) {
        // Posted to the job's thread; dropped when the job is gone.
        QMetaObject::invokeMethod(
            self.data(), [self, result] { if (self) self->OnMergeEnded(result); }, Qt::QueuedConnection);
    });
}

// The merge needs no call here, because the merge thread polls IsCancelled through
// MergeStopRequested.
void ExtractJob::OnCancel() {
    WriteLog(L"ExtractJob::Cancel");
    if (m_conversion)
        m_conversion->Cancel();
}

bool ExtractJob::MergeStopRequested() { return IsCancelled(); }

// Called on the merge thread; the host is used only inside the queued lambda on the job's thread.
void ExtractJob::OnMergeProgress(double percent) {
    QPointer<ExtractJob> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, percent] {
            // Skipped after a cancel or an end, or once the conversion exists, so a late merge
            // report cannot overwrite the conversion's progress.
            if (!self || self->IsCancelled() || self->HasEnded() || self->m_conversion)
                return;
            self->Host().SetJobCompleted(kMergeStatus, percent);
        },
        Qt::QueuedConnection);
}

void ExtractJob::OnMergeEnded(const MergeResult& result) {
    // Joined first, so the merge thread no longer runs when the merge file is converted or
    // deleted.
    JoinWorkers();
    if (HasEnded())
        return;
    // A cancel outweighs a complete merge; a stopped end carries no message.
    if (IsCancelled() || result.end == MergeResult::End::Stopped) {
        JobOutcome stopped;
        stopped.end = JobEnd::Stopped;
        Finish(stopped);
        return;
    }
    if (result.end == MergeResult::End::Failed) {
        JobOutcome failed;
        failed.end = JobEnd::Failed;
        failed.message = result.error;
        Finish(failed);
        return;
    }
    ConvertRippedVideo();
}

void ExtractJob::ConvertRippedVideo() {
    WriteLog(L"ExtractJob::ConvertRippedVideo");
    QDir().mkpath(m_plan.outputFolder);
    m_outputPath = ExtractOutputPath(m_plan.outputFolder, m_label, m_plan.format);
    // Recorded before the conversion starts, so a stop deletes the output only if this run created
    // it.
    m_outputExistedBefore = QFileInfo::exists(m_outputPath);
    // The conversion reports through this host, which places its progress in 50..100 of the job's
    // bar.
    m_conversionHost = std::make_unique<JobShareHost>(Host(), 50, 100);
    // A missing factory and a null job both end Failed with the merge problem message.
    std::unique_ptr<Job> conversion = m_convert ? m_convert(*m_conversionHost, m_mergePath, m_outputPath) : nullptr;
    if (!conversion) {
        JobOutcome failed;
        failed.end = JobEnd::Failed;
        failed.message = kMergeProblem;
        Finish(failed);
        return;
    }
    m_conversion = std::move(conversion);
    Job* running = m_conversion.get();
    // Capturing `running` makes the handler ignore a finished signal from a conversion that
    // m_conversion no longer holds.
    connect(running, &Job::finished, this, [this, running](const JobOutcome& outcome) {
        if (m_conversion.get() == running)
            OnConversionEnded(outcome);
    });
    emit conversionStarting(m_mergePath, m_outputPath);
    WriteLog(L"Start NewBackgroundTaskThread");
    // Connected before Start, so a conversion that ends inside Start is still seen.
    running->Start();
}

void ExtractJob::OnConversionEnded(const JobOutcome& outcome) {
    if (HasEnded())
        return;
    if (m_conversion)
        m_conversion.release()->deleteLater(); // it is inside its finished signal
    JobOutcome ended = outcome;
    // A conversion that reports Done after the user cancelled counts as Stopped.
    if (IsCancelled() && ended.end == JobEnd::Done)
        ended.end = JobEnd::Stopped;
    // A stopped end carries no message or status, so Stop ends silently.
    if (ended.end == JobEnd::Stopped) {
        ended.message.clear();
        ended.status.clear();
    }
    // The conversion's own words name the merge file, which means nothing to the user: the
    // failure is said of the title.
    if (ended.end == JobEnd::Failed && ended.message.isEmpty()) {
        ended.message = QStringLiteral("Title %1 of the DVD was read, but it could not be converted into %2: the "
                                       "encoder failed on it.")
                            .arg(m_title)
                            .arg(QDir::toNativeSeparators(m_outputPath));
        // The failed-file list is cleared along with the replaced message.
        ended.failedFiles.clear();
    }
    // A stopped conversion must not leave a cut file under the movie's name.
    if (ended.end == JobEnd::Stopped && !m_outputExistedBefore && !ended.createdFiles.contains(m_outputPath) &&
        QFileInfo::exists(m_outputPath)) {
        WriteLog(L"Delete File: %s", m_outputPath);
        QFile::remove(m_outputPath);
    }
    Finish(ended);
}

void ExtractJob::Refuse(const QString& message, const QString& logText) {
    WriteLog(L"%s", logText);
    // The status returns to Ready before the refusal ends the job.
    Host().SetJobStatus(QStringLiteral("Ready"));
    JobOutcome refused;
    refused.end = JobEnd::Refused;
    refused.message = message;
    Finish(refused);
}

void ExtractJob::Finish(JobOutcome outcome) {
    // Returns without effect once the job has ended, so only the first outcome is delivered.
    if (HasEnded())
        return;
    if (m_mergeFileOurs) {
        WriteLog(L"delete ripped DVD files");
        Host().SetJobStatus(QStringLiteral("Clear temporary files..."));
        DeleteMergeFile();
        // A Done end keeps the cleanup status; every other end goes back to Ready.
        if (outcome.end != JobEnd::Done)
            Host().SetJobStatus(QStringLiteral("Ready"));
    }
    End(std::move(outcome));
}

void ExtractJob::DeleteMergeFile() {
    if (m_mergeFileOurs) {
        // The flag is cleared before removing, so a second call never retries the file.
        m_mergeFileOurs = false;
        if (QFileInfo(m_mergePath).isFile() && !QFile::remove(m_mergePath))
            WriteLog(L"Cannot delete %s", m_mergePath);
    }
    // The folder is removed whenever it is known, even when the file flag was already clear.
    if (!m_mergeFolder.isEmpty() && !RemoveTreeNoFollow(m_mergeFolder))
        WriteLog(L"Cannot delete %s", m_mergeFolder);
    m_mergeFolder.clear();
}

void ExtractJob::JoinWorkers() {
    // A second call finds the thread no longer joinable and does nothing.
    if (m_merge.joinable())
        m_merge.join();
}

} // namespace dvdtools
