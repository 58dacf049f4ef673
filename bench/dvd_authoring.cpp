// Authors a DVD-Video folder from converted DVD MPEG files with the DVD authoring job and
// prints the wall time in milliseconds; optionally saves the drawn menu as a PNG (one per
// page of the menu).
//
//   dvd-authoring-bench [--ntsc] [--menu-png out.png] <work folder> <file.mpg>...
#include "disc/DvdJobAuthoring.h"
#include "disc/MenuIni.h"
#include "disc/MenuLayout.h"
#include "disc/paint/MenuPainter.h"
#include "disc/paint/MenuPicture.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>

#include <cstdio>

namespace {

class QuietPrompt : public IPrompt {
public:
    void ShowMessage(const QString& text, const QString&, MessageIcon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    PromptAnswer Ask(const QString&, const QString&, MessageIcon, PromptButtons, PromptAnswer p) override { return p; }
    void ShowSuccess(const QString&) override {}
};

class PrintingHost : public IJobHost {
public:
    QuietPrompt prompt;
    IPrompt& Prompt() override { return prompt; }
    void SetJobStatus(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void SetJobProgress(double) override {}
    void ProcessEvents() override { QCoreApplication::processEvents(); }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    SetMenuPainting(BuiltInMenuPainting());
    QStringList args = app.arguments().mid(1);
    bool pal = true;
    QString png;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        if (opt == QLatin1String("--ntsc"))
            pal = false;
        else if (opt == QLatin1String("--menu-png") && !args.isEmpty())
            png = args.takeFirst();
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: dvd-authoring-bench [--ntsc] [--menu-png out.png] <work folder> <file.mpg>...\n");
        return 2;
    }
    const QString work = args.takeFirst();
    if (!png.isEmpty()) {
        QStringList labels;
        for (const QString& f : args)
            labels << MenuLabel(f);
        // A menu of several pages: "out.png", "out 2.png", ...
        const MenuPicture menu = DrawMenuPicture(pal, labels);
        for (size_t p = 0; p < menu.pages.size(); ++p)
            menu.pages[p].save(MenuPageVideoPath(png, int(p)));
    }
    // The window has drawn text long before a job starts: load the menu font first so the
    // timing is the job's, not the font system's start-up.
    QFontMetrics(MenuFont(kMenuButtonFontSize)).horizontalAdvance(QStringLiteral("x"));
    PrintingHost host;
    DvdAuthoringJob job(host, {args, args, pal, work});
    int code = 1;
    QElapsedTimer timer;
    QObject::connect(&job, &Job::finished, &app, [&](const JobOutcome& o) {
        const qint64 ms = timer.elapsed();
        if (o.end == JobEnd::Done) {
            std::printf("%lld\n", static_cast<long long>(ms));
            code = 0;
        } else {
            std::fprintf(stderr, "ended: %s\n", qPrintable(o.message));
        }
        app.quit();
    });
    timer.start();
    job.Start();
    app.exec();
    return code;
}
