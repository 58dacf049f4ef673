// Conversion runs: unique output names, the order of pings, stops, failures, the
// second engine taking over, and runs on a worker thread.
#include "EngineTestSupport.h"

#include "engine/BackgroundTaskThread.h"
#include "engine/EngineExceptions.h"
#include "engine/ThreadCall.h"
#include "shell/TemporaryFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <cerrno>
#include <csignal>

using namespace enginetest;

namespace {

void Touch(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << S(path);
}

// An encoder that reports 1.5 of the clip's 3 seconds, writes its output (a copy of the
// input, which reads back as media) and succeeds.
QString GoodEncoder(const QString& dir) {
    return WriteScript(dir, "encoder",
                       "printf 'size=1kB time=00:00:01.50 bitrate=1\\r' >&2; cat -- \"$2\" > \"$OUT\"");
}

class CountingSource : public EncodingParametersSource {
public:
    int calls = 0;
    EncodingParameters GetEncodingParameters() override {
        ++calls;
        return AviParameters();
    }
};

using TaskListTest = EngineFixture;

} // namespace

TEST(UniqueOutput, FirstFreeNumberedName) {
    const QString dir = testenv::ScratchDir("unique");
    QDir(dir).mkpath("x.d");
    QDir(dir).mkpath("folder.avi");
    for (const char* name : {"a.mpg", "a(1).mpg", "noext", "x.d/clip"})
        Touch(dir + "/" + name);
    const struct {
        const char* path;
        const char* unique;
    } cases[] = {
        {"a.mpg", "a(2).mpg"},           {"b.mpg", "b.mpg"},
        {"noext", "noext(1)"},           {"x.d/clip", "x.d/clip(1)"}, // the dot of a folder is no extension
        {"folder.avi", "folder(1).avi"},                              // a folder counts as taken
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(dir + "/" + c.unique), S(MakeUniqueOutputPath(dir + "/" + c.path)));

    // A long path is never shortened: the counter goes before the extension of the whole name.
    QDir(dir).mkpath(QString(200, 'd'));
    const QString full = dir + "/" + QString(200, 'd') + "/" + QString(100, 'n') + ".mpg";
    ASSERT_GT(full.size(), 300);
    Touch(full);
    const QString unique = MakeUniqueOutputPath(full);
    EXPECT_EQ(S(full.chopped(4) + "(1).mpg"), S(unique));
    EXPECT_FALSE(QFileInfo::exists(unique));
}

