// A stop reaches every outside program of the disc layer, also one that prints nothing and
// ignores SIGTERM: its whole process group is killed after the grace and nothing is left.
#include "disc/AuthoringTool.h"
#include "disc/DiscTools.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

// A folder of stand-ins, first on PATH while the fixture lives: each ignores SIGTERM, starts
// a helper in its group, tells both pids on one line and then waits without a word.
class StandIns : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = testenv::ScratchDir(QStringLiteral("stand-ins"));
        for (const char* name : {"genisoimage", "vcdimager", "vcd-info", "cdrdao", "dvdauthor", "spumux"}) {
            const QString path = QDir(m_folder).filePath(QLatin1String(name));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\ntrap '' TERM\nsleep 60 &\necho \"$$ $!\"\nwait\nwait\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_folder) + ':' + m_path);
    }
    void TearDown() override { qputenv("PATH", m_path); }

    QString m_folder;
    QByteArray m_path;
};

struct Seen {
    pid_t tool = -1;
    pid_t helper = -1;
};

// Raises `stop` a moment after the stand-in has told its pids.
struct Stopper {
    explicit Stopper(platform::CancelToken& token) : stop(token) {}
    platform::CancelToken& stop;
    std::thread thread;
    QElapsedTimer timer;
    void OnLine(const QString& line, Seen& seen) {
        const QStringList pids = line.split(QLatin1Char(' '));
        if (pids.size() != 2 || thread.joinable())
            return;
        seen.tool = pids[0].toInt();
        seen.helper = pids[1].toInt();
        timer.start();
        thread = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stop.Cancel();
        });
    }
    ~Stopper() {
        if (thread.joinable())
            thread.join();
    }
};

TEST_F(StandIns, StopEndsEverySilentDiscToolAndItsGroup) {
    using disc::DiscTool;
    for (DiscTool tool : {DiscTool::Genisoimage, DiscTool::Vcdimager, DiscTool::VcdInfo, DiscTool::Cdrdao}) {
        SCOPED_TRACE(int(tool));
        platform::CancelToken stop;
        Seen seen;
        qint64 elapsed = 0;
        disc::ToolResult run;
        {
            Stopper stopper(stop);
            run = disc::RunTool(tool, {}, [&](const QString& line) { stopper.OnLine(line, seen); }, stop);
            elapsed = stopper.timer.elapsed();
        }
        EXPECT_TRUE(run.cancelled);
        EXPECT_FALSE(run.ok());
        EXPECT_LT(elapsed, 5000);
        ASSERT_GT(seen.helper, 0);
        EXPECT_TRUE(testenv::ProcessGone(seen.tool));
        EXPECT_TRUE(testenv::ProcessGone(seen.helper));
        // A raised token starts nothing.
        EXPECT_TRUE(disc::RunTool(tool, {}, {}, stop).cancelled);
    }
}

TEST_F(StandIns, StopEndsSilentAuthoringToolsAndTheirGroup) {
    for (const char* name : {"dvdauthor", "spumux"}) {
        SCOPED_TRACE(name);
        platform::CancelToken stop;
        Seen seen;
        qint64 elapsed = 0;
        DvdToolResult run;
        {
            Stopper stopper(stop);
            run = RunAuthoringTool({{QLatin1String(name)}, {}, {}, {}},
                                   [&](const QString& line) { stopper.OnLine(line, seen); }, stop);
            elapsed = stopper.timer.elapsed();
        }
        EXPECT_EQ(run.end, DvdToolEnd::Stopped);
        EXPECT_LT(elapsed, 5000);
        ASSERT_GT(seen.helper, 0);
        EXPECT_TRUE(testenv::ProcessGone(seen.tool));
        EXPECT_TRUE(testenv::ProcessGone(seen.helper));
    }
}

} // namespace
