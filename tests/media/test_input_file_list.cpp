/*
 * Exercises InputFileList, which keeps a list of paths parallel to a list of probe records,
 * reports refused files through a message sink, and tracks a selection whose info texts come from
 * one record. Each test builds a fresh RecordingSink and list, feeds files through AddFile,
 * OnDropFiles or AddBrowsedFiles, then checks paths, records, sink messages, selection and texts.
 * ExpectParallel re-probes every path to show that the record at each index still belongs to the
 * path at that index after adds and removes. Refusal cases start from one good file, so an
 * unchanged list can be told apart from an empty one.
 */
#include "MediaClips.h"
#include "RecordingSink.h"

#include "media/InputFileList.h"
#include "media/MediaProbe.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Message = RecordingSink::Message;

std::string S(const QString& s) { return s.toStdString(); }

// Returns the path so a case table can build its input inline; a failed open is recorded as a test
// failure, but the path is still returned.
QString WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << S(path);
    f.write(bytes);
    return path;
}

// Reads at most the given number of leading bytes; used to make truncated copies of real clips.
QByteArray Head(const QString& path, qint64 bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << S(path);
    return f.read(bytes);
}

// The message expected when a path is refused as not video: a wrong or missing extension, or a
// newer container with no video stream.
Message NotSupported(const QString& path) {
    return {path + " is not a video file or format is not supported!", "Trovik DVD Creator Pro", MessageIcon::None};
}

// The message expected when a path with an accepted extension cannot be opened as media.
Message CouldNotOpen(const QString& path) { return {"Could not open file\n\n" + path, "Error", MessageIcon::Error}; }

// Both lists have the same length and each record is the probe of its own path.
void ExpectParallel(const InputFileList& list) {
    // Checked first and fatal, so the loop below only compares lists of equal length.
    ASSERT_EQ(list.Paths().size(), list.Records().size());
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(InputFileInfo(list.Paths()[i], nullptr), list.Records()[i]) << i;
}

// The four display strings a record should put in the info box, in the order FileInfoTexts holds
// them.
FileInfoTexts TextsOf(const VideoData& d) {
    return {d.codecName, d.frameRateText, d.durationText, d.audioBitRateText};
}

} // namespace

TEST(InputFileList, RefusedOrUnreadableFilesLeaveBothListsUnchanged) {
    const QString dir = testenv::ScratchDir("refused");
    const QString good = mediaclips::SilentAvi();
    // The first 1 << 20 bytes (1 MiB) of a playable clip, so the permission cleared on the next
    // line is the only reason it cannot be opened.
    const QString locked = WriteFile(dir + "/locked.avi", Head(good, 1 << 20));
    ::chmod(QFile::encodeName(locked).constData(), 0);
    // A directory whose name carries an accepted extension, so it passes the extension check and
    // must fail when opened.
    QDir(dir).mkpath("folder.avi");
    const QString fifo = dir + "/pipe.mpg";
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0600)); // opening it would block forever

    // Each case pairs a path with the single message it must raise: refused extensions and
    // video-less newer containers give the not-supported text, while accepted-extension files that
    // cannot be opened give the open error.
    const struct {
        const char* what;
        QString path;
        Message message;
    } cases[] = {
        {"refused extension", dir + "/clip.txt", NotSupported(dir + "/clip.txt")},
        // The newer containers are taken only with a video stream inside.
        {"text renamed .mkv", WriteFile(dir + "/notes.mkv", QByteArray("Shopping list\nmilk\nbread\n").repeated(40)),
         NotSupported(dir + "/notes.mkv")},
        {"source code named .ts", WriteFile(dir + "/main.ts", QByteArray("export const x: number = 1;\n").repeated(40)),
         NotSupported(dir + "/main.ts")},
        {"audio only .mkv", mediaclips::AudioMkv(), NotSupported(mediaclips::AudioMkv())},
        {"no extension", dir + "/clip", NotSupported(dir + "/clip")},
        {"text renamed .avi", WriteFile(dir + "/notes.avi", QByteArray("Shopping list\nmilk\nbread\n").repeated(40)),
         CouldNotOpen(dir + "/notes.avi")},
        {"truncated mp4", WriteFile(dir + "/cut.mp4", Head(testenv::ClipMp4(), 3000)), CouldNotOpen(dir + "/cut.mp4")},
        {"0-byte file", WriteFile(dir + "/empty.mp4", {}), CouldNotOpen(dir + "/empty.mp4")},
        {"directory", dir + "/folder.avi", CouldNotOpen(dir + "/folder.avi")},
        {"named pipe", fifo, CouldNotOpen(fifo)},
        {"missing file", dir + "/missing.avi", CouldNotOpen(dir + "/missing.avi")},
        {"no read permission", locked, CouldNotOpen(locked)},
    };
    for (const auto& c : cases) {
        // Root reads files regardless of cleared permission bits, so this case would open and fail
        // for a different reason.
        if (c.path == locked && ::geteuid() == 0) {
            std::cout << "note: the no-permission case is skipped, root reads every file\n";
            continue;
        }
        // A fresh sink and list per case keep one case's messages and entries out of the next.
        RecordingSink sink;
        InputFileList list(sink);
        ASSERT_TRUE(list.AddFile(good));
        EXPECT_FALSE(list.AddFile(c.path)) << c.what;
        EXPECT_EQ(QList<Message>{c.message}, sink.messages) << c.what;
        // The good path, first and alone, shows the refused file neither appended nor replaced
        // anything.
        EXPECT_EQ(QStringList{good}, list.Paths()) << c.what;
        EXPECT_EQ(1, list.Records().size()) << c.what;
    }
}

