// The DVD authoring job from converted files to a DVD-Video folder, read back with
// libdvdread as a player would.
#include "disc/DvdJobAuthoring.h"
#include "DvdMenuTestSupport.h"
#include "DvdNavigator.h"
#include "disc/DvdMenuPrepare.h"
#include "disc/MenuIni.h"
#include "support/TestJobHost.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>

#include <optional>
#include <thread>
#include <unistd.h>

namespace {

// No prompt answers are scripted; a run is expected to raise no prompt at all, as the first test
// checks.
struct RecordingHost : TestJobHost {
    RecordingHost() { handleEvents = true; }
};

// Runs the job to its end (at most two minutes).
JobOutcome RunJob(DvdAuthoringJob& job, const std::function<void()>& afterStart = nullptr) {
    std::optional<JobOutcome> outcome;
    QEventLoop loop;
    QObject::connect(&job, &Job::finished, &loop, [&](const JobOutcome& o) {
        outcome = o;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    job.Start();
    if (afterStart)
        afterStart();
    // Start or afterStart may already have ended the job. The loop runs only if no outcome has
    // arrived, since a quit() sent before exec() does not keep exec() from blocking.
    if (!outcome)
        loop.exec();
    EXPECT_TRUE(outcome.has_value()) << "the job did not end";
    return outcome.value_or(JobOutcome{JobEnd::Failed, QStringLiteral("timeout"), {}});
}

// Two binary-coded decimal digits in one byte: 0x59 gives 5 × 10 + 9 = 59.
int Bcd(uint8_t v) {
    return (v >> 4) * 10 + (v & 0x0f);
}

// The top two bits of frame_u give the frame rate: both set means 29.97, and anything else counts
// as 25. The low six bits hold the frame number in BCD. Example: 00:01:02 with frame_u 0x52 is 62
// s plus 12 frames at 25 fps, 62.48 s.
double Seconds(const dvd_time_t& t) {
    const double fps = (t.frame_u & 0xc0) == 0xc0 ? 29.97 : 25.0;
    return Bcd(t.hour) * 3600 + Bcd(t.minute) * 60 + Bcd(t.second) + Bcd(t.frame_u & 0x3f) / fps;
}

struct DiscInfo {
    std::vector<double> titleSeconds;
    bool hasVmgMenu = false;
    int menuButtons = 0;
    std::vector<QRect> buttonAreas; // inclusive corners on the frame
};

// What a player sees: the titles with their lengths, and the video manager's menu buttons.
std::optional<DiscInfo> ReadDisc(const QString& dvdFolder) {
    // A folder that libdvdread cannot open, or whose video manager IFO will not open, gives
    // nullopt.
    dvd_reader_t* dvd = DVDOpen(QFile::encodeName(dvdFolder).constData());
    if (!dvd)
        return std::nullopt;
    DiscInfo info;
    ifo_handle_t* vmg = ifoOpen(dvd, 0);
    if (!vmg) {
        DVDClose(dvd);
        return std::nullopt;
    }
    // For each title in the manager's title table, its title set is opened and the play time is
    // read from the program chain that the title's first part starts in; vts_ttn and pgcn count
    // from 1. A title set that fails to open is skipped, which leaves titleSeconds shorter than
    // the title count.
    for (int t = 0; t < vmg->tt_srpt->nr_of_srpts; ++t) {
        const title_info_t& ti = vmg->tt_srpt->title[t];
        ifo_handle_t* vts = ifoOpen(dvd, ti.title_set_nr);
        if (!vts)
            continue;
        const int pgcn = vts->vts_ptt_srpt->title[ti.vts_ttn - 1].ptt[0].pgcn;
        info.titleSeconds.push_back(Seconds(vts->vts_pgcit->pgci_srp[pgcn - 1].pgc->playback_time));
        ifoClose(vts);
    }
    // pgci_ut is the manager's menu table, present only when the disc has a menu.
    info.hasVmgMenu = vmg->pgci_ut != nullptr;
    ifoClose(vmg);
    if (info.hasVmgMenu) {
        // Buttons come from the first block of the manager's menu VOBs, a navigation pack whose
        // PCI data starts at byte 0x2d. At most 36 are read, the size of the PCI button table.
        if (dvd_file_t* menu = DVDOpenFile(dvd, 0, DVD_READ_MENU_VOBS)) {
            unsigned char block[DVD_VIDEO_LB_LEN];
            if (DVDReadBlocks(menu, 0, 1, block) == 1) {
                pci_t pci;
                navRead_PCI(&pci, block + 0x2d); // the PCI packet's data in a navigation pack
                info.menuButtons = pci.hli.hl_gi.btn_ns;
                for (int i = 0; i < info.menuButtons && i < 36; ++i) {
                    const btni_t& b = pci.hli.btnit[i];
                    info.buttonAreas.push_back(QRect(QPoint(b.x_start, b.y_start), QPoint(b.x_end, b.y_end)));
                }
            }
            DVDCloseFile(menu);
        }
    }
    DVDClose(dvd);
    return info;
}

// Children of this process still alive (none may stay after a job).
int LiveChildren() {
    int n = 0;
    for (const QString& e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(e));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 1 && f[1].toInt() == getpid() && f[0] != "Z")
            ++n;
    }
    return n;
}

// Clips of 2, 3 and 4 seconds, which the title lengths below must match within a second.
TEST(DvdJobAuthoring, ThreeFilesGiveAMenuAndThreeTitles) {
    const QStringList files = {disctest::DvdClip(2, true, 300), disctest::DvdClip(3, true, 500),
                               disctest::DvdClip(4, true, 700)};
    const QString work = testenv::ScratchDir();
    RecordingHost host;
    DvdAuthoringJob job(host, {{QStringLiteral("/in/first.avi"), QStringLiteral("/in/second.mov"),
                                QStringLiteral("/in/third.mp4")},
                               files,
                               true,
                               work});
    const JobOutcome o = RunJob(job);
    ASSERT_EQ(o.end, JobEnd::Done) << o.message.toStdString();
    EXPECT_TRUE(host.prompt.messages.empty()) << host.prompt.Texts().join(QLatin1Char('|')).toStdString();
    // The disc goes into work/DVD with an AUDIO_TS folder beside VIDEO_TS, the menu description
    // stays in work as vizavivura.ini, and the temporary "DVD authoring" folder is gone.
    EXPECT_EQ(job.VideoTsFolder(), work + QStringLiteral("/DVD/VIDEO_TS"));
    EXPECT_TRUE(QFileInfo(work + QStringLiteral("/DVD/AUDIO_TS")).isDir());
    EXPECT_TRUE(QFileInfo(work + QStringLiteral("/vizavivura.ini")).isFile());
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/DVD authoring")));

    const auto disc = ReadDisc(work + QStringLiteral("/DVD"));
    ASSERT_TRUE(disc.has_value());
    ASSERT_EQ(disc->titleSeconds.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(disc->titleSeconds[i], 2 + i, 1.0) << "title " << i + 1;
    EXPECT_TRUE(disc->hasVmgMenu);
    EXPECT_EQ(disc->menuButtons, 3);
    // The buttons sit where the description put them (tops even, bottoms odd).
    QFile ini(work + QStringLiteral("/vizavivura.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const auto menu = ParseMenuIni(ini.readAll(), nullptr);
    ASSERT_TRUE(menu.has_value());
    // Left and right must match the ini exactly; top and bottom may differ by one.
    ASSERT_EQ(disc->buttonAreas.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const QRect& a = disc->buttonAreas[i];
        const MenuIniButton& b = menu->buttons[i];
        EXPECT_EQ(a.left(), b.left) << i;
        EXPECT_EQ(a.right(), b.right) << i;
        EXPECT_NEAR(a.top(), b.top, 1) << i;
        EXPECT_NEAR(a.bottom(), b.bottom, 1) << i;
    }

    ASSERT_FALSE(host.progress.empty());
    for (double v : host.progress) { // the job's own 0..100; the run places it
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 100);
    }
    // The first status is the authoring banner, and the 100% completion status must appear
    // somewhere in the log.
    EXPECT_EQ(host.statuses.first(), QStringLiteral("Authoring in progress......"));
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("Authoring in progress...... Completed: 100.00%")));
    // No helper process may outlive the job.
    EXPECT_EQ(LiveChildren(), 0);
}

// Played on a player: the menu comes first, each button plays its title, and the remote's
// MENU and TITLE keys bring the menu back during a title.
TEST(DvdJobAuthoring, PlayerReachesEveryTitleAndTheMenuKeysComeBack) {
    const QStringList files = {disctest::DvdClip(2, true, 300), disctest::DvdClip(2, true, 500),
                               disctest::DvdClip(2, true, 700)};
    const QString work = testenv::ScratchDir();
    RecordingHost host;
    DvdAuthoringJob job(host, {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, files, true, work});
    const JobOutcome o = RunJob(job);
    ASSERT_EQ(o.end, JobEnd::Done) << o.message.toStdString();

    // Each k gets a fresh player that starts from first play, so every pass begins at the menu
    // with button 1.
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        DvdNavigator player(work + QStringLiteral("/DVD"));
        ASSERT_TRUE(player.IsOpen()) << player.Error().toStdString();
        EXPECT_EQ(player.TitleCount(), 3);
        ASSERT_TRUE(player.RunToMenu()) << player.Error().toStdString();
        EXPECT_EQ(player.ButtonCount(), 3);
        // The arrow keys reach button k from the first one, as a remote would.
        ASSERT_TRUE(player.SelectButton(1));
        // k − 1 Down presses from button 1 must reach button k: no press for 1, one press for 2,
        // two presses for 3.
        for (int i = 1; i < k; ++i)
            ASSERT_TRUE(player.Press(DvdNavigator::Key::Down));
        EXPECT_EQ(player.CurrentButton(), k);
        ASSERT_TRUE(player.Activate()) << player.Error().toStdString();
        EXPECT_EQ(player.RunToTitle(), k) << player.Error().toStdString();

        // Title 2 is left with the TITLE key and the others with MENU; both must lead back to the
        // three-button menu.
        const auto key = k == 2 ? DvdNavigator::MenuKey::Title : DvdNavigator::MenuKey::Root;
        ASSERT_TRUE(player.PressMenuKey(key)) << player.Error().toStdString();
        ASSERT_TRUE(player.RunToMenu()) << player.Error().toStdString();
        EXPECT_EQ(player.ButtonCount(), 3);
    }
}

