#pragma once
// One batch of the second engine: the input list converted in process with the video
// library, one file after another, on the calling (worker) thread. It reaches the window
// only through an IJobHost whose calls run on the window thread (WorkerJobHost).
#include "formats/AppSettings.h"
#include "formats/FormatTables.h"
#include "workflow/Job.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace videolib {
class VideoFile;
}

// What a batch converts, copied from the window when the run starts.
struct SecondEngineRun {
    struct Input {
        int index = 0; // in the window's list (names the disc formats' outputs)
        QString path;
        qint64 durationMs = 0; // as the list knows it
    };
    int format = kFormatAVI; // OutputFormatIndex
    AppSettings settings;
    int dvdBitRate = 0; // this run's DVD video bit rate, kbit/s
    QString folder;     // where the outputs go; empty: a new work folder (discs), else home
    QList<Input> inputs;
};

struct SecondEngineResult {
    // Done: the batch went through its list (files may have been refused on the way);
    // Failed: it ended on an error it has shown; Stopped: the user stopped it or declined.
    JobEnd end = JobEnd::Done;
    QStringList created;       // outputs made, in order
    QStringList createdInputs; // the input of each
    QStringList failed;        // outputs that could not be made
    int refusedInputs = 0;     // inputs that are missing or no video
    QString status;            // the status line to leave; empty: the default of `end`
};

// Runs the batch. `input` is the engine's reader object; `stopRequested` is polled between
// frames. Never throws.
SecondEngineResult RunSecondEngine(const SecondEngineRun& run, videolib::VideoFile& input, IJobHost& host,
                                   const std::function<bool()>& stopRequested);

// The output path, checked by creating it: a folder that cannot be written gives the same
// name in the user's videos folder, and failing that in "My Videos" in the home folder.
void AdjustOutFile(QString& outFile);