TEST(InputFileList, NewerContainersWithVideoAreAdded) {
    RecordingSink sink;
    InputFileList list(sink);
    for (const QString& clip : {mediaclips::Mpeg4Mkv(), mediaclips::Mpeg2Ts()}) {
        EXPECT_TRUE(list.AddFile(clip)) << S(clip);
        // The generated clips last two seconds, so a duration of 2 shows that the last record is
        // the one just probed.
        EXPECT_EQ(2, list.Records().last().duration) << S(clip);
    }
    EXPECT_TRUE(sink.messages.isEmpty());
    ExpectParallel(list);
}

TEST(InputFileList, DamagedFileThatStillOpensIsAddedWithoutCrashing) {
    // An AVI cut in the middle keeps its header: FFmpeg opens it, so it is added.
    const QString dir = testenv::ScratchDir("damaged");
    const QString avi = mediaclips::Mpeg4Avi();
    // Keeps half of the file's bytes.
    const QString cut = WriteFile(dir + "/cut.avi", Head(avi, QFile(avi).size() / 2));
    RecordingSink sink;
    InputFileList list(sink);
    EXPECT_TRUE(list.AddFile(cut));
    EXPECT_EQ(1, list.Count());
    // The codec name still comes from the surviving header.
    EXPECT_EQ("MPEG4", S(list.Records()[0].codecName));
}

TEST(InputFileList, AddsProbedFilesAndTheSameFileTwice) {
    RecordingSink sink;
    InputFileList list(sink);
    const QString avi = mediaclips::Mpeg4Avi();
    const QString mp2 = mediaclips::AudioMp2();
    EXPECT_TRUE(list.AddFile(avi));
    EXPECT_TRUE(list.AddFile(mp2));
    // A path already in the list is accepted again and gets a second entry.
    EXPECT_TRUE(list.AddFile(avi));
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ((QStringList{avi, mp2, avi}), list.Paths());
    ExpectParallel(list);
    EXPECT_EQ(list.Records()[0], list.Records()[2]);
    // an audio-only file is added with its duration and bit rate, without a video codec
    EXPECT_EQ((VideoData{"00:00:02", "192 Kbps", "0 fps", "Unknown", 2, 192, 0}), list.Records()[1]);
    // Three clips of two seconds each: 2 + 2 + 2 = 6.
    EXPECT_EQ(6, list.GetTotalDuration());
    // -1 means no entry is selected.
    EXPECT_EQ(-1, list.Selection());
    EXPECT_EQ(FileInfoTexts(), list.InfoTexts()); // adding alone shows nothing
}

