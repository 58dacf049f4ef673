// trovik-cli-run: the commands of trovik-cli (see cli_main.cpp), started by it.
#include "shell/AppStartup.h"
#include "shell/CrashReporter.h"
#include "ui/CommandLine.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

// Before main; a crash prints the report's path on stderr.
static const bool g_crashReporter = InstallCrashReporter(CrashSender::PrintPath, "trovik-cli");

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString error;
    const auto options = ParseCliArguments(args, error);
    // A DVD's menu is drawn with fonts, which need a GUI application; it runs on the
    // offscreen platform unless one is chosen. Other commands start without it.
    std::unique_ptr<QCoreApplication> app;
    if (options && CliNeedsGui(*options)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("trovik-cli"));
    if (!options) {
        std::fprintf(stderr, "trovik-cli: %s\n\n%s", qPrintable(error), qPrintable(CliUsage()));
        return kExitUsage;
    }
    if (!options->help)
        StartDiagnostics();
    return RunCli(*options);
}
