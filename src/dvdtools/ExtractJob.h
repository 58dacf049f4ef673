#pragma once
// The Extract job: one title of a DVD-Video source (the main movie the drive lists show,
// unless the plan names another) into one video file. Start checks the room on the output
// folder's volume, reads the source's title sets, checks that the output folder can be
// written (all on the model's thread), then merges the cells the title plays into a
// temporary file of ours on a merge thread; when the merge is complete the job hands that file to a conversion job made by its
// owner and ends when that conversion ends. The merge file is deleted on every ending.
//
// Progress: the merge fills the job's bar from 0 to 50 ("Merge DVD video files into one
// file... Completed: x.xx%"); the conversion's own 0..100 is placed in 50..100.
//
// Thread contract: construct, Start, Cancel and the destructor on the model's thread; the
// host is called on that thread only (the merge thread posts its progress there). finished
// is emitted once, on the model's thread, after the merge thread has been joined and the
// conversion job has finished.
#include "dvdtools/ExtractMerge.h"
#include "dvdtools/ExtractPlanning.h"
#include "workflow/Job.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace dvdtools {

struct ExtractPlan {
    QString source;       // a drive, a DVD-Video folder or an image (ChooseExtractSource)
    QString outputFolder; // where the video file goes
    int format = 0;       // 0 AVI, 1 MPEG, 2 WMV, 3 RM: the conversion's format
    // Free space of the output folder's volume; VolumeSpaceOf unless replaced (tests).
    std::function<VolumeSpace(const QString& folder)> volumeSpace;
    // The disc's title to extract (numbered as a player numbers them); 0: the main movie,
    // the longest title, as the drive lists show the source.
    int title = 0;
};

// Makes the conversion of the merge file into `outputPath` (the owner's Convert machinery:
// one input, one output, the plan's format). The job returned is started by the Extract job,
// which owns it, cancels it on Stop and ends with its outcome (a stop ends without the
// conversion's message: the Extract tab's Stop says nothing). Null: the conversion could
// not be set up (the job then ends Failed).
using ExtractConversionFactory =
    std::function<std::unique_ptr<Job>(IJobHost& host, const QString& mergeFile, const QString& outputPath)>;

class ExtractJob : public Job, private MergeListener {
    Q_OBJECT
public:
    ExtractJob(IJobHost& host, ExtractPlan plan, ExtractConversionFactory convert, QObject* parent = nullptr);
    ~ExtractJob() override;

    // What Start found and chose; valid after Start. MergePath stays set after the merge
    // file has been deleted.
    const AllMainDVDVideoFiles& Files() const { return m_files; }
    int Title() const { return m_title; }
    int TitleSet() const { return m_titleSet; }
    QString Label() const { return m_label; }
    QString MergePath() const { return m_mergePath; }
    // The conversion's output file; set when the merge is complete.
    QString OutputPath() const { return m_outputPath; }

signals:
    // The merge of `bytes` starts now; the title lasts `seconds` (as the lists show it).
    void mergeStarting(qint64 bytes, double seconds);
    // The merge is complete and the conversion starts now (the owner maps its progress).
    void conversionStarting(const QString& mergeFile, const QString& outputPath);

protected:
    void OnStart() override;
    void OnCancel() override;
    void JoinWorkers() override;

private:
    bool MergeStopRequested() override;       // merge thread
    void OnMergeProgress(double percent) override; // merge thread
    void OnMergeEnded(const MergeResult& result); // model's thread
    void ConvertRippedVideo();
    void OnConversionEnded(const JobOutcome& outcome);
    void Refuse(const QString& message, const QString& logText);
    void Finish(JobOutcome outcome);
    void DeleteMergeFile();

    ExtractPlan m_plan;
    ExtractConversionFactory m_convert;
    AllMainDVDVideoFiles m_files;
    int m_title = 0;
    int m_titleSet = 0;
    QString m_label;
    QString m_mergePath;
    QString m_mergeFolder; // the private work folder holding the merge file
    bool m_mergeFileOurs = false; // created by us and not yet deleted
    QString m_outputPath;
    bool m_outputExistedBefore = false;
    std::thread m_merge;
    std::unique_ptr<JobShareHost> m_conversionHost; // the conversion's half of the bar
    std::unique_ptr<Job> m_conversion;
};

} // namespace dvdtools
