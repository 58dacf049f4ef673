#pragma once
// Where a conversion to DVD, VCD or SVCD goes on: the disc job that turns the converted
// MPEG files into a disc (the DVD job for DVD, the CD burn for VCD and SVCD).
//
// The window model calls its DiscJobFactory on the model's thread once the conversion job
// has finished, its worker has ended and the engine went through its whole list (not
// stopped, not ended by an error). A job returned is started at once as the second step of
// the run (ConversionRun), reporting through `host` (the last quarter of the bar), and the
// run ends when that job finishes (the model restores the window and deletes the
// intermediate files then). No factory, or a null job, keeps the converted files in the
// output folder.
#include "formats/FormatTables.h"
#include "workflow/Job.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct DiscRun {
    int format = kFormatDVD;  // kFormatDVD, kFormatVCD or kFormatSVCD
    QStringList files;        // the converted MPEG files (intermediate, deleted after the job)
    QStringList inputs;       // the input each was made from
    QStringList failedFiles;  // outputs of the conversion that did not come out
    QString workFolder;       // the disc job's work folder (ends with '/'); empty: none chosen
    QString scratchFolder;    // where it may put large scratch files (ends with '/'); may be empty
    QString outputFolder;     // the user's output folder
    int dvdBitRate = 0;       // DVD: the video bit rate of the run, kbit/s
    int cdCount = 1;          // VCD/SVCD: the CDs the converted file needs (ComputeCdCount)
    qint64 totalDurationMs = 0;
};

using DiscJobFactory = std::function<std::unique_ptr<Job>(IJobHost& host, const DiscRun& run)>;