// A small DVD MPEG (352 x 288, a still colour) of `seconds`, quick to make even when long.
QString SmallDvdClip(int seconds, bool wide) {
    return testenv::MakeClip(
        QStringLiteral("dvd_small_%1s_%2.mpg").arg(seconds).arg(wide ? 169 : 43),
        {"-f", "lavfi", "-i", QStringLiteral("color=c=navy:size=352x288:rate=25:duration=%1").arg(seconds), "-f",
         "lavfi", "-i", QStringLiteral("anullsrc=r=48000:cl=stereo:d=%1").arg(seconds), "-target", "pal-dvd", "-s",
         "352x288", "-b:v", "300k", "-aspect", wide ? "16:9" : "4:3", "-shortest"});
}

// An MKV whose container marks chapters at 0, 2 and 4 seconds.
QString MkvWithThreeChapters() {
    const QString meta = QDir(testenv::ScratchDir()).filePath(QStringLiteral("chapters.txt"));
    QFile f(meta);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(";FFMETADATA1\n");
    for (int i = 0; i < 3; ++i)
        f.write(QStringLiteral("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\ntitle=Part %3\n")
                    .arg(i * 2000)
                    .arg(i * 2000 + 2000)
                    .arg(i + 1)
                    .toUtf8());
    f.close();
    return testenv::MakeClip(QStringLiteral("three_chapters.mkv"),
                             {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=6", "-i", meta,
                              "-map_chapters", "1", "-map", "0"});
}

