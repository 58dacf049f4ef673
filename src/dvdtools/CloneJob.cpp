/*
 * Copies a DVD video to a work folder and burns it to a disc or writes it as an image file. Two
 * worker threads run one after the other in the same member. The copy thread picks a work folder
 * with room, and its result is posted back to the job's thread as CopyEnded. CopyEnded then checks
 * the image destination or waits for a fitting disc, and starts the burn thread, whose result
 * arrives as BurnEnded. Each handler joins the finished thread first. The stage field tells
 * OnCancel whether the burn must be stopped explicitly. The destructor joins and removes the work
 * folder.
 */
#include "dvdtools/CloneJob.h"

#include "disc/BurnerLibrary.h"
#include "disc/BurningKit.h"
#include "disc/VolumeLabel.h"
#include "shell/PrivateFolders.h"
#include "platform/Volumes.h"
#include "shell/Log.h"
#include "shell/TempFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <unistd.h>

namespace dvdtools {
namespace {

constexpr std::int64_t kSingleLayerBytes = 4700000000LL;

} // namespace

QString WaitForDiscText(std::int64_t imageBytes) {
    // Sizes above 4,700,000,000 bytes ask for a dual-layer disc: 5,000,000,000 bytes does, and
    // 4,000,000,000 does not.
    return imageBytes > kSingleLayerBytes
               ? QStringLiteral("Waiting for disc...\nYou need a blank DVD DL disc")
               : QStringLiteral("Waiting for disc...\nYou need a blank DVD R/RW, DVD DL or DVD-RAM disc");
}

QStringList CloneWorkParents() {
    // The temporary folder comes first, then one writable folder of ours on each other writable
    // local volume. Volumes sharing its root and duplicate folders are skipped.
    const QString temp = TemporaryFolder();
    QStringList parents{temp};
    const QString tempVolume = VolumeSpaceOf(temp).root;
    for (const VolumeInfo& v : ListLocalVolumes()) {
        if (v.readOnly || v.root == tempVolume)
            continue;
        const QString folder = WritableFolderOn(v);
        if (!folder.isEmpty() && !parents.contains(folder))
            parents << folder;
    }
    return parents;
}

QString ImageBaseName(const QString& label) { return disc::CleanLabel(label, disc::kLabelFileNameBytes); }

CloneJob::CloneJob(IJobHost& host, CloneRequest request, QObject* parent)
    : Job(host, parent), m_request(std::move(request)), m_workerHost(*this, host, WorkerReports::Post),
      m_copy(&m_workerHost, &Token()) {
    // An explicit list, for example a test's, is kept; only an empty one is filled from the
    // volumes.
    if (m_request.workParents.isEmpty())
        m_request.workParents = CloneWorkParents();
    if (m_request.freeSpace)
        m_copy.SetFreeSpaceProbe(m_request.freeSpace);
}

CloneJob::~CloneJob() {
    if (m_worker.joinable()) {
        // A running thread is stopped before the join: the copy through the token, and the burn
        // through its own stop call.
        Cancel(); // the copy stops with the job's token
        hdtodvdBurnFolderStop();
    }
    JoinWorkers();
}

void CloneJob::JoinWorkers() {
    if (m_worker.joinable())
        m_worker.join();
    // The folder is cleared after removal, so a second call only joins.
    if (!m_workRoot.isEmpty()) {
        RemoveFolder(m_workRoot);
        m_workRoot.clear();
    }
}

JobOutcome CloneJob::StoppedBeforeStart() const {
    JobOutcome stopped;
    stopped.end = JobEnd::Stopped;
    stopped.message = QStringLiteral("DVD copying canceled");
    return stopped;
}

void CloneJob::OnStart() {
    WriteLog(L"CloneJob::Start(%s -> %s)", m_request.source, m_request.target);
    if (m_request.target.isEmpty()) {
        Finish(JobEnd::Refused, QStringLiteral("No target drive is selected for the copy."));
        return;
    }
    m_stage = Stage::Copying;
    Host().SetJobProgress(0);
    // The result is posted back as a queued call, so CopyEnded runs on the job's thread; the
    // destructor's join keeps `this` alive until the thread ends.
    m_worker = std::thread([this] {
        const CopyResult result = CopyOnWorker();
        QMetaObject::invokeMethod(this, [this, result] { CopyEnded(result); }, Qt::QueuedConnection);
    });
}

CloneJob::CopyResult CloneJob::CopyOnWorker() {
    CopyResult result;
    // No-room is the starting result, so an empty list of parents ends as "Not enough free space".
    result.code = kDvdToHdNoRoom;
    // The work folder goes where there is room: the temporary folder first, then a folder of
    // ours on each other volume; a volume too small is left without a word.
    for (const QString& parent : m_request.workParents) {
        if (IsCancelled()) {
            result.code = kDvdToHdStopped;
            break;
        }
        const QString root = MakePrivateWorkFolder(parent, QStringLiteral("clone"));
        if (root.isEmpty()) {
            WriteLog(L"Clone: no work folder can be made in %s", parent);
            continue;
        }
        const QString videoTs = root + QStringLiteral("/VIDEO_TS");
        if (!QDir().mkdir(videoTs)) {
            RemoveFolder(root);
            continue;
        }
        QString label;
        result.code = m_copy.Run(m_request.source, videoTs, label);
        result.error = m_copy.ErrorText();
        WriteLog(L"Clone: copy into %s ended with %d", root, result.code);
        // Only a lack of room moves on to the next volume; any other result, failures included,
        // keeps this folder as the work root so JoinWorkers removes it later.
        if (result.code == kDvdToHdNoRoom) {
            RemoveFolder(root);
            continue;
        }
        m_workRoot = root; // read on the job's thread only after CopyEnded
        m_label = label;
        break;
    }
    // A cancel that comes just as the copy finishes still counts as stopped.
    if (result.code == kDvdToHdCopied && IsCancelled())
        result.code = kDvdToHdStopped;
    if (result.code == kDvdToHdCopied) {
        const QString id = CloneIdentificationText();
        std::int64_t bytes = 0;
        if (m_request.imageSize)
            bytes = m_request.imageSize(m_workRoot, m_label);
        else
            hdtodvdGetFolderSize(m_workRoot, m_label, id, id, bytes);
        result.imageBytes = bytes;
    }
    return result;
}

void CloneJob::CopyEnded(const CopyResult& result) {
    if (m_worker.joinable())
        m_worker.join();
    Host().SetJobStatus(QString());
    switch (result.code) {
    case kDvdToHdCopied: break;
    case kDvdToHdNoDvdVideo:
        Finish(JobEnd::Failed, QStringLiteral("Couldn't find any DVD Video discs"));
        return;
    case kDvdToHdStopped:
        Finish(JobEnd::Stopped, QStringLiteral("DVD copying canceled"));
        return;
    case kDvdToHdNoDestination:
        Finish(JobEnd::Failed, QStringLiteral("Destination folder doesn't exist"));
        return;
    case kDvdToHdNoRoom:
        Finish(JobEnd::Failed, QStringLiteral("Not enough free space on target disk"));
        return;
    default: Finish(JobEnd::Failed, result.error); return;
    }
    if (result.imageBytes <= 0) {
        Finish(JobEnd::Failed, QStringLiteral("DVD Video is corrupt"));
        return;
    }

    // The 64-bit size is split into two 32-bit halves: 5,000,000,000 gives high 1 and low
    // 0x2A05F200.
    const auto low = std::uint32_t(std::uint64_t(result.imageBytes) & 0xFFFFFFFFu);
    const auto high = std::uint32_t(std::uint64_t(result.imageBytes) >> 32);
    QString accepted;
    if (m_request.target == disc::kImageFileDevice) {
        // Nothing to wait for: the image goes into the output folder, next to what is there.
        const QString folder = QFileInfo(m_request.outputFolder).absoluteFilePath();
        if (m_request.outputFolder.isEmpty() || !QFileInfo(folder).isDir()) {
            Finish(JobEnd::Failed, QStringLiteral("The output folder %1 doesn't exist").arg(folder));
            return;
        }
        hdtodvdSetImageDestination(folder, ImageBaseName(m_label));
        if (hdtodvdCheckDevice(m_request.target, low, high, accepted) != 0) {
            Finish(JobEnd::Failed, QStringLiteral("Not enough free space for the disc image in %1").arg(folder));
            return;
        }
    } else {
        m_stage = Stage::Waiting;
        const QString target = m_request.target;
        // The condition is polled while the prompt shows; a Stop makes it true so the wait ends,
        // and the later cancel check turns that into a stop.
        const bool ready = Host().Prompt().WaitUntil(WaitForDiscText(result.imageBytes), [&] {
            // A Stop ends the wait as well; the copy then ends as stopped below.
            return IsCancelled() || hdtodvdCheckDevice(target, low, high, accepted) == 0;
        });
        if (!ready) {
            WriteLog(L"Clone: the wait for a disc was cancelled");
            // A wait cancelled from the prompt ends quietly, with no message and without the
            // rescan.
            m_skipRescan = true;
            Finish(JobEnd::Stopped, QString());
            return;
        }
    }
    if (IsCancelled()) {
        Finish(JobEnd::Stopped, QStringLiteral("DVD copying canceled"));
        return;
    }

    m_stage = Stage::Burning;
    const QString folder = m_workRoot;
    const QString label = m_label;
    // The folder and label are captured by value, so the burn thread does not read the members the
    // job's thread may change.
    m_worker = std::thread([this, folder, label, accepted] {
        WriteLog(L"MainButtonBurnDVDFromFolderThread");
        // The kit's reports go through the worker host only for this thread's burn, and the host
        // is unset again afterwards.
        SetBurningKitHost(&m_workerHost);
        const QString id = CloneIdentificationText();
        // The job's stop reaches the burn from its start, also one raised before it began.
        const int result = hdtodvdBurnFolder(folder, label, id, id, accepted, &Token());
        SetBurningKitHost(nullptr);
        QMetaObject::invokeMethod(this, [this, result] { BurnEnded(result); }, Qt::QueuedConnection);
    });
}

void CloneJob::BurnEnded(int result) {
    if (m_worker.joinable())
        m_worker.join();
    Host().SetJobStatus(QString());
    if (result == 0) {
        // A successful burn to the image device names the image file that was written; a disc burn
        // has no file to name.
        const QString image = m_request.target == disc::kImageFileDevice ? hdtodvdLastImageFile() : QString();
        if (!image.isEmpty()) {
            // The image stands for the disc: the success dialog names it and opens its folder.
            Host().Prompt().ShowSuccess(image);
            Finish(JobEnd::Done, QString(), {image});
            return;
        }
        Finish(JobEnd::Done, QStringLiteral("DVD copying completed successfully"));
    } else if (result == 4) {
        Finish(JobEnd::Stopped, QStringLiteral("DVD copying canceled"));
    } else {
        Finish(JobEnd::Failed, QStringLiteral("An error occurred while burning"));
    }
}

void CloneJob::OnCancel() {
    WriteLog(L"CloneJob::Cancel");
    // The copy stops with the job's token.
    if (m_stage == Stage::Burning)
        hdtodvdBurnFolderStop();
}

void CloneJob::Finish(JobEnd end, const QString& text, const QStringList& created) {
    // The stage is set to Ended before End, so a later cancel no longer calls the burn stop.
    m_stage = Stage::Ended;
    JobOutcome outcome;
    outcome.end = end;
    outcome.message = text;
    outcome.createdFiles = created;
    End(outcome);
}

} // namespace dvdtools
