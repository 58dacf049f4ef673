// trovik-dvd-creator: the program with its window. The one optional argument is a video
// file to preview at start.
#include "shell/AppStartup.h"
#include "shell/CrashReporter.h"
#include "shell/Log.h"
#include "ui/MainWindowModel.h"
#include "ui/skin/Skin.h"
#include "ui/view/MainWindow.h"
#include "ui/view/QtPrompt.h"

#include <QApplication>

// Before main, so that a crash during start-up is reported too.
static const bool g_crashReporter = InstallCrashReporter(CrashSender::StartProgram);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trovik-dvd-creator"));
    QGuiApplication::setDesktopFileName(QStringLiteral("trovik-dvd-creator"));
    QApplication::setWindowIcon(skin::ProgramIcon());
    // The program ends only when the window model accepts a close request.
    QApplication::setQuitOnLastWindowClosed(false);
    StartDiagnostics();
    CrashIfRequested("startup");

    const QStringList arguments = QCoreApplication::arguments();
    const QString commandLineFile = arguments.size() > 1 ? arguments.at(1) : QString();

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
        model.InitPlayer();
        if (!model.OnInitDialog(commandLineFile)) {
            WriteLog(L"Exit application: start-up failed");
            return 1;
        }
        window.show();
        status = app.exec();
    }
    WriteLog(L"Exit application");
    return status;
}