// Chapters as the player sees them: every 5 minutes by default, none on request, the source's
// own marks when it has them; and each title's picture shape in its title set.
TEST(DvdJobAuthoring, ChaptersAndPictureShapeReachThePlayer) {
    const QString twelveMinutes = SmallDvdClip(12 * 60, false);
    const QString wideClip = SmallDvdClip(6, true);
    const QString mkv = MkvWithThreeChapters();
    // In the first case, 12 minutes at 5-minute chapters gives marks at 0, 5 and 10, three
    // chapters, and the 6-second clip gets one. In the last case the mkv path is the entry while
    // the converted file is the wide clip, so its three chapters come from the entry's source, not
    // from the converted file.
    const struct {
        const char* name;
        QStringList entries;
        QStringList files;
        int minutes;
        std::vector<int> chapters;
        std::vector<int> aspects; // libdvdnav: 0 for 4:3, 3 for 16:9
    } cases[] = {
        {"every 5 minutes, shapes apart", {"/in/long.avi", "/in/wide.mp4"}, {twelveMinutes, wideClip}, 5, {3, 1}, {0, 3}},
        {"none asked", {"/in/long.avi"}, {twelveMinutes}, 0, {1}, {0}},
        {"the source's marks", {mkv, "/in/long.avi"}, {wideClip, twelveMinutes}, 0, {3, 1}, {3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString work = testenv::ScratchDir();
        RecordingHost host;
        // chapterMinutes 0 turns the fixed interval off.
        DvdAuthoringRequest request{c.entries, c.files, true, work};
        request.chapterMinutes = c.minutes;
        DvdAuthoringJob job(host, request);
        const JobOutcome o = RunJob(job);
        ASSERT_EQ(o.end, JobEnd::Done) << o.message.toStdString();
        DvdNavigator player(job.DvdFolder());
        ASSERT_EQ(player.TitleCount(), int(c.chapters.size()));
        for (int t = 1; t <= int(c.chapters.size()); ++t)
            EXPECT_EQ(player.ChapterCount(t), c.chapters[t - 1]) << "title " << t;
        // Each title is reached through its menu button and its aspect is read there; only cases
        // with more than one entry take this path.
        if (c.entries.size() > 1) {
            for (int t = 1; t <= int(c.aspects.size()); ++t) {
                DvdNavigator p(job.DvdFolder());
                ASSERT_TRUE(p.RunToMenu()) << p.Error().toStdString();
                ASSERT_TRUE(p.SelectButton(t));
                ASSERT_TRUE(p.Activate());
                ASSERT_EQ(p.RunToTitle(), t) << p.Error().toStdString();
                EXPECT_EQ(p.VideoAspect(), c.aspects[t - 1]) << "title " << t;
                // The remote's MENU key works from either title set.
                ASSERT_TRUE(p.PressMenuKey(DvdNavigator::MenuKey::Root)) << p.Error().toStdString();
                EXPECT_TRUE(p.RunToMenu()) << p.Error().toStdString();
            }
        }
    }
}

TEST(DvdJobAuthoring, OneFileIsTheOnlyTitleWithoutAMenu) {
    // Characters that mean something to XML and shells, in the folder and the file name.
    const QString work = testenv::ScratchDir() + QStringLiteral("/Ann & Bob's <DVD> $HOME");
    ASSERT_TRUE(QDir().mkpath(work));
    const QString file = work + QStringLiteral("/only & \"one\".mpg");
    ASSERT_TRUE(QFile::copy(disctest::DvdClip(3, false), file));
    RecordingHost host;
    DvdAuthoringJob job(host, {{QStringLiteral("/in/only.avi")}, {file}, false, work});
    const JobOutcome o = RunJob(job);
    ASSERT_EQ(o.end, JobEnd::Done) << o.message.toStdString();
    // This request passes false and gets no menu: there is no vizavivura.ini or vizavivura.mpg,
    // and the disc has no menu.
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/vizavivura.ini")));
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/vizavivura.mpg")));
    const auto disc = ReadDisc(work + QStringLiteral("/DVD"));
    ASSERT_TRUE(disc.has_value());
    ASSERT_EQ(disc->titleSeconds.size(), 1u);
    EXPECT_NEAR(disc->titleSeconds[0], 3, 1.0);
    EXPECT_FALSE(disc->hasVmgMenu);
}

TEST(DvdJobAuthoring, StopLeavesNoImageAndNoChild) {
    const QStringList files = {disctest::DvdClip(4, true, 300), disctest::DvdClip(4, true, 500)};
    // With atStart, the cancel comes in afterStart, right after Start; otherwise the first
    // progress report cancels.
    struct Case {
        const char* when;
        bool atStart;
    } cases[] = {{"right after Start", true}, {"at the first progress", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        const QString work = testenv::ScratchDir();
        RecordingHost host;
        DvdAuthoringJob job(host, {{QStringLiteral("a.avi"), QStringLiteral("b.avi")}, files, true, work});
        if (!c.atStart)
            host.onProgress = [&](double) { job.Cancel(); };
        const JobOutcome o = RunJob(job, [&] {
            if (c.atStart)
                job.Cancel();
        });
        EXPECT_EQ(o.end, JobEnd::Stopped);
        // A stop gives this fixed message and leaves "Action canceled!" as the last status, with
        // VIDEO_TS empty and no child process left.
        EXPECT_EQ(o.message, QStringLiteral("DVD creation process canceled by user."));
        EXPECT_EQ(host.statuses.last(), QStringLiteral("Action canceled!"));
        EXPECT_TRUE(QDir(job.VideoTsFolder()).isEmpty());
        EXPECT_EQ(LiveChildren(), 0);
    }
}

TEST(DvdJobAuthoring, FailuresEndWithAClearMessage) {
    // All four jobs share one work folder and one host.
    const QString work = testenv::ScratchDir();
    RecordingHost host;
    // A converted file that is gone: "Authoring Error" with the reason.
    DvdAuthoringJob missing(host, {{QStringLiteral("a"), QStringLiteral("b")},
                                   {disctest::DvdClip(2), work + QStringLiteral("/gone.mpg")},
                                   true,
                                   work});
    // The second converted file does not exist; the message starts with "Authoring Error" and
    // names that file.
    JobOutcome o = RunJob(missing);
    EXPECT_EQ(o.end, JobEnd::Failed);
    EXPECT_TRUE(o.message.startsWith(QStringLiteral("Authoring Error")));
    EXPECT_TRUE(o.message.contains(QStringLiteral("gone.mpg")));

    // A file that is no DVD video: dvdauthor refuses it.
    const QString junk = work + QStringLiteral("/junk.mpg");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 100000 bytes of 'x', which dvdauthor cannot take as video.
    f.write(QByteArray(100000, 'x'));
    f.close();
    DvdAuthoringJob bad(host, {{QStringLiteral("only")}, {junk}, true, work});
    o = RunJob(bad);
    EXPECT_EQ(o.end, JobEnd::Failed);
    EXPECT_TRUE(o.message.contains(QStringLiteral("dvdauthor"))) << o.message.toStdString();
    EXPECT_TRUE(QDir(bad.VideoTsFolder()).isEmpty());

    // A name the menu cannot carry, found while the titles are already being authored:
    // their authoring is stopped and nothing of it stays.
    const QString quoted = work + QStringLiteral("/say \"hi\".mpg");
    ASSERT_TRUE(QFile::copy(disctest::DvdClip(2), quoted));
    DvdAuthoringJob named(
        host, {{QStringLiteral("a"), QStringLiteral("b")}, {disctest::DvdClip(3), quoted}, true, work});
    o = RunJob(named);
    EXPECT_EQ(o.end, JobEnd::Failed);
    EXPECT_TRUE(o.message.contains(QStringLiteral("double quote"))) << o.message.toStdString();
    EXPECT_TRUE(QDir(named.VideoTsFolder()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/DVD authoring")));
    EXPECT_EQ(LiveChildren(), 0);

    // Nothing to author.
    DvdAuthoringJob empty(host, {{}, {}, true, work});
    // Empty entry and file lists end as Refused, not Failed.
    EXPECT_EQ(RunJob(empty).end, JobEnd::Refused);
}

// The titles are authored before the menu exists; when the menu's buttons cannot be made
// after all, the disc is built again without a menu, its titles playing one after another.
TEST(DvdImageBuild, TitlesStartedEarlyAreRedoneWhenTheMenuIsMissing) {
    const QStringList files = {disctest::DvdClip(2, true, 300), disctest::DvdClip(3, true, 500)};
    const QString work = testenv::ScratchDir();
    // The menu description loaded below from kMenuIniName comes from this call's work folder.
    ASSERT_EQ(PrepareMenu({work, true, {QStringLiteral("a"), QStringLiteral("b")}, files}), 1);
    DVDImageBuildHandle b = DVDImageBuild_Create();
    DVDImageBuild_SetOutputFolder(b, work.toUtf8().constData());
    // The byte arrays hold the UTF-8 paths for as long as paths points into them; toUtf8()
    // temporaries would be freed at the end of their statement.
    const QByteArray first = files[0].toUtf8(), second = files[1].toUtf8();
    const char* paths[] = {first.constData(), second.constData()};
    // Starts authoring the titles before any menu exists; the sleep gives dvdauthor time to reach
    // the point where it waits.
    ASSERT_TRUE(DVDImageBuild_StartTitles(b, paths, 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // dvdauthor now waits for the menu
    ASSERT_TRUE(DVDImageBuild_LoadINI(
        b, QDir(work).filePath(QString::fromLatin1(kMenuIniName)).toUtf8().constData()));
    // No DVDImageBuild_CreateMenuImages: no buttons.
    EXPECT_EQ(DVDImageBuild_BuildDVD(b), DVDIMAGE_DONE) << DVDImageBuild_GetLastError(b);
    DVDImageBuild_Destory(b);
    const auto disc = ReadDisc(work + QStringLiteral("/DVD"));
    ASSERT_TRUE(disc.has_value());
    EXPECT_EQ(disc->titleSeconds.size(), 2u);
    EXPECT_EQ(disc->menuButtons, 0);
    // No menu: the titles play one after another.
    DvdNavigator player(work + QStringLiteral("/DVD"));
    // From first play the player reaches title 1, and with 1 passed it goes on into title 2.
    EXPECT_EQ(player.RunToTitle(), 1) << player.Error().toStdString();
    EXPECT_EQ(player.RunToTitle(1), 2) << player.Error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/DVD authoring")));
    EXPECT_EQ(LiveChildren(), 0);
}

} // namespace
