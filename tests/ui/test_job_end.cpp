// Every job ends in one place of the window model: flags, controls, status line, bar and
// the run's temporary files come back the same way whatever the ending; and a conversion
// to a disc format hands its files to the disc job after it.
#include "ModelTestSupport.h"

#include "engine/BackgroundTaskThread.h"
#include "shell/TemporaryFiles.h"
#include "support/TestEnv.h"
#include "workflow/Job.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

// A job that ends as it is told: at once in Start, later from the event loop, or when cancelled.
class ScriptedJob : public Job {
public:
    ScriptedJob(IJobHost& host, JobOutcome outcome, bool endInStart)
        : Job(host), m_outcome(std::move(outcome)), m_endInStart(endInStart) {}

protected:
    void OnStart() override {
        Host().SetJobStatus(QStringLiteral("Working..."));
        Host().SetJobProgress(40);
        if (m_endInStart)
            End(m_outcome);
        else if (m_outcome.end != JobEnd::Stopped)
            QTimer::singleShot(10, this, [this] { End(m_outcome); });
    }
    void OnCancel() override {
        JobOutcome stopped;
        stopped.end = JobEnd::Stopped;
        QTimer::singleShot(10, this, [this, stopped] { End(stopped); });
    }

private:
    JobOutcome m_outcome;
    bool m_endInStart;
};

QString TempFile(const QString& dir, const QString& name) {
    const QString path = dir + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("intermediate");
    CTemporaryFiles::AddTempFile(path);
    return path;
}

} // namespace

TEST(JobEnd, EveryEndingRestoresTheWindow) {
    struct Case {
        const char* name;
        JobEnd end;
        bool endInStart;
        QString message;
        QString status;         // outcome.status
        QString expectedStatus; // the line left
        int expectedBar;        // -1: as the job left it
    };
    const Case cases[] = {
        {"done", JobEnd::Done, false, {}, {}, "Ready", 100},
        {"failed with its message", JobEnd::Failed, false, "It went wrong.", {}, "Working...", -1},
        {"stopped by Stop", JobEnd::Stopped, false, {}, {}, "Working...", 0},
        {"refused in Start", JobEnd::Refused, true, {}, "Not started.", "Not started.", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestModel m(testenv::ScratchDir());
        const QString temp = TempFile(testenv::ScratchDir(), QStringLiteral("1.mpg"));
        JobOutcome outcome;
        outcome.end = c.end;
        outcome.message = c.message;
        outcome.status = c.status;
        bool busyWhileRunning = false;
        bool controlsWhileRunning = true;
        const bool ended = RunJob(m.dlg, [&] {
            m.dlg.RunJob(std::make_unique<ScriptedJob>(m.dlg, outcome, c.endInStart));
            busyWhileRunning = m.dlg.IsBusy() && m.dlg.IsJobRunning();
            controlsWhileRunning = m.dlg.ControlsEnabled();
            if (c.end == JobEnd::Stopped)
                m.dlg.OnButtonStop();
        });
        ASSERT_TRUE(ended);
        if (!c.endInStart) {
            EXPECT_TRUE(busyWhileRunning);
            EXPECT_FALSE(controlsWhileRunning);
        }
        QCoreApplication::processEvents(); // a second end would arrive here
        EXPECT_EQ(1, m.jobEnds);
        EXPECT_EQ(c.end, m.dlg.LastJobEnd());
        EXPECT_FALSE(m.dlg.IsBusy());
        EXPECT_FALSE(m.dlg.IsJobRunning());
        EXPECT_FALSE(m.dlg.IsConversionInProgress());
        EXPECT_TRUE(m.dlg.ControlsEnabled());
        EXPECT_EQ(c.expectedStatus, m.dlg.StatusLine());
        EXPECT_EQ(c.expectedBar < 0 ? 40 : c.expectedBar, m.dlg.ProgressBar());
        EXPECT_FALSE(QFileInfo::exists(temp)) << "the run's temporary file is left";
        EXPECT_TRUE(CTemporaryFiles::Files().isEmpty());
        EXPECT_EQ(!c.message.isEmpty(), m.prompt.Saw(QStringLiteral("It went wrong.")));
    }
}

// The Convert command's own refusals end the same way.
TEST(JobEnd, RefusedConvertEndsOnce) {
    TestModel m(testenv::ScratchDir());
    const QString temp = TempFile(testenv::ScratchDir(), QStringLiteral("2.mpg"));
    ASSERT_TRUE(m.Convert());
    EXPECT_EQ(1, m.jobEnds);
    EXPECT_EQ(JobEnd::Refused, m.dlg.LastJobEnd());
    EXPECT_TRUE(m.dlg.ControlsEnabled());
    EXPECT_FALSE(m.dlg.IsBusy());
    EXPECT_FALSE(QFileInfo::exists(temp));
}

// A conversion to a disc format starts the disc job once its worker has ended, with the
// converted files; the run ends when that job ends, and its intermediate files go then.
TEST(JobEnd, DiscJobFollowsTheConversion) {
    const QString out = testenv::ScratchDir(QStringLiteral("out"));
    TestModel m(out);
    m.dlg.SetOutputFormat(kFormatVCD);
    ASSERT_TRUE(m.dlg.AddFile(testenv::ClipMp4()));
    DiscRun seen;
    int workersAtStart = -1;
    bool filesThere = false;
    int endsBefore = -1;
    m.dlg.SetDiscJobFactory([&](IJobHost& host, const DiscRun& run) -> std::unique_ptr<Job> {
        seen = run;
        workersAtStart = RunningBackgroundTasks();
        filesThere = !run.files.isEmpty() && QFileInfo(run.files.first()).size() > 0;
        endsBefore = m.jobEnds;
        JobOutcome burnt;
        burnt.createdFiles << QStringLiteral("/dev/sr0");
        return std::make_unique<ScriptedJob>(host, burnt, false);
    });
    ASSERT_TRUE(m.Convert());
    EXPECT_EQ(kFormatVCD, seen.format);
    EXPECT_EQ(0, workersAtStart);
    EXPECT_TRUE(filesThere);
    EXPECT_EQ(QStringList{testenv::ClipMp4()}, seen.inputs);
    EXPECT_GE(seen.cdCount, 1);
    EXPECT_FALSE(seen.workFolder.isEmpty());
    EXPECT_EQ(0, endsBefore);
    EXPECT_EQ(1, m.jobEnds);
    EXPECT_EQ(JobEnd::Done, m.dlg.LastJobEnd());
    EXPECT_EQ(QStringList{QStringLiteral("/dev/sr0")}, m.dlg.CreatedFiles());
    EXPECT_FALSE(m.prompt.Saw(QStringLiteral("No disc was made for this run.")));
    EXPECT_FALSE(QFileInfo::exists(seen.files.first())) << "the intermediate file is left";
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(m.dlg.ControlsEnabled());
}
