// trovik-dvd-creator: the program with its window. The optional arguments are video files
// to add to the list at start; the first one is previewed.
#include "shell/AppStartup.h"
#include "shell/Log.h"
#include "ui/MainWindowModel.h"
#include "ui/skin/Skin.h"
#include "ui/view/MainWindow.h"
#include "ui/view/QtPrompt.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trovik-dvd-creator"));
    QGuiApplication::setDesktopFileName(QStringLiteral("trovik-dvd-creator"));
    QApplication::setWindowIcon(skin::ProgramIcon());
    // The program ends only when the window model accepts a close request.
    QApplication::setQuitOnLastWindowClosed(false);
    StartDiagnostics();

    const QStringList arguments = QCoreApplication::arguments();
    const QStringList startFiles = arguments.mid(1);

    int status = 0;
    {
        QtPrompt prompt;
        CTrovikVideoConverter1Dlg model(prompt);
        model.SetDefaultSettings();
        model.LoadSettings();
        WriteLog(L"Show main dialog");
        CMainWindow window(model);
        prompt.SetOwner(&window);
        QObject::connect(&model, &CTrovikVideoConverter1Dlg::exitRequested, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        model.InitPlayer();
        model.OnInitDialog();
        window.show();
        model.OpenStartFiles(startFiles);
        status = app.exec();
    }
    WriteLog(L"Exit application");
    return status;
}
