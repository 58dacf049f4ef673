#include "workflow/ConversionJob.h"

#include "engine/BackgroundTaskThread.h"
#include "engine/ConvertTaskList.h"
#include "engine/SideBySide.h"
#include "engine/ThreadCall.h"
#include "shell/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QMetaObject>

#include <algorithm>

namespace {
thread_local ConversionJob* t_running = nullptr;

// Encodes at once for `titles`: as the machine's cores allow, or TROVIK_ENCODES when set
// (1: one after another).
int EncodesAtOnce(int titles) {
    bool ok = false;
    const int forced = qEnvironmentVariableIntValue("TROVIK_ENCODES", &ok);
    const int count = ok && forced > 0 ? std::min(forced, titles) : SideBySideEncodes(QThread::idealThreadCount(), titles);
    WriteLog(L"ConversionJob - %d of %d titles encoded at once", count, titles);
    return count;
}

const QString kCanceledByUser = QStringLiteral("Conversion canceled by user!");

// The ending of a stopped run: its one message, and the line the Stop leaves.
JobOutcome StoppedRun() {
    JobOutcome stopped;
    stopped.end = JobEnd::Stopped;
    stopped.message = kCanceledByUser;
    stopped.status = QStringLiteral("Completed: 0.00%");
    return stopped;
}

bool OutputExists(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}
} // namespace

ConversionJob::ConversionJob(IJobHost& host, ConversionPlan plan, PingReceiver* receiver,
                             videolib::VideoFile& videoInput, QObject* parent)
    : Job(host, parent), m_plan(std::move(plan)), m_receiver(receiver), m_videoInput(videoInput),
      m_workerHost(*this, host) {
    m_progress.SetFileCount(int(m_plan.inputs.size()));
    m_progress.SetCurrentFile(1);
    m_progress.SetStatusPrefix(m_plan.statusPrefix);
    m_progress.SetExtract(m_plan.extract);
    ConversionProgress::Hooks hooks;
    hooks.report = [this](double percent, const QString& prefix) { Host().SetJobCompleted(prefix, percent); };
    m_progress.SetHooks(std::move(hooks));
}

int ConversionJob::OnPing(int value, Pinger* sender) {
    return CallOnThreadOf(this, [&] {
        m_progress.OnPingMessage(value, sender); // the bar: this job's own report
        if (m_receiver) // the line beside the bar
            m_receiver->OnPing(value, sender);
        return 0;
    });
}

void ConversionJob::OnStart() {
    WriteLog(L"Start NewBackgroundTaskThread");
    // The worker's last act: the outcome it wrote is read on the job's thread after it.
    const bool started = NewBackgroundTaskThread([this] { Work(); }, [this] { End(m_outcome); });
    if (!started) {
        JobOutcome outcome;
        outcome.end = JobEnd::Failed;
        outcome.message = QStringLiteral("The conversion could not be started.");
        End(outcome);
    }
}

void ConversionJob::OnCancel() {
    WriteLog(L"ConversionJob::Cancel");
    m_workerHost.SetStopped(true);
    m_progress.SetCancelled(true);
}

JobOutcome ConversionJob::StoppedBeforeStart() const { return StoppedRun(); }

ConversionJob* ConversionJob::RunningOnThisThread() { return t_running; }

bool ConversionJob::StopRequested() const { return IsCancelled(); }

