// trovik-dvd-creator: the program with its window. The optional arguments are video files
// to add to the list at start; the first one is previewed.
#include "StopSignals.h"
#include "disc/paint/MenuPainter.h"
#include "shell/AppStartup.h"
#include "media/player/SurfacePreviewPlayer.h"
#include "shell/CrashReporter.h"
#include "shell/Log.h"
#include "shell/QtMessageLog.h"
#include "ui/MainWindowModel.h"
#include "ui/skin/Skin.h"
#include "ui/view/MainWindow.h"
#include "ui/view/QtPrompt.h"

#include <QApplication>
#include <QScreen>

// Before main, so that a crash during start-up is reported too.
static const bool g_crashReporter = InstallCrashReporter(CrashSender::StartProgram);

int main(int argc, char** argv) {
    InstallQtMessageLog();
    QApplication app(argc, argv);
    SetMenuPainting(BuiltInMenuPainting());
    QApplication::setApplicationName(QStringLiteral("trovik-dvd-creator"));
    QGuiApplication::setDesktopFileName(QStringLiteral("trovik-dvd-creator"));
    QApplication::setWindowIcon(skin::ProgramIcon());
    // The program ends only when the window model accepts a close request.
    QApplication::setQuitOnLastWindowClosed(false);
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        DisplayInfo display;
        display.monitors = int(QGuiApplication::screens().size());
        display.width = primary->geometry().width();
        display.height = primary->geometry().height();
        display.virtualWidth = primary->virtualGeometry().width();
        display.virtualHeight = primary->virtualGeometry().height();
        display.depth = primary->depth();
        SetDisplayInfo(display);
    }
    StartDiagnostics();
    CrashIfRequested("startup");
    SetPreviewPlayerFactory([] { return std::make_unique<SurfacePreviewPlayer>(); });

    const QStringList arguments = QCoreApplication::arguments();
    const QStringList startFiles = arguments.mid(1);

    int status = 0;
    {
        QtPrompt prompt;
        CTrovikVideoConverter1Dlg model(prompt);
        model.SetDefaultSettings();
        model.LoadSettings();
        model.InstallDiscJobs();
        WriteLog(L"Show main dialog");
        CMainWindow window(model);
        prompt.SetOwner(&window);
        QObject::connect(&model, &CTrovikVideoConverter1Dlg::exitRequested, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        // A stop signal (the session ends, kill) closes the window as its Close button does,
        // without asking: the job is stopped, settings saved, temporary files removed.
        const StopSignals stopSignals([&model](int signal) {
            WriteLog(L"Signal %d: closing", signal);
            model.OnSystemClose();
        });
        model.InitPlayer();
        if (!model.OnInitDialog()) {
            WriteLog(L"Exit application: start-up failed");
            return 1;
        }
        window.show();
        model.OpenStartFiles(startFiles);
        status = app.exec();
    }
    WriteLog(L"Exit application");
    return status;
}
