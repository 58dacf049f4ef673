/*
 * Starts the command-line program as a separate process whose configuration, data and home folders
 * all lie under one scratch folder, optionally as another user, and collects its exit code, output
 * streams and diagnostic log. FreshUserEnvironment builds the redirected environment, RunCli
 * layers the CliUser options on top of it and runs the process, and ReadCliLog reads the log file
 * the run left in that home.
 */
#include "CliRunner.h"

#include <QFile>
#include <QProcess>

#include <grp.h>
#include <unistd.h>

namespace clitest {

QProcessEnvironment FreshUserEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Config and data go under `home`, so the settings and the log of one run land in that run's
    // scratch folder and not in the tester's own.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("HOME"), home);
    return env;
}

CliRun RunCli(const QStringList& args, const CliUser& user) {
    QProcessEnvironment env = FreshUserEnvironment(user.home);
    if (!user.tmp.isEmpty())
        env.insert(QStringLiteral("TMPDIR"), user.tmp);
    if (user.withoutSession)
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // Extra variables go in last, so they can override the home folders, TMPDIR or anything
    // inherited from the test process.
    for (const QString& key : user.extra.keys())
        env.insert(key, user.extra.value(key));
    QProcess p;
    if (user.uid != 0)
        p.setChildProcessModifier([uid = user.uid, gid = user.gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        });
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(user.home);
    p.start(QStringLiteral(TROVIK_BIN_DIR "/trovik-cli"), args);
    p.waitForFinished(300000);
    CliRun r;
    // A crash or kill is reported as -1 instead of whatever exitCode holds after an abnormal end.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.log = ReadCliLog(user.home);
    return r;
}

QString ReadCliLog(const QString& home) {
    QFile f(home + QStringLiteral("/data/TrovikDVDCreatorPro/TrovikDVDCreatorPro_log.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    // The log is decoded as UTF-16 in host byte order; halving the byte count drops an odd
    // trailing byte, so 11 bytes give 5 characters.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2);
}

} // namespace clitest
