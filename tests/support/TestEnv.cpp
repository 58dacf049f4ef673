/*
 * Gives each test run a private temporary root and points the XDG folders and TMPDIR into it, and
 * sets the Qt platform and the SDL audio driver only when the caller has not chosen them. Scratch
 * folders and generated clips are made under that root; clips go to TROVIK_TEST_MEDIA instead when
 * it is set. Init must run first: until it has, Root falls back to the system temporary folder.
 * Clips are written by ffmpeg under a private name and then renamed into place. The remaining
 * helpers read /proc to count live children and to tell when a process is gone, and list or swap
 * TMPDIR for tests of temporary-file handling.
 */
#include "support/TestEnv.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdlib>
#include <unistd.h>

namespace testenv {
namespace {
// Created once by Init and deleted by its exit handler; null means Init has not run yet, or the
// process is exiting.
QTemporaryDir* g_root = nullptr;
}

void Init() {
    // A second call changes nothing, so the environment is set up only once.
    if (g_root)
        return;
    g_root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/trovik-test-XXXXXX"));
    // Each test program leaves nothing behind, unless asked to keep its files for a look.
    if (getenv("TROVIK_KEEP_TEST_FILES"))
        g_root->setAutoRemove(false);
    // Deleting the QTemporaryDir removes the whole tree unless auto-remove was turned off above;
    // clearing the pointer sends Root back to the system folder.
    std::atexit([] {
        delete g_root;
        g_root = nullptr;
    });
    const QString root = g_root->path();
    for (const char* sub : {"config", "data", "cache", "tmp", "runtime"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // The XDG base directory specification asks for the runtime folder to be readable only by its
    // owner (0700).
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", qPrintable(root + QStringLiteral("/runtime")), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(root + QStringLiteral("/config")), 1);
    setenv("XDG_DATA_HOME", qPrintable(root + QStringLiteral("/data")), 1);
    setenv("XDG_CACHE_HOME", qPrintable(root + QStringLiteral("/cache")), 1);
    setenv("TMPDIR", qPrintable(root + QStringLiteral("/tmp")), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!getenv("SDL_AUDIODRIVER"))
        setenv("SDL_AUDIODRIVER", "dummy", 1);
}

QString Root() { return g_root ? g_root->path() : QDir::tempPath(); }

QString ScratchDir(const QString& hint) {
    // With hint "tmpfile" this gives Root()/scratch/tmpfile- followed by the first 12 hex digits
    // of a new UUID; an empty hint adds no prefix or dash.
    const QString dir = Root() + QStringLiteral("/scratch/") + (hint.isEmpty() ? QString() : hint + QLatin1Char('-')) +
                        QUuid::createUuid().toString(QUuid::Id128).left(12);
    QDir().mkpath(dir);
    return dir;
}

QString FfmpegPath() { return QStandardPaths::findExecutable(QStringLiteral("ffmpeg")); }

QString MakeClip(const QString& fileName, const QStringList& args) {
    QString folder = QString::fromLocal8Bit(qgetenv("TROVIK_TEST_MEDIA"));
    if (folder.isEmpty())
        folder = Root() + QStringLiteral("/media");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + fileName;
    // A missing file reports size 0, so missing and empty files are both made again, while any
    // non-empty file is reused as it is.
    if (QFileInfo(path).size() > 0)
        return path;
    const QString ffmpeg = FfmpegPath();
    if (ffmpeg.isEmpty()) {
        ADD_FAILURE() << "ffmpeg is not installed";
        return {};
    }
    // Made under a private name, then renamed: parallel test runs never see half a file.
    const QString part = path + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128).left(8) +
                         QLatin1Char('.') + QFileInfo(fileName).suffix();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList all{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                    QStringLiteral("-y")};
    all << args << part;
    p.start(ffmpeg, all);
    // A run is allowed two minutes; a timeout or a non-zero exit fails the test and deletes the
    // partial output.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg could not make " << fileName.toStdString() << ": "
                      << p.readAll().toStdString();
        QFile::remove(part);
        return {};
    }
    // QFile::rename does not overwrite an existing target, so any old file is removed first.
    QFile::remove(path);
    QFile::rename(part, path);
    return path;
}

// Three seconds of test pattern and a 440 Hz tone; -shortest ends the file with the shorter
// stream.
QString ClipMp4() {
    return MakeClip(QStringLiteral("clip.mp4"),
                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc=size=320x240:rate=25:duration=3"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=440:sample_rate=44100:duration=3"), QStringLiteral("-c:v"),
                     QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                     QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest")});
}

int LiveChildren() {
    int n = 0;
    // Entries under /proc that are not processes have no stat file, so they fail to open and are
    // skipped.
    for (const QString& e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(e));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        // The command name in parentheses may hold spaces, so fields are split after the last ')'.
        // For "123 (sh) S 100 ..." this gives f[0] "S" (the state) and f[1] "100" (the parent
        // pid).
        const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 1 && f[1].toInt() == ::getpid() && f[0] != "Z")
            ++n;
    }
    return n;
}

QStringList TempEntries() {
    // QDir::tempPath follows TMPDIR on Unix, so this lists whatever folder TMPDIR currently names.
    return QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                            QDir::Name);
}

void ForEachUnusableTmpdir(const std::function<void(const QString& tmpdir)>& check) {
    const QByteArray saved = qgetenv("TMPDIR");
    const QString plainFile = ScratchDir(QStringLiteral("tmpfile")) + QStringLiteral("/file");
    // Opening the file for writing creates it empty; the temporary QFile closes it when it is
    // destroyed.
    QFile(plainFile).open(QIODevice::WriteOnly);
    for (const QString& tmpdir : {Root() + QStringLiteral("/no/such/folder"), plainFile}) {
        qputenv("TMPDIR", tmpdir.toLocal8Bit());
        check(tmpdir);
    }
    qputenv("TMPDIR", saved);
}

} // namespace testenv

namespace testenv {

bool ProcessGone(pid_t pid, int waitMs) {
    // Polls every 10 ms; because the limit is tested after the checks, a waitMs of 0 still checks
    // once.
    for (int waited = 0;; waited += 10) {
        // Signal 0 only tests whether the pid exists; ESRCH means it does not.
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // A zombie still passes the kill test, so the state letter two characters after the last
        // ')' is read; an unreadable stat file leaves the line empty and is not counted as gone.
        const auto close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z')
            return true;
        if (waited >= waitMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace testenv
