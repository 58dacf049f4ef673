#pragma once
// Clone: copies a DVD-Video source (a drive, a folder or an ISO image) into a private work
// folder with DVDtoHD, waits for a blank disc that takes its image in the target drive, and
// burns the folder there with the burning kit; or, for the disc image target, writes the
// image "<label>.iso" (or "<label>(N).iso") into the output folder. The work folder is
// removed at the end whatever the outcome.
//
// Threads: Start, Cancel and the end run on the job's (the model's) thread. The copy runs on a
// worker thread, so the window stays live throughout, not just between mebibytes; the wait
// for a disc is a modal wait of the prompt on the job's thread; the burn runs on a second
// worker thread. Workers report through a host that posts to the job's thread, and the
// burning kit's host is pointed at it for the burn. finished comes after the worker ended
// and the work folder is gone; the end message is the outcome's.
#include "dvdtools/DvdToHd.h"
#include "workflow/Job.h"
#include "workflow/WorkerJobHost.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace dvdtools {

// The texts written into the burned file system besides the label.
inline QString CloneIdentificationText() { return QStringLiteral("Trovik DVD Creator Pro"); }

// The wait text for a disc that must take `imageBytes`.
QString WaitForDiscText(std::int64_t imageBytes);

// Folders under which a clone makes its private work folder, in the order they are tried:
// the temporary folder (TemporaryFolder, with its fall-backs), then a folder of this user on
// every other mounted local writable volume (its temporary, home or videos folder when one
// lies there, else its mount point).
QStringList CloneWorkParents();

// The image's file name (without ".iso") for a disc label: the label made fit for a name
// (disc::CleanLabel); "DVD" for a label with nothing left.
QString ImageBaseName(const QString& label);

struct CloneRequest {
    QString source;       // the Clone source entry's drive: device, folder or image path
    QString target;       // a recorder's device, disc::kImageFileDevice, or empty (none chosen)
    QString outputFolder; // where the image target writes its file
    QStringList workParents;          // empty: CloneWorkParents()
    DVDtoHD::FreeSpaceProbe freeSpace; // empty: the volume's free space (tests replace it)
    // The image size of the copied folder; empty: hdtodvdGetFolderSize (tests replace it).
    std::function<std::int64_t(const QString& folder, const QString& label)> imageSize;
};

class CloneJob : public Job {
    Q_OBJECT
public:
    CloneJob(IJobHost& host, CloneRequest request, QObject* parent = nullptr);
    // Stops a running worker and waits for it.
    ~CloneJob() override;

    bool Copying() const { return m_stage == Stage::Copying; }
    bool Burning() const { return m_stage == Stage::Burning; }
    // Set when the user cancelled the wait for a disc: the drives are not rescanned then.
    bool SkipRescan() const { return m_skipRescan; }
    // The private work folder (it holds VIDEO_TS); empty before the copy and once removed.
    QString WorkFolder() const { return m_workRoot; }
    // The source's label, the label of the burned disc.
    QString Label() const { return m_label; }

protected:
    void OnStart() override;
    // The Stop button: stops the copy while copying, the burn while burning, the wait for a
    // disc while waiting.
    void OnCancel() override;
    JobOutcome StoppedBeforeStart() const override;
    // Joins the worker and removes the work folder.
    void JoinWorkers() override;

private:
    enum class Stage { Idle, Copying, Waiting, Burning, Ended };
    struct CopyResult {
        int code = kDvdToHdCopied;
        QString error;
        std::int64_t imageBytes = 0;
    };

    CopyResult CopyOnWorker();
    void CopyEnded(const CopyResult& result);
    void BurnEnded(int result);
    void Finish(JobEnd end, const QString& text, const QStringList& created = {});

    CloneRequest m_request;
    // The host of both workers (the copy's and the burning kit's). Reports are posted to the
    // job's thread, never waited for there, since the job's thread may be joining the worker
    // (a stop, the destructor); a question waits for its answer.
    WorkerJobHost m_workerHost;
    DVDtoHD m_copy;
    std::thread m_worker;
    std::atomic<Stage> m_stage{Stage::Idle};
    bool m_skipRescan = false;
    QString m_workRoot;
    QString m_label;
};

} // namespace dvdtools
