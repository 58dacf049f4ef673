// The window program: its start, its window, and every way it ends.
#include "WindowProgram.h"

#include "StopSignals.h"
#include "disc/paint/MenuPainter.h"
#include "shell/AppStartup.h"
#include "media/player/SurfacePreviewPlayer.h"
#include "shell/CrashReporter.h"
#include "shell/Log.h"
#include "shell/QtMessageLog.h"
#include "shell/RunJournal.h"
#include "ui/MainWindowModel.h"
#include "ui/skin/Skin.h"
#include "ui/view/MainWindow.h"
#include "ui/view/QtPrompt.h"

#include <QApplication>
#include <QScreen>

int RunWindowProgram(int argc, char** argv, const std::function<void(CTrovikVideoConverter1Dlg&)>& started) {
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
        // A stop signal (the session ends, kill) ends the program without asking anyone: the
        // job is stopped, every event loop left; FinishExit below waits for the job's
        // threads, saves the settings and removes the temporary files.
        const StopSignals stopSignals([&model](int signal) {
            WriteLog(L"Signal %d: closing", signal);
            model.OnSystemClose(signal);
        });
        // The display going away ends the program from inside Qt's event handling: the job is
        // stopped and its threads ended there, before the process ends without running any
        // static destructor under them.
        SetDisplayLostHandler([&model] {
            if (model.EndWithoutEventLoop(1500))
                CloseRunJournal(); // else the next start removes what is left
        });
        struct DetachDisplayLost {
            ~DetachDisplayLost() { SetDisplayLostHandler({}); }
        } detachDisplayLost;
        model.InitPlayer();
        if (!model.OnInitDialog()) {
            WriteLog(L"Exit application: start-up failed");
            return 1;
        }
        window.show();
        model.OpenStartFiles(startFiles);
        if (started)
            started(model);
        status = app.exec();
        model.FinishExit();
        if (model.EndSignal() != 0)
            status = 128 + model.EndSignal();
    }
    WriteLog(L"Exit application");
    return status;
}
