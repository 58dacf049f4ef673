// trovik-cli-run: the commands of trovik-cli (see cli_main.cpp), started by it.
#include "disc/MenuPainting.h"
#include "disc/paint/MenuPainter.h"
#include "shell/AppStartup.h"
#include "shell/CrashReporter.h"
#include "shell/Log.h"
#include "shell/QtMessageLog.h"
#include "cli/CommandLine.h"

#include <QCoreApplication>

#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <unistd.h>

// Before main; a crash prints the report's path on stderr.
static const bool g_crashReporter = InstallCrashReporter(CrashSender::PrintPath, "trovik-cli");

namespace {

// A DVD's menu is drawn with fonts, which need a GUI application and the display
// libraries: they come with the menu painter module beside this program, loaded only for a
// run that may make a DVD. Null (and `why` set) when it cannot be loaded; such a run then
// works on, and a DVD menu fails with the reason.
QCoreApplication* LoadMenuPainter(int* argc, char** argv, std::string& why) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string module = n > 0 ? std::string(self, size_t(n)) : std::string();
    module = module.substr(0, module.find_last_of('/') + 1) + kMenuPaintingModule;
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = ::dlerror();
        why = e ? e : module;
        return nullptr;
    }
    const auto entry = reinterpret_cast<MenuPaintingEntryFn>(::dlsym(handle, kMenuPaintingEntry));
    const auto makeApp = reinterpret_cast<MenuPaintingApplicationFn>(::dlsym(handle, kMenuPaintingApplicationEntry));
    if (!entry || !makeApp) {
        why = module + ": not the menu painter";
        return nullptr;
    }
    SetMenuPainting(entry()); // the module stays loaded for the life of the process
    return makeApp(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    InstallQtMessageLog();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString error;
    const auto options = ParseCliArguments(args, error);
    std::unique_ptr<QCoreApplication> app;
    std::string painterError;
    if (options && CliNeedsGui(*options))
        app.reset(LoadMenuPainter(&argc, argv, painterError));
    if (!app)
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trovik-cli"));
    if (!options) {
        std::fprintf(stderr, "trovik-cli: %s\n\n%s", qPrintable(error), qPrintable(CliUsage()));
        return kExitUsage;
    }
    // A dry run writes nothing, the log included.
    if (!options->help && !options->dryRun)
        StartDiagnostics();
    if (!painterError.empty())
        WriteLog(L"The DVD menu painter could not be loaded: %s", QString::fromStdString(painterError));
    return RunCli(*options);
}
