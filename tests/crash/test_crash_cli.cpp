// A fatal signal to the command-line front end in the middle of a conversion.
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

// The children of `parent` that run the encoder with an output (not a probe).
QList<int> EncoderChildren(qint64 parent) {
    // Walks every numeric /proc entry and keeps those whose parent is `parent` and whose command
    // name is ffmpeg. It also requires more than six NUL-separated arguments, which tells an
    // encoding run from a short probe.
    QList<int> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLocal8Bit(stat.readAll());
        // A command name may contain spaces, so the fields are read after the last ')'. After ")
        // ", field 0 is the state and field 1 the parent pid.
        const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (fields.size() < 2 || fields[1].toLongLong() != parent ||
            !text.contains(QStringLiteral("(ffmpeg)")))
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // Each argument in cmdline ends in a NUL, so more than six NULs means at least seven
        // arguments including the program name.
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().count('\0') > 6)
            found << pid;
    }
    return found;
}

// A pid counts as gone when its stat file cannot be opened or its state is Z (zombie).
bool Running(int pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromLocal8Bit(stat.readAll());
    return !text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).startsWith(QLatin1Char('Z'));
}

} // namespace

TEST(CrashingPrograms, FatalSignalDuringConversionStopsTheEncoder) {
    // A 60-second clip with video and a tone keeps the conversion running long enough for the
    // encoder to be seen.
    const QString clip = testenv::MakeClip(QStringLiteral("crash-60s-640x480.mp4"),
                                           {"-f", "lavfi", "-i", "testsrc=size=640x480:rate=25:duration=60",
                                            "-f", "lavfi", "-i", "sine=frequency=440:duration=60", "-c:v",
                                            "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest"});
    ASSERT_FALSE(clip.isEmpty());
    const QString home = testenv::ScratchDir(QStringLiteral("cli-crash"));
    QDir().mkpath(home + QStringLiteral("/out"));
    // HOME and the XDG folders point into the scratch folder, so the report appears at a path the
    // test can predict.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("HOME"), home);

    QProcess cli;
    cli.setProcessEnvironment(env);
    cli.setWorkingDirectory(home);
    cli.start(QStringLiteral(TROVIK_BIN_DIR "/trovik-cli"),
              {"convert", "--format", "mpeg", "--yes", "--output-folder", home + "/out", clip});
    ASSERT_TRUE(cli.waitForStarted());
    QList<int> encoders;
    QElapsedTimer t;
    t.start();
    // Polls every 50 ms for up to 60 s, and stops early if the command-line program exits first.
    while (encoders.isEmpty() && t.elapsed() < 60000 && cli.state() == QProcess::Running) {
        QThread::msleep(50);
        encoders = EncoderChildren(cli.processId());
    }
    ASSERT_FALSE(encoders.isEmpty()) << "no encoder was seen; stderr: "
                                     << cli.readAllStandardError().toStdString();

    ::kill(static_cast<pid_t>(cli.processId()), SIGSEGV);
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(QProcess::NormalExit, cli.exitStatus());
    // The crash handler is expected to end the process with exit code 255 rather than let it die
    // by the signal.
    EXPECT_EQ(255, cli.exitCode());
    // The report lives under the data home as the program name plus ".INI/ERRORLOG.TXT", and
    // stderr must name that path.
    const QString report = home + QStringLiteral("/data/trovik-cli.INI/ERRORLOG.TXT");
    EXPECT_TRUE(QString::fromLocal8Bit(cli.readAllStandardError()).contains(report));
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Skips the two-byte byte-order mark and reads the rest as UTF-16 code units.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.startsWith(QStringLiteral("trovik-cli caused an Access Violation (0xc0000005) \r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n===== [end of %1] =====\r\n").arg(report)));
    // A signal sent by another process carries no faulting address.
    EXPECT_FALSE(text.contains(QStringLiteral("caused an access violation.")));

    // All encoders share one 5-second budget, then each is checked in turn.
    QElapsedTimer gone;
    gone.start();
    for (int pid : encoders)
        while (Running(pid) && gone.elapsed() < 5000)
            QThread::msleep(20);
    for (int pid : encoders)
        EXPECT_FALSE(Running(pid)) << "encoder " << pid << " outlived the crash";
}