TEST(InputFileList, RemoveKeepsTheListsParallelAndClearsTheTexts) {
    RecordingSink sink;
    InputFileList list(sink);
    const QString a = mediaclips::Mpeg4Avi(), b = mediaclips::SilentAvi(), c = mediaclips::AudioMp2();
    for (const QString& p : {a, b, c})
        ASSERT_TRUE(list.AddFile(p));

    EXPECT_FALSE(list.OnButtonRemoveFile()); // nothing selected: nothing happens
    EXPECT_EQ(3, list.Count());

    // Selecting an index fills the info texts from that entry's record.
    list.OnSelchangeFileslist(1);
    EXPECT_EQ(1, list.Selection());
    EXPECT_EQ(TextsOf(list.Records()[1]), list.InfoTexts());
    EXPECT_EQ("10 fps", S(list.InfoTexts().frameRateText));

    // Removing the selected entry drops its path and record together, then clears both the
    // selection and the texts.
    EXPECT_TRUE(list.OnButtonRemoveFile());
    EXPECT_EQ((QStringList{a, c}), list.Paths());
    ExpectParallel(list);
    EXPECT_EQ(-1, list.Selection());
    EXPECT_EQ(FileInfoTexts(), list.InfoTexts());

    list.OnSelchangeFileslist(5); // out of range: no selection, texts unchanged
    EXPECT_EQ(-1, list.Selection());
    EXPECT_FALSE(list.OnButtonRemoveFile());

    // Removes c at index 1, then a at index 0; each removal resets the selection, so it is set
    // again before the second remove.
    list.OnSelchangeFileslist(1);
    ASSERT_TRUE(list.OnButtonRemoveFile());
    list.OnSelchangeFileslist(0);
    ASSERT_TRUE(list.OnButtonRemoveFile());
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(0, list.Records().size());
    EXPECT_EQ(0, list.GetTotalDuration());
    EXPECT_EQ(FileInfoTexts(), list.InfoTexts());
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST(InputFileList, DropShowsTheLastEntryAndBrowseSelectsIt) {
    const QString a = mediaclips::Mpeg4Avi(), b = mediaclips::SilentAvi();
    const QString refused = testenv::ScratchDir("drop") + "/song.wma";
    {
        RecordingSink sink;
        InputFileList list(sink);
        // The refused path in the middle is reported once, and the files around it are still added
        // in order.
        list.OnDropFiles({a, refused, b});
        EXPECT_EQ((QStringList{a, b}), list.Paths());
        EXPECT_EQ(QList<Message>{NotSupported(refused)}, sink.messages);
        EXPECT_EQ(TextsOf(list.Records()[1]), list.InfoTexts());
        EXPECT_EQ(-1, list.Selection()); // a drop does not select

        list.OnSelchangeFileslist(0);
        // A drop that adds nothing keeps the current selection and leaves the texts as they were.
        list.OnDropFiles({refused});
        EXPECT_EQ(0, list.Selection());
        EXPECT_EQ(TextsOf(list.Records()[1]), list.InfoTexts()); // still the last entry's values
    }
    {
        RecordingSink sink;
        InputFileList list(sink);
        // Browsing selects the last file added: index 1 is a, the clip at 30000/1001, which shows
        // as 29 fps.
        list.AddBrowsedFiles({b, a});
        EXPECT_EQ(1, list.Selection());
        EXPECT_EQ(TextsOf(list.Records()[1]), list.InfoTexts());
        EXPECT_EQ("29 fps", S(list.InfoTexts().frameRateText));

        // A browse that adds nothing leaves the selection at -1.
        InputFileList empty(sink);
        empty.AddBrowsedFiles({refused});
        EXPECT_EQ(-1, empty.Selection());
        EXPECT_EQ(0, empty.Count());
    }
}
