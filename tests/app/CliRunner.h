#pragma once

// Runs the installed command line as a fresh user of its own: settings, data and home in a
// scratch folder, so that no run sees another's settings, journal or log.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace clitest {

struct CliRun {
    int exitCode = -1; // -1 when the program did not exit normally
    QString out, err;
    QString log; // the program's diagnostic log after the run
};

struct CliUser {
    QString home;                  // config, data and HOME below it; the working folder
    QString tmp;                   // TMPDIR; empty: the one the tests run with
    QProcessEnvironment extra;     // added last
    bool withoutSession = false;   // no XDG_RUNTIME_DIR, as a run started outside a login
    uid_t uid = 0;                 // run as this user and group when not 0 (root's tests)
    gid_t gid = 0;
};

QProcessEnvironment FreshUserEnvironment(const QString& home);
// Waits for the end of the run (at most five minutes).
CliRun RunCli(const QStringList& args, const CliUser& user);
// The diagnostic log of the user whose home is `home`.
QString ReadCliLog(const QString& home);

} // namespace clitest
