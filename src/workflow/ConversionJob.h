#pragma once
// The conversion run as a job: the external encoder converts the planned files one after
// another on a worker thread; when the encoder fails on a file, the second engine takes the
// run over from that file on the same worker (the files already made are kept). The worker ends first; then the one result of the
// run (files made, files that failed, stopped or not) arrives on the model's thread as
// finished(JobOutcome), with the details in Result().
//
// Progress: the job reports its own 0..100 to its host (a parent places it in its share of the
// bar), with the status line "<prefix> Completed: xx.xx%"; the bar never goes back, and after
// Cancel no percentage comes. The encoder's pings reach the job first; it hands them on to the
// `receiver` for the window's line beside the bar (file i of n, time left), not for the bar.
//
// Thread contract: construct, Start, Cancel and Result on the model's thread. The worker
// pings the job (which handles them on its own thread), asks through a WorkerJobHost and
// never touches the model otherwise. ConvertWithSecondEngine is called on the worker.
#include "engine/ConversionProgress.h"
#include "engine/EncodingParameters.h"
#include "engine/Pinger.h"
#include "workflow/ConversionPlan.h"
#include "workflow/Job.h"
#include "workflow/SecondEngineBatch.h"
#include "workflow/WorkerJobHost.h"

#include <QStringList>

#include <atomic>


struct ConversionResult {
    bool secondEngine = false; // the second engine did the run
    // The engine went through its whole list (not stopped, not ended by an error):
    // the files it made are to be reported and, for the disc formats, made into a disc.
    bool listEnded = false;
    QStringList createdInputs; // the input of each created file (outcome.createdFiles)
    int refusedInputs = 0;     // inputs the second engine refused
};

class ConversionJob : public Job, private PingReceiver {
    Q_OBJECT
public:
    // `receiver` (may be null) gets the encoder's pings after the job (normally the model);
    // `videoInput` is the second engine's reader object. Both must outlive the job.
    ConversionJob(IJobHost& host, ConversionPlan plan, PingReceiver* receiver, videolib::VideoFile& videoInput,
                  QObject* parent = nullptr);


    // The encoder failed on the worker (ConversionHost::FFMpegFailed): the second engine
    // takes the run over from the file that failed, on the worker, once the encoder's list
    // has stopped. Called on the worker.
    void ConvertWithSecondEngine();
    // The conversion job whose worker is the calling thread, or null.
    static ConversionJob* RunningOnThisThread();

    // Valid once finished has been emitted.
    const ConversionResult& Result() const { return m_result; }

protected:
    void OnStart() override;
    void OnCancel() override;
    JobOutcome StoppedBeforeStart() const override;

private:
    void Work(); // on the worker
    // A ping of the encoder's run (on the worker): handled on the job's thread.
    int OnPing(int value, Pinger* sender) override;
    JobOutcome CollectExternalRun(const QStringList& outputs);
    // Runs the second engine over the list from the input of the encoder's file `from` on
    // (all of it when `from` is negative), after the encoder's `made` outcome.
    void RunSecondEngineFrom(int from, const JobOutcome& made);
    bool StopRequested() const;

    ConversionPlan m_plan;
    PingReceiver* m_receiver;
    videolib::VideoFile& m_videoInput;
    WorkerJobHost m_workerHost;
    ConversionProgress m_progress; // the encoder's percentages as this job's 0..100
    // Written by the worker only, read on the model's thread after it has ended.
    ConversionResult m_result;
    JobOutcome m_outcome;
    std::atomic<bool> m_handedOver{false}; // the encoder failed: the second engine goes on
};
