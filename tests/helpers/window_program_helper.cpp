// The window program for the tests of its endings (tests/window_endings.sh): the program as
// trovik-dvd-creator runs it, which converts the files on its command line to a DVD image
// as soon as its window shows, and prints every status line on standard output, so that a
// test can tell which step runs when it ends the program.
#include "app/WindowProgram.h"
#include "disc/BurnerLibrary.h"
#include "formats/FormatTables.h"
#include "shell/CrashReporter.h"
#include "ui/MainWindowModel.h"

#include <QObject>

#include <cstdio>

static const bool g_crashReporter = InstallCrashReporter(CrashSender::StartProgram);

int main(int argc, char** argv) {
    return RunWindowProgram(argc, argv, [](CTrovikVideoConverter1Dlg& model) {
        QObject::connect(&model, &CTrovikVideoConverter1Dlg::statusChanged, [](const QString& status) {
            std::printf("status: %s\n", status.toUtf8().constData());
            std::fflush(stdout);
        });
        model.SetOutputFormat(kFormatDVD);
        model.SetDiscDevice(disc::kImageFileDevice);
        model.OnButtonConvert();
    });
}
