/*
 * Builds DVD-Video test discs on demand with ffmpeg, dvdauthor and genisoimage, and caches each
 * disc under a media folder shared by the test executables. Each fixture accessor fills a
 * function-local static once. If the cached folder has no "done" marker, BuildDisc makes the clips
 * in a uniquely named ".part-" folder, writes dvdauthor XML, authors the disc, runs an optional
 * post-step and ISO step, writes "done" and renames the folder into place. Finish then turns the
 * relative clip names into paths under the target, and some fixtures point their clips at the
 * authored VOB files and probe their length. A failure shows up as ADD_FAILURE and a
 * default-constructed DvdFixture.
 */
#include "support/DvdFixture.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <functional>

namespace testenv {
namespace {

QString MediaFolder() {
    // TROVIK_TEST_MEDIA, when set and non-empty, overrides the default Root()/media. The folder is
    // created on every call so callers can build beneath it at once.
    QString folder = QString::fromLocal8Bit(qgetenv("TROVIK_TEST_MEDIA"));
    if (folder.isEmpty())
        folder = Root() + QStringLiteral("/media");
    QDir().mkpath(folder);
    return folder;
}

bool Run(const QString& program, const QStringList& args, const QString& workDir, QString& output) {
    // A program not found on PATH is reported in `output` and never started, so a missing tool
    // gives a readable failure instead of a start error.
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) {
        output = program + QStringLiteral(" is not installed");
        return false;
    }
    QProcess p;
    // Standard error is merged into `output`, so the failure message of BuildDisc carries the
    // tool's own complaints.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(workDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child also gets VIDEO_FORMAT=PAL, in line with the PAL clips and the format="pal" of the
    // authoring XML.
    env.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("PAL"));
    p.setProcessEnvironment(env);
    p.start(exe, args);
    // Success needs three things: finishing within 600,000 ms (ten minutes), a normal exit and
    // exit code 0. A timeout or crash gives false, with whatever output was buffered.
    const bool ok = p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

// A PAL DVD clip of `seconds` with a test picture and a tone.
QStringList DvdClipArgs(double seconds, const QString& bitrate) {
    // QString::number drops a trailing ".0", so 3.0 becomes "3" in the lavfi duration. Both
    // sources get the same length, and -shortest ends the output when the shorter stream stops.
    const QString d = QString::number(seconds);
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=720x576:rate=25:duration=") + d, QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=48000:duration=") + d,
            QStringLiteral("-target"), QStringLiteral("pal-dvd"), QStringLiteral("-b:v"), bitrate,
            QStringLiteral("-shortest")};
}

// Makes every clip of `sets`, each as long as its title plays, at 1.5 Mbit/s.
bool MakeTitleClips(const std::vector<DvdFixtureTitleSet>& sets, const QString& work, QString& output) {
    // clips[i] is made with chainSeconds[i], so both lists must have the same length. Each file is
    // written relative to `work`, since Run starts ffmpeg there. The first failure stops the loop,
    // and `output` then holds that run's messages.
    for (const DvdFixtureTitleSet& ts : sets)
        for (qsizetype i = 0; i < ts.clips.size(); ++i) {
            QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                             QStringLiteral("-y")};
            args << DvdClipArgs(ts.chainSeconds[size_t(i)], QStringLiteral("1500k")) << ts.clips[i];
            if (!Run(QStringLiteral("ffmpeg"), args, work, output))
                return false;
        }
    return true;
}

QString AuthorXml(const std::vector<DvdFixtureTitleSet>& sets, const QString& dest) {
    // dest is the disc label, relative to the working folder of dvdauthor, so the disc lands in
    // work/<label>. That is why Finish sets folder to target/<label>.
    QString xml = QStringLiteral("<dvdauthor dest=\"%1\">\n <vmgm/>\n").arg(dest);
    for (const DvdFixtureTitleSet& ts : sets) {
        xml += QStringLiteral(" <titleset>");
        // A title set's menu clip is added only when one is named; only ExtractDvd names one.
        if (!ts.menu.isEmpty())
            xml += QStringLiteral("<menus><video format=\"pal\"/><pgc><vob file=\"%1\"/></pgc></menus>").arg(ts.menu);
        xml += QStringLiteral("<titles><video format=\"pal\"/>");
        // Each clip gets its own pgc, so it becomes its own title. For example, SmallDvd's second
        // set with ts2a.mpg and ts2b.mpg yields two titles in title set 2.
        for (const QString& clip : ts.clips)
            xml += QStringLiteral("<pgc><vob file=\"%1\"/></pgc>").arg(clip);
        xml += QStringLiteral("</titles></titleset>\n");
    }
    return xml + QStringLiteral("</dvdauthor>\n");
}