// Paths longer than 259 characters are used whole: a file whose name is the first 259
// characters of the input is not converted instead, and the output keeps its extension.
TEST_F(TaskListTest, LongPathsAreNeverCut) {
    const QString dir = testenv::ScratchDir("long");
    const QString deep = dir + "/" + QString(150, 'd');
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString input = deep + "/" + QString(262 - deep.size() - 1, 'i');
    ASSERT_EQ(262, input.size());
    const auto write = [](const QString& path, const QByteArray& data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    // The real input is media: the output is read back before it gets its name.
    QFile clip(testenv::ClipMp4());
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray media = clip.readAll();
    write(input, media);
    write(input.left(259), "a decoy"); // what a cut input would name
    // The stand-in encoder copies its input (the argument after -i) to its output.
    SetEncoderPath(WriteScript(dir, "encoder", "cat \"$2\" > \"$OUT\""));
    const QString output = deep + "/" + QString(300 - deep.size() - 5, 'o') + ".avi";
    RecordingReceiver receiver;
    ConvertTaskList list({input}, {output}, AviParameters(), &receiver);
    list();
    QFile out(output);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "no output at the full path";
    EXPECT_EQ(media, out.readAll());
    EXPECT_FALSE(QFileInfo::exists(output.left(259)));
    EXPECT_EQ(0, host.ffmpegFailed.load());
    // The register of temporary files keeps whole paths as well.
    CTemporaryFiles::AddTempFile(output);
    EXPECT_TRUE(CTemporaryFiles::Files().contains(output));
    CTemporaryFiles::DeleteTempFiles();
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(TaskListTest, PingsInOrderForEveryFile) {
    const QString dir = testenv::ScratchDir("list");
    SetEncoderPath(GoodEncoder(dir));
    const QString clip = testenv::ClipMp4();
    Touch(dir + "/one.avi"); // taken: the first file goes to one(1).avi
    RecordingReceiver receiver;
    CountingSource source;
    ConvertTaskList list({clip, clip}, {dir + "/one.avi", dir + "/two.avi"}, source, &receiver);
    EXPECT_EQ(1, source.calls);
    list();
    EXPECT_EQ("t2 p t3 t2 p t3 l0", receiver.Sequence());
    EXPECT_EQ((Ping{'p', 50}), receiver.Pings()[1]);
    EXPECT_TRUE(QFileInfo::exists(dir + "/one(1).avi"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/two.avi"));
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST_F(TaskListTest, StopBetweenFilesStartsNoFurtherFile) {
    const QString dir = testenv::ScratchDir("list");
    SetEncoderPath(GoodEncoder(dir));
    const QString clip = testenv::ClipMp4();
    RecordingReceiver receiver;
    platform::CancelToken stop;
    receiver.onPing = [&stop](const Ping& p) {
        if (p.kind == 't' && p.value == end_converting)
            stop.Cancel();
    };
    ConvertTaskList list({clip, clip}, {dir + "/one.avi", dir + "/two.avi"}, AviParameters(), &receiver, &stop);
    list();
    EXPECT_EQ("t2 p t3 l0", receiver.Sequence());
    EXPECT_FALSE(QFileInfo::exists(dir + "/two.avi"));
}

TEST_F(TaskListTest, FailingFileIsReportedAndTheNextOneConverts) {
    const QString dir = testenv::ScratchDir("list");
    SetEncoderPath(GoodEncoder(dir));
    const QString clip = testenv::ClipMp4();
    RecordingReceiver receiver;
    int percentages = 0;
    receiver.onPing = [&](const Ping& p) {
        if (p.kind == 'p' && ++percentages == 1)
            throw troviksoft_exception("boom");
    };
    ConvertTaskList list({clip, clip}, {dir + "/one.avi", dir + "/two.avi"}, AviParameters(), &receiver);
    list();
    EXPECT_EQ("t2 p t3 t2 p t3 l0", receiver.Sequence());
    EXPECT_EQ(QStringList{"boom\n\nTo copy this error message press Ctrl+C"}, host.errors);
    EXPECT_FALSE(QFileInfo::exists(dir + "/one.avi")); // unfinished: removed
    EXPECT_TRUE(QFileInfo::exists(dir + "/two.avi"));
    EXPECT_EQ(0, host.ffmpegFailed);
}

TEST_F(TaskListTest, SecondEngineTakesOverTheWholeList) {
    const QString dir = testenv::ScratchDir("list");
    SetEncoderPath(WriteScript(dir, "encoder", ": > \"$OUT\"; exit 1"));
    const QString clip = testenv::ClipMp4();
    RecordingReceiver receiver;
    ConvertTaskList list({clip, clip, clip}, {dir + "/1.avi", dir + "/2.avi", dir + "/3.avi"},
                         AviParameters(), &receiver);
    list();
    EXPECT_EQ(1, host.ffmpegFailed);
    EXPECT_EQ("t2 t3 l0", receiver.Sequence());
    EXPECT_TRUE(QDir(dir).entryList({"*.avi"}).isEmpty());
}

TEST_F(TaskListTest, DiscOutputsAreTemporaryExceptWhenExtracting) {
    const QString dir = testenv::ScratchDir("disc");
    SetEncoderPath(GoodEncoder(dir));
    const QString clip = testenv::ClipMp4();
    EncodingParameters dvd;
    dvd.targetKind = L"dvd";
    dvd.videoCodec = L"pal-dvd";
    const struct {
        const char* name;
        EncodingParameters parameters;
        bool extracting;
        bool temporary;
    } cases[] = {
        {"dvd.mpg", dvd, false, true},
        {"extract.mpg", dvd, true, false},
        {"plain.avi", AviParameters(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.extracting = c.extracting;
        host.lastProduced.clear();
        const QString output = dir + "/" + c.name;
        ConvertFileTask task(nullptr, clip, output, c.parameters);
        EXPECT_EQ(ConvertFileTask::Outcome::Done, task());
        EXPECT_EQ(c.temporary, CTemporaryFiles::Files().contains(output));
        EXPECT_EQ(S(c.extracting ? output : QString()), S(host.lastProduced));
    }
}

// Shutdown: the window sets the stop flag and waits for the worker, which ends the
// encoder. Pings are handled on the window (main) thread meanwhile.
TEST_F(TaskListTest, WorkerThreadStopsAndIsWaitedFor) {
    const QString dir = testenv::ScratchDir("thread");
    SetEncoderPath(WriteScript(dir, "encoder",
                               QString("echo $$ > '%1/pid'; while :; do "
                                       "printf 'size=1kB time=00:00:01.00 bitrate=1\\r' >&2; %2; done")
                                   .arg(dir, kNap)));
    const QString clip = testenv::ClipMp4();

    QObject window;
    RecordingReceiver record;
    bool offThread = false;
    struct WindowReceiver : PingReceiver {
        QObject* window;
        RecordingReceiver* record;
        bool* offThread;
        int OnPing(int value, Pinger* sender) override {
            return CallOnThreadOf(window, [&] {
                *offThread |= QThread::currentThread() != window->thread();
                return record->OnPing(value, sender);
            });
        }
    } receiver;
    receiver.window = &window;
    receiver.record = &record;
    receiver.offThread = &offThread;
    std::atomic<bool> started{false};
    record.onPing = [&](const Ping& p) {
        if (p.kind == 'p')
            started = true;
    };

    platform::CancelToken stop;
    NewBackgroundTaskThread(
        ConvertTaskList({clip, clip}, {dir + "/1.avi", dir + "/2.avi"}, AviParameters(), &receiver, &stop));
    while (!started && record.Pings().size() < 3) // pumps the pings until the encoder reports
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    stop.Cancel();
    EXPECT_TRUE(WaitForBackgroundTasks(60000));
    EXPECT_EQ(0, RunningBackgroundTasks());

    EXPECT_EQ("t2 p t3 l0", record.Sequence());
    EXPECT_FALSE(offThread);
    QFile pidFile(dir + "/pid");
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = static_cast<pid_t>(pidFile.readAll().trimmed().toInt());
    EXPECT_EQ(-1, ::kill(pid, 0));
    EXPECT_EQ(0, host.ffmpegFailed);
    EXPECT_FALSE(QFileInfo::exists(dir + "/1.avi"));
}