void ConversionJob::Work() {
    t_running = this;
    struct Leave {
        ~Leave() { t_running = nullptr; }
    } leave;
    if (m_plan.secondEngineOnly) {
        WriteLog(L"FFMpeg crashed so try with NCT Video Library");
        WriteLog(L"CTrovikVideoConverter1Dlg::FFMpegFailed");
        RunSecondEngineFrom(-1, JobOutcome());
        return;
    }
    // A DVD's titles are encoded side by side where the machine has the cores; every thread
    // of the run is this job's, for the second engine to find it.
    const auto makeList = [this] {
        ConvertTaskList made = m_plan.encodings.isEmpty()
                                   ? ConvertTaskList(m_plan.inputs, m_plan.outputs, m_plan.parameters, this, &Token())
                                   : ConvertTaskList(m_plan.inputs, m_plan.outputs, m_plan.encodings, this, &Token());
        if (m_plan.format == kFormatDVD)
            made.SetSideBySide(EncodesAtOnce(int(m_plan.inputs.size())), [this] { t_running = this; });
        return made;
    };
    ConvertTaskList list = makeList();
    list();
    QStringList outputs;
    for (const ConvertFileTask& task : list.Tasks())
        outputs << task.OutputPath(); // the names the tasks really used
    if (!m_handedOver) {
        // A DVD whose titles came out too big for the disc is encoded again, lower, before
        // it is authored (never found out at the burn).
        for (int round = 0; round < 2 && m_plan.dvdBudget && !StopRequested(); ++round) {
            qint64 bytes = 0;
            bool whole = true;
            for (const QString& output : outputs) {
                const QFileInfo info(output);
                whole = whole && info.isFile();
                bytes += info.size();
            }
            const int lower = whole ? RefitDvdVideoBitRate(*m_plan.dvdBudget, m_plan.parameters.videoBitRate, bytes) : 0;
            if (lower <= 0)
                break;
            WriteLog(L"The titles take %I64d bytes, too many for the disc: encoded again at %d bit/s instead of %d",
                     bytes, lower, m_plan.parameters.videoBitRate);
            for (const QString& output : outputs)
                QFile::remove(output);
            m_plan.parameters.videoBitRate = lower;
            m_plan.parameters.twoPass = true;
            for (TitleEncoding& encoding : m_plan.encodings) {
                encoding.parameters.videoBitRate = lower;
                encoding.parameters.twoPass = true;
            }
            ConvertTaskList again = makeList();
            again();
            outputs.clear();
            for (const ConvertFileTask& task : again.Tasks())
                outputs << task.OutputPath();
            if (m_handedOver)
                break;
        }
    }
    if (!m_handedOver) {
        m_outcome = CollectExternalRun(outputs);
        return;
    }
    // The files before the one that failed are done; the second engine goes on from it.
    const int from = list.TakenOverAt();
    JobOutcome made;
    if (from > 0) {
        made = CollectExternalRun(outputs.mid(0, from));
        m_result.listEnded = false;
    }
    RunSecondEngineFrom(from, made);
}

JobOutcome ConversionJob::CollectExternalRun(const QStringList& outputs) {
    JobOutcome outcome;
    ConversionResult& result = m_result;
    if (StopRequested())
        return StoppedRun();
    result.listEnded = true;
    for (int i = 0; i < outputs.size(); ++i) {
        if (OutputExists(outputs[i])) {
            outcome.createdFiles << outputs[i];
            result.createdInputs << m_plan.inputs.value(i);
        } else {
            outcome.failedFiles << outputs[i];
        }
    }
    outcome.end = outcome.failedFiles.isEmpty() && !outcome.createdFiles.isEmpty() ? JobEnd::Done : JobEnd::Failed;
    return outcome;
}

void ConversionJob::ConvertWithSecondEngine() { m_handedOver = true; }

void ConversionJob::RunSecondEngineFrom(int from, const JobOutcome& made) {
    m_result.secondEngine = true;
    SecondEngineRun run = m_plan.secondEngine;
    if (from >= 0 && from < m_plan.inputIndices.size()) {
        // The inputs before the failed one were converted or refused already.
        const int first = m_plan.inputIndices[from];
        run.inputs.erase(std::remove_if(run.inputs.begin(), run.inputs.end(),
                                        [first](const SecondEngineRun::Input& in) { return in.index < first; }),
                         run.inputs.end());
    }
    const SecondEngineResult r = RunSecondEngine(run, m_videoInput, m_workerHost, [this] { return StopRequested(); });
    m_result.listEnded = r.end == JobEnd::Done;
    m_result.createdInputs += r.createdInputs;
    m_result.refusedInputs = r.refusedInputs;
    m_outcome.createdFiles = made.createdFiles + r.created;
    m_outcome.failedFiles = made.failedFiles + r.failed;
    m_outcome.end = r.end == JobEnd::Done && m_outcome.createdFiles.isEmpty() ? JobEnd::Failed : r.end;
    m_outcome.status = r.status;
    if (m_outcome.end == JobEnd::Stopped)
        m_outcome.message = kCanceledByUser;
}