// Builds the disc in a private folder next to `target` and renames it into place, so several
// test executables starting at once never see half a fixture.
bool BuildDisc(const QString& target, std::vector<DvdFixtureTitleSet>& sets, const QString& label, bool withIso,
               const std::function<bool(const QString& work, QString& output)>& makeClips,
               const std::function<bool(const QString& work, QString& output)>& afterAuthoring = {}) {
    if (QFileInfo::exists(target) && !QFileInfo::exists(target + QStringLiteral("/done")))
        QDir(target).removeRecursively(); // the remains of an interrupted older build
    // The suffix is the first eight hex digits of a fresh UUID. Builders started at the same time
    // therefore never share a work folder.
    const QString work = target + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(work);
    QString output;
    bool ok = makeClips(work, output);
    if (ok) {
        QFile xml(work + QStringLiteral("/disc.xml"));
        // The XML step counts as done only if the file opened and at least one byte was written.
        ok = xml.open(QIODevice::WriteOnly) && xml.write(AuthorXml(sets, label).toUtf8()) > 0;
        xml.close();
    }
    // Each step runs only if all earlier ones succeeded. dvdauthor reads disc.xml relative to
    // `work`.
    ok = ok && Run(QStringLiteral("dvdauthor"), {QStringLiteral("-x"), QStringLiteral("disc.xml")}, work, output);
    if (ok && afterAuthoring)
        ok = afterAuthoring(work, output);
    // The ISO is made from the relative label folder into work/disc.iso, with the label as volume
    // id. After the rename it sits at target/disc.iso, where Finish looks.
    if (ok && withIso)
        ok = Run(QStringLiteral("genisoimage"),
                 {QStringLiteral("-quiet"), QStringLiteral("-dvd-video"), QStringLiteral("-V"), label,
                  QStringLiteral("-o"), QStringLiteral("disc.iso"), label},
                 work, output);
    // On any failure the work folder is removed and the target is never created, so the next run
    // starts over.
    if (!ok) {
        ADD_FAILURE() << "cannot build the DVD fixture: " << output.toStdString();
        QDir(work).removeRecursively();
        return false;
    }
    // "done" is written inside the work folder before the rename. The target therefore never
    // appears without its marker, and a target without one can only be left over from an
    // interrupted build.
    QFile done(work + QStringLiteral("/done"));
    if (!done.open(QIODevice::WriteOnly))
        return false;
    done.close();
    if (!QDir().rename(work, target)) {
        QDir(work).removeRecursively(); // another test executable finished first
        // The rename fails when the target already exists. The result then depends on whether that
        // other build's folder is complete.
        return QFileInfo::exists(target + QStringLiteral("/done"));
    }
    return true;
}

// Clip names are prefixed with the target, where the rename put them. `sets` is taken by value, so
// the caller's vector keeps its relative names. The ISO path is set only for fixtures built with
// one.
DvdFixture Finish(const QString& target, std::vector<DvdFixtureTitleSet> sets, const QString& label, bool withIso) {
    DvdFixture f;
    f.folder = target + QLatin1Char('/') + label;
    f.iso = withIso ? target + QStringLiteral("/disc.iso") : QString();
    f.label = label;
    for (DvdFixtureTitleSet& ts : sets)
        for (QString& clip : ts.clips)
            clip = target + QLatin1Char('/') + clip;
    f.titleSets = std::move(sets);
    return f;
}

// `name`: the clip `base` repeated by stream copy until it is at least `mebibytes` MiB.
bool LoopClip(const QString& work, const QString& base, const QString& name, qint64 mebibytes, QString& output) {
    const qint64 size = QFileInfo(work + QLatin1Char('/') + base).size();
    // loops = size of `mebibytes` in bytes / size of base + 1. For example, with a 4,000,000-byte
    // base and 110 MiB (115,343,360 bytes): 28 + 1 = 29, and 29 × 4,000,000 = 116,000,000 bytes
    // already clears the goal. An empty or missing base gives 1.
    const qint64 loops = size > 0 ? (mebibytes << 20) / size + 1 : 1;
    return Run(QStringLiteral("ffmpeg"),
               {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                QStringLiteral("-y"), QStringLiteral("-stream_loop"), QString::number(loops), QStringLiteral("-i"),
                base, QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("dvd"), name},
               work, output);
}

