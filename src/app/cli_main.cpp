// trovik-cli: the command-line front end of Trovik DVD Creator Pro.
#include "shell/AppStartup.h"
#include "shell/CrashReporter.h"
#include "ui/CommandLine.h"

#include <QCoreApplication>

#include <cstdio>

// Before main; a crash prints the report's path on stderr.
static const bool g_crashReporter = InstallCrashReporter(CrashSender::PrintPath);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trovik-cli"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    QString error;
    const auto options = ParseCliArguments(args, error);
    if (!options) {
        std::fprintf(stderr, "trovik-cli: %s\n\n%s", qPrintable(error), qPrintable(CliUsage()));
        return kExitUsage;
    }
    if (!options->help)
        StartDiagnostics();
    return RunCli(*options);
}
