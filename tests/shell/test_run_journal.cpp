// The run journal: what a dead run left is removed wherever it lies; a live run's is kept,
// and a reused process id does not make a dead run look alive.
#include "shell/PendingOutput.h"
#include "shell/PrivateFolders.h"
#include "shell/RunJournal.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QElapsedTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void Write(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

TEST(RunJournal, DeadRunsLeftoversGoLiveRunsStay) {
    const pid_t live = ::getppid(); // a process that surely runs
    const long long liveStart = ProcessStartTicks(live);
    ASSERT_GE(liveStart, 0);
    const QByteArray boot = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    }();
    const struct {
        const char* what;
        long long start;
        QByteArray boot;
        bool kept;
    } cases[] = {
        {"live run", liveStart, boot, true},
        {"its id reused by another process", liveStart + 1, boot, false},
        {"a run of an earlier boot", liveStart, "00000000-0000-0000-0000-000000000000", false},
    };
    const QString journals = RunJournalFolder();
    QDir().mkpath(journals);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An output folder anywhere (not one the name-based sweep looks at) and a work folder.
        const QString out = testenv::ScratchDir(QStringLiteral("chosen"));
        const QString part = out + QStringLiteral("/.trovik-part-%1-aB3dE9.clip.avi").arg(live);
        Write(part, "half");
        const QString work = QDir(testenv::ScratchDir(QStringLiteral("work-parent")))
                                 .filePath(QStringLiteral("TrovikDVDCreatorPro-extract-%1-Zz9Yy8").arg(live));
        ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/sub")));
        Write(work + QStringLiteral("/sub/__0123ABCD__"), "merged");
        // Not ours by name: never touched, whatever the journal says.
        const QString other = out + QStringLiteral("/clip.avi");
        Write(other, "user's file");
        const QString journal = journals + QStringLiteral("/run-%1-%2.journal").arg(live).arg(c.start);
        Write(journal, "trovik-run " + QByteArray::number(live) + ' ' + QByteArray::number(c.start) + ' ' + c.boot +
                           "\nP " + QFile::encodeName(part) + "\nW " + QFile::encodeName(work) + "\nP " +
                           QFile::encodeName(other) + "\nP " + QFile::encodeName(out) + "/.trovik-part-1-gone-aB3dE9.x\n");

        SweepDeadRunJournals();
        EXPECT_EQ(c.kept, QFileInfo::exists(part));
        EXPECT_EQ(c.kept, QFileInfo::exists(work));
        EXPECT_EQ(c.kept, QFileInfo::exists(journal));
        EXPECT_TRUE(QFileInfo::exists(other));
        QFile::remove(journal);
    }
}

TEST(RunJournal, ThisRunsOutputsAndWorkFoldersAreWrittenDown) {
    const QString out = testenv::ScratchDir(QStringLiteral("recorded"));
    PendingOutput pending(out + QStringLiteral("/clip.avi"));
    ASSERT_TRUE(pending.IsValid());
    const QString work = MakePrivateWorkFolder(out, QStringLiteral("dvd"));
    ASSERT_FALSE(work.isEmpty());
    QFile journal(RunJournalFolder() + QStringLiteral("/run-%1-%2.journal").arg(::getpid()).arg(ProcessStartTicks(::getpid())));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QByteArray text = journal.readAll();
    EXPECT_TRUE(text.startsWith("trovik-run " + QByteArray::number(::getpid()) + ' '));
    EXPECT_TRUE(text.contains("\nP " + QFile::encodeName(pending.TempPath()) + '\n'));
    EXPECT_TRUE(text.contains("\nW " + QFile::encodeName(work) + '\n'));
    // Our own journal is never swept while we run.
    SweepDeadRunJournals();
    EXPECT_TRUE(QFileInfo::exists(pending.TempPath()));
    EXPECT_TRUE(QFileInfo::exists(work));
    RemoveTreeNoFollow(work);
}


// A journal that cannot be read whole is never taken for a dead run's: what it names stays
// and so does the journal (said in the log); a dead run's journal stays while a line of it
// cannot be read. None of them makes the sweep wait.
TEST(RunJournal, UnreadableJournalsAreLeftAlone) {
    const pid_t dead = 999999; // above the usual process id limit: no such process
    const QByteArray boot = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    }();
    const QByteArray header = "trovik-run " + QByteArray::number(dead) + " 12345 " + boot;
    enum Kind { Text, Fifo, Huge };
    const struct {
        const char* what;
        Kind kind;
        QByteArray before, after; // around the entry naming the leftover
        bool leftoverGoes;
    } cases[] = {
        {"a header that does not parse", Text, "trovik-run " + QByteArray::number(dead) + " x\nP ", "\n", false},
        {"a header of another program", Text, "something else\nP ", "\n", false},
        {"CR LF line ends", Text, header + "\r\nP ", "\r\n", false},
        {"an entry cut short after a whole one", Text, header + "\nP ", "\nW /tmp/TrovikDVDCreatorPro-dvd-1-", true},
        {"a named pipe", Fifo, {}, {}, false},
        {"larger than 16 MB", Huge, header + "\nP ", "\n", false},
    };
    const QString journals = RunJournalFolder();
    QDir().mkpath(journals);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = testenv::ScratchDir(QStringLiteral("unreadable"));
        const QString part = out + QStringLiteral("/.trovik-part-%1-aB3dE9.clip.avi").arg(dead);
        Write(part, "half");
        const QString journal = journals + QStringLiteral("/run-%1-12345.journal").arg(dead);
        QFile::remove(journal);
        if (c.kind == Fifo) {
            ASSERT_EQ(0, ::mkfifo(QFile::encodeName(journal).constData(), 0600));
        } else {
            QByteArray content = c.before + QFile::encodeName(part) + c.after;
            if (c.kind == Huge)
                content += QByteArray((16 << 20) + 1, '\n');
            Write(journal, content);
        }
        QElapsedTimer clock;
        clock.start();
        SweepDeadRunJournals();
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(c.leftoverGoes, !QFileInfo::exists(part));
        EXPECT_TRUE(QFileInfo::exists(journal) || QFileInfo(journal).isSymLink());
        QFile::remove(journal);
    }
}

} // namespace