// `name`: the clip `base` repeated by stream copy and cut to `seconds`.
bool LoopClipSeconds(const QString& work, const QString& base, const QString& name, double seconds, QString& output) {
    const double baseSeconds = ProbeSeconds(work + QLatin1Char('/') + base);
    // The integer division rounds down, so 1 is added. For 110 s of a 4 s base: int(27.5) + 1 =
    // 28. -t then cuts the copy to exactly `seconds`. A failed probe (-1) gives 1 loop, still
    // bounded by -t.
    const int loops = baseSeconds > 0 ? int(seconds / baseSeconds) + 1 : 1;
    return Run(QStringLiteral("ffmpeg"),
               {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                QStringLiteral("-y"), QStringLiteral("-stream_loop"), QString::number(loops), QStringLiteral("-i"),
                base, QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-c"), QStringLiteral("copy"),
                QStringLiteral("-f"), QStringLiteral("dvd"), name},
               work, output);
}

// Cuts `vob` (VTS_nn_1.VOB) into `parts` files of nearly equal size, at block (2,048-byte)
// boundaries: the first keeps its name, the others are VTS_nn_2.VOB, VTS_nn_3.VOB, ...
bool SplitTitleVob(const QString& vob, int parts, QString& output) {
    QFile in(vob);
    if (!in.open(QIODevice::ReadOnly)) {
        output = QStringLiteral("cannot read ") + vob;
        return false;
    }
    const qint64 size = in.size();
    // Each part gets one block more than an even share, rounded down to blocks, so there are at
    // most `parts` pieces. For example, size 330,000,000 with 3 parts gives 53,711 × 2,048 =
    // 110,000,128 bytes. The pieces start at 110,000,128 and 220,000,256, and the last holds
    // 109,999,744.
    const qint64 partBytes = (size / parts / 2048 + 1) * 2048;
    // Dropping the last five characters, "1.VOB", leaves the stem that the part numbers are
    // appended to.
    const QString stem = vob.left(vob.size() - 5); // ".../VTS_01_"
    // The copy goes through a 1 MiB buffer, so a part of any size needs only this much memory.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    int part = 2;
    for (qint64 at = partBytes; at < size; at += partBytes, ++part) {
        QFile out(stem + QString::number(part) + QStringLiteral(".VOB"));
        if (!in.seek(at) || !out.open(QIODevice::WriteOnly)) {
            output = QStringLiteral("cannot write ") + out.fileName();
            return false;
        }
        for (qint64 left = std::min(partBytes, size - at); left > 0;) {
            const qint64 n = in.read(buffer.data(), std::min<qint64>(left, buffer.size()));
            // A read of zero or fewer bytes before `left` is used up means the file is shorter
            // than its size said, and this counts as a failure.
            if (n <= 0 || out.write(buffer.constData(), n) != n) {
                output = QStringLiteral("cannot copy into ") + out.fileName();
                return false;
            }
            left -= n;
        }
    }
    in.close();
    // The first part is truncated only after every later part has been copied out of it, since
    // they are read from the same file.
    return QFile(vob).resize(partBytes);
}

} // namespace

const DvdFixture& SmallDvd() {
    // The static is filled once per test executable, and C++ makes the first call thread-safe.
    // Later executables reuse dvd-small-v1 as soon as its "done" exists.
    static const DvdFixture fixture = [] {
        const QString label = QStringLiteral("TROVIK_TEST");
        std::vector<DvdFixtureTitleSet> sets = {
            {1, {3.0}, 0, {QStringLiteral("VTS_01_1.VOB")}, {QStringLiteral("ts1.mpg")}, {}},
            {2, {2.0, 4.0}, 1, {QStringLiteral("VTS_02_1.VOB")}, {QStringLiteral("ts2a.mpg"), QStringLiteral("ts2b.mpg")}, {}},
        };
        // This is the only fixture built with an ISO image.
        const QString target = MediaFolder() + QStringLiteral("/dvd-small-v1");
        if (!QFileInfo::exists(target + QStringLiteral("/done"))) {
            auto clips = [&](const QString& work, QString& output) { return MakeTitleClips(sets, work, output); };
            if (!BuildDisc(target, sets, label, true, clips))
                return DvdFixture();
        }
        return Finish(target, sets, label, true);
    }();
    // A failed build leaves the static in its failed state, so every later call adds a failure
    // again and each test using the fixture fails too.
    if (!fixture.Ok())
        ADD_FAILURE() << "the DVD fixture is not available";
    return fixture;
}

const DvdFixture& LargeDvd() {
    static const DvdFixture fixture = [] {
        const QString label = QStringLiteral("TROVIK_LARGE");
        std::vector<DvdFixtureTitleSet> sets = {
            {1, {0.0}, 0, {QStringLiteral("VTS_01_1.VOB")}, {QStringLiteral("main.mpg")}, {}},
            {2, {2.0}, 0, {QStringLiteral("VTS_02_1.VOB")}, {QStringLiteral("extra.mpg")}, {}},
        };
        const QString target = MediaFolder() + QStringLiteral("/dvd-large-v1");
        if (!QFileInfo::exists(target + QStringLiteral("/done"))) {
            auto clips = [&](const QString& work, QString& output) {
                const QStringList quiet{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                        QStringLiteral("error"), QStringLiteral("-y")};
                // 4 s at 8 Mbit/s, repeated by stream copy to about 110 MiB.
                if (!Run(QStringLiteral("ffmpeg"), quiet + DvdClipArgs(4, QStringLiteral("8000k")) << QStringLiteral("base.mpg"),
                         work, output))
                    return false;
                if (!LoopClip(work, QStringLiteral("base.mpg"), QStringLiteral("main.mpg"), 110, output))
                    return false;
                QFile::remove(work + QStringLiteral("/base.mpg"));
                return Run(QStringLiteral("ffmpeg"), quiet + DvdClipArgs(2, QStringLiteral("1500k")) << QStringLiteral("extra.mpg"),
                           work, output);
            };
            if (!BuildDisc(target, sets, label, false, clips))
                return DvdFixture();
            // main.mpg is deleted once the disc holds it. Because of that, the clip path is
            // replaced below on every run, including runs that only reuse the cache.
            QFile::remove(target + QStringLiteral("/main.mpg")); // the VOB file holds the same
        }
        DvdFixture f = Finish(target, sets, label, false);
        // The first clip now names the authored title VOB, and its length is probed from that
        // file. A failed probe leaves -1.
        f.titleSets[0].clips[0] = f.VideoTs() + QStringLiteral("/VTS_01_1.VOB");
        f.titleSets[0].chainSeconds[0] = ProbeSeconds(f.titleSets[0].clips[0]);
        return f;
    }();
    if (!fixture.Ok())
        ADD_FAILURE() << "the large DVD fixture is not available";
    return fixture;
}

const DvdFixture& ExtractDvd() {
    static const DvdFixture fixture = [] {
        const QString label = QStringLiteral("TROVIK_EXTRACT");
        std::vector<DvdFixtureTitleSet> sets = {
            {1, {0.0}, 0, {QStringLiteral("VTS_01_1.VOB"), QStringLiteral("VTS_01_2.VOB"), QStringLiteral("VTS_01_3.VOB")},
             {QStringLiteral("main.mpg")}, QStringLiteral("menu.mpg")},
            {2, {0.0}, 0, {QStringLiteral("VTS_02_1.VOB")}, {QStringLiteral("second.mpg")}, {}},
        };
        const QString target = MediaFolder() + QStringLiteral("/dvd-extract-v1");
        if (!QFileInfo::exists(target + QStringLiteral("/done"))) {
            auto clips = [&](const QString& work, QString& output) {
                const QStringList quiet{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                        QStringLiteral("error"), QStringLiteral("-y")};
                if (!Run(QStringLiteral("ffmpeg"), quiet + DvdClipArgs(4, QStringLiteral("8000k")) << QStringLiteral("base.mpg"),
                         work, output) ||
                    !Run(QStringLiteral("ffmpeg"), quiet + DvdClipArgs(1, QStringLiteral("1500k")) << QStringLiteral("menu.mpg"),
                         work, output))
                    return false;
                // Three parts of more than 100 MiB each.
                const bool ok = LoopClip(work, QStringLiteral("base.mpg"), QStringLiteral("main.mpg"), 320, output) &&
                                LoopClip(work, QStringLiteral("base.mpg"), QStringLiteral("second.mpg"), 105, output);
                QFile::remove(work + QStringLiteral("/base.mpg"));
                return ok;
            };
            auto split = [&](const QString& work, QString& output) {
                // The post-step runs after dvdauthor and before "done" is written. It works on
                // work/<label>/VIDEO_TS, where the authoring put the title set.
                QFile::remove(work + QStringLiteral("/main.mpg"));
                QFile::remove(work + QStringLiteral("/second.mpg"));
                return SplitTitleVob(work + QLatin1Char('/') + label + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"),
                                     3, output);
            };
            if (!BuildDisc(target, sets, label, false, clips, split))
                return DvdFixture();
        }
        return Finish(target, sets, label, false);
    }();
    if (!fixture.Ok())
        ADD_FAILURE() << "the Extract DVD fixture is not available";
    return fixture;
}

const DvdFixture& TitlesDvd() {
    static const DvdFixture fixture = [] {
        const QString label = QStringLiteral("TROVIK_TITLES");
        // The two lengths, 110 s and 20 s, are met exactly through LoopClipSeconds with -t.
        std::vector<DvdFixtureTitleSet> sets = {
            {1, {110.0}, 0, {QStringLiteral("VTS_01_1.VOB")}, {QStringLiteral("movie.mpg")}, {}},
            {2, {20.0}, 0, {QStringLiteral("VTS_02_1.VOB")}, {QStringLiteral("extra.mpg")}, {}},
        };
        const QString target = MediaFolder() + QStringLiteral("/dvd-titles-v2");
        if (!QFileInfo::exists(target + QStringLiteral("/done"))) {
            auto clips = [&](const QString& work, QString& output) {
                const QStringList quiet{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                        QStringLiteral("error"), QStringLiteral("-y")};
                // Grain keeps the encoder near its full rate: the movie's VOB file is over 100 MiB.
                if (!Run(QStringLiteral("ffmpeg"),
                         quiet + DvdClipArgs(4, QStringLiteral("8000k"))
                             << QStringLiteral("-vf") << QStringLiteral("noise=alls=40:allf=t+u") << QStringLiteral("base.mpg"),
                         work, output))
                    return false;
                const bool ok = LoopClipSeconds(work, QStringLiteral("base.mpg"), QStringLiteral("movie.mpg"), 110, output) &&
                                LoopClipSeconds(work, QStringLiteral("base.mpg"), QStringLiteral("extra.mpg"), 20, output);
                QFile::remove(work + QStringLiteral("/base.mpg"));
                return ok;
            };
            auto dropClips = [](const QString& work, QString&) {
                QFile::remove(work + QStringLiteral("/movie.mpg"));
                QFile::remove(work + QStringLiteral("/extra.mpg"));
                return true;
            };
            if (!BuildDisc(target, sets, label, false, clips, dropClips))
                return DvdFixture();
        }
        DvdFixture f = Finish(target, sets, label, false);
        // Each title set's first clip becomes its first VOB under VideoTs, with a probed length.
        // The source clips were dropped after authoring and are no longer there.
        for (DvdFixtureTitleSet& ts : f.titleSets) {
            ts.clips[0] = f.VideoTs() + QLatin1Char('/') + ts.vobs[0];
            ts.chainSeconds[0] = ProbeSeconds(ts.clips[0]);
        }
        return f;
    }();
    if (!fixture.Ok())
        ADD_FAILURE() << "the titles DVD fixture is not available";
    return fixture;
}

const DvdFixture& ShortTitlesDvd() {
    static const DvdFixture fixture = [] {
        const QString label = QStringLiteral("TROVIK_SHORT");
        std::vector<DvdFixtureTitleSet> sets = {
            {1, {6.0, 4.0, 8.0}, 2, {QStringLiteral("VTS_01_1.VOB")},
             {QStringLiteral("a.mpg"), QStringLiteral("b.mpg"), QStringLiteral("c.mpg")}, {}},
        };
        const QString target = MediaFolder() + QStringLiteral("/dvd-short-v1");
        if (!QFileInfo::exists(target + QStringLiteral("/done"))) {
            auto clips = [&](const QString& work, QString& output) { return MakeTitleClips(sets, work, output); };
            if (!BuildDisc(target, sets, label, false, clips))
                return DvdFixture();
        }
        return Finish(target, sets, label, false);
    }();
    if (!fixture.Ok())
        ADD_FAILURE() << "the short DVD fixture is not available";
    return fixture;
}

const DvdFixture& ThreeTitlesDvd() {
    static const DvdFixture fixture = [] {
        const QString label = QStringLiteral("TROVIK_THREE");
        std::vector<DvdFixtureTitleSet> sets = {
            {1, {6.0, 4.0}, 0, {QStringLiteral("VTS_01_1.VOB")}, {QStringLiteral("a.mpg"), QStringLiteral("b.mpg")}, {}},
            {2, {8.0}, 0, {QStringLiteral("VTS_02_1.VOB")}, {QStringLiteral("c.mpg")}, {}},
        };
        const QString target = MediaFolder() + QStringLiteral("/dvd-three-v1");
        if (!QFileInfo::exists(target + QStringLiteral("/done"))) {
            auto clips = [&](const QString& work, QString& output) { return MakeTitleClips(sets, work, output); };
            if (!BuildDisc(target, sets, label, false, clips))
                return DvdFixture();
        }
        return Finish(target, sets, label, false);
    }();
    if (!fixture.Ok())
        ADD_FAILURE() << "the three-title DVD fixture is not available";
    return fixture;
}

QString LargeDvdIso() {
    static const QString iso = [] {
        // The image depends on LargeDvd's folder being ready. It is cached separately in
        // dvd-large-iso-v1 and built with the same work-folder, "done" and rename steps as
        // BuildDisc.
        const DvdFixture& large = LargeDvd();
        if (!large.Ok())
            return QString();
        const QString target = MediaFolder() + QStringLiteral("/dvd-large-iso-v1");
        const QString path = target + QStringLiteral("/disc.iso");
        if (QFileInfo::exists(target + QStringLiteral("/done")))
            return path;
        // Any target without "done" is the remainder of an interrupted build.
        QDir(target).removeRecursively();
        const QString work = target + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        QDir().mkpath(work);
        QString output;
        // The output path is absolute because the source is LargeDvd's folder, not a folder inside
        // `work`.
        const bool ok = Run(QStringLiteral("genisoimage"),
                            {QStringLiteral("-quiet"), QStringLiteral("-dvd-video"), QStringLiteral("-V"), large.label,
                             QStringLiteral("-o"), work + QStringLiteral("/disc.iso"), large.folder},
                            work, output);
        QFile done(work + QStringLiteral("/done"));
        if (!ok || !done.open(QIODevice::WriteOnly)) {
            ADD_FAILURE() << "cannot make the large DVD image: " << output.toStdString();
            QDir(work).removeRecursively();
            return QString();
        }
        done.close();
        // The path is returned even when the rename loses, since the build that got there first
        // left a complete image at the same place.
        if (!QDir().rename(work, target))
            QDir(work).removeRecursively(); // another test executable finished first
        return path;
    }();
    return iso;
}

QString CopyDvdFolder(const DvdFixture& fixture) {
    // The copy goes under ScratchDir("dvd") and keeps the label as its folder name, so tests can
    // change a disc without touching the shared cache.
    const QString dest = ScratchDir(QStringLiteral("dvd")) + QStringLiteral("/") + fixture.label;
    // Hidden entries are not listed, so only regular files and folders are copied.
    QDirIterator it(fixture.folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QDir().mkpath(dest);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(fixture.folder).relativeFilePath(path);
        if (it.fileInfo().isDir())
            QDir().mkpath(dest + QLatin1Char('/') + rel);
        else
            QFile::copy(path, dest + QLatin1Char('/') + rel);
    }
    return dest;
}

double ProbeSeconds(const QString& path) {
    QString output;
    QProcess p;
    // With csv=p=0, ffprobe prints only the duration number, for example "110.000000".
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("format=duration"), QStringLiteral("-of"),
                                        QStringLiteral("csv=p=0"), path});
    // A timeout after 60 s, a failed start or a non-zero exit gives -1.0, and so does output that
    // does not parse as a number.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1.0;
    bool ok = false;
    const double seconds = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? seconds : -1.0;
}

} // namespace testenv
