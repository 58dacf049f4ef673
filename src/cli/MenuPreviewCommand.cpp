/*
 * Turns the menu options into DvdMenuChoices and draws a menu preview with the menu painter.
 * RunMenuPreview first obtains the painter and fails early with its reason when there is none. It
 * takes titles and choices from the listed files, or from a given project with the options laid
 * over the project's own choices. It then checks the choices with DvdMenuRefusal, makes the output
 * folder, and has the painter write the pictures, whose paths it prints one per line.
 */
#include "cli/MenuPreviewCommand.h"

#include "disc/MenuLayout.h"
#include "disc/MenuPainting.h"
#include "shell/Log.h"
#include "workflow/ProjectFile.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Each write is flushed, so messages and picture paths appear at once even when the stream is a
// pipe.
void Say(std::FILE* to, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}
} // namespace

DvdMenuChoices MenuChoicesFromOptions(const CliOptions& options) {
    DvdMenuChoices c;
    c.look.heading = options.menuTitle.value_or(QString());
    c.look.theme = options.menuTheme.value_or(QString());
    c.look.background = options.menuBackground.value_or(QString());
    c.look.playAll = !options.noPlayAll;
    c.music = options.menuMusic.value_or(QString());
    // An unset option counts as no, so the menu comes back after each title unless the option says
    // otherwise.
    c.afterTitleNext = options.afterTitleNext.value_or(false);
    return c;
}

DvdMenuChoices MenuChoicesForRun(const CliOptions& options, const DiscProject& project) {
    const DvdMenuChoices given = MenuChoicesFromOptions(options);
    // Only fields whose option was actually given replace the project's values. An unset option
    // keeps the project's value, where MenuChoicesFromOptions would fall back to a default.
    DvdMenuChoices c = MenuChoicesFromProject(project);
    if (options.menuTitle)
        c.look.heading = given.look.heading;
    if (options.menuTheme)
        c.look.theme = given.look.theme;
    if (options.menuBackground)
        c.look.background = given.look.background;
    if (options.menuMusic)
        c.music = given.music;
    // noPlayAll can only switch Play all off; without it, the project's setting stands.
    if (options.noPlayAll)
        c.look.playAll = false;
    if (options.afterTitleNext)
        c.afterTitleNext = *options.afterTitleNext;
    return c;
}

int RunMenuPreview(const CliOptions& options, bool pal, std::FILE* out, std::FILE* err) {
    WriteLog(L"Menu preview: %d files", int(options.files.size()));
    QString why;
    const MenuPaintingApi* painter = MenuPainting(&why);
    if (!painter) {
        Say(err, QStringLiteral("trovik-cli: %1\n").arg(why));
        return kExitFailed;
    }
    DvdMenuChoices choices = MenuChoicesFromOptions(options);
    QStringList files = options.files;
    // With a project, its titles replace any files named on the command line.
    if (options.project) {
        const ProjectOpenResult opened = OpenProject(*options.project);
        if (!opened.project) {
            Say(err, QStringLiteral("trovik-cli: %1\n").arg(opened.error));
            return kExitFailed;
        }
        if (!opened.problems.isEmpty())
            Say(err, QStringLiteral("trovik-cli: %1\n").arg(opened.ProblemText()));
        const DiscProject& project = *opened.project;
        choices = MenuChoicesForRun(options, project);
        files.clear();
        for (const ProjectTitle& t : project.titles)
            files << t.source;
        // The project's PAL setting applies only when options.pal is unset.
        if (!options.pal && project.disc.pal)
            pal = *project.disc.pal;
        if (files.isEmpty()) {
            Say(err, QStringLiteral("trovik-cli: the project has no titles to show on a menu\n"));
            return kExitFailed;
        }
    }
    QStringList labels;
    for (int i = 0; i < files.size(); ++i) {
        // A title uses the label stored at its index when it is not blank, otherwise one made from
        // its file. Titles past the end of the stored labels always get the made label.
        const QString own = choices.labels.value(i).trimmed();
        labels << (own.isEmpty() ? MenuLabel(files[i]) : own);
    }
    QStringList warnings;
    // A refusal stops the command before anything is written. Warnings are only printed, and the
    // preview goes on.
    if (const QString refusal = DvdMenuRefusal(choices, labels, &warnings); !refusal.isEmpty()) {
        Say(err, QStringLiteral("trovik-cli: %1\n").arg(refusal));
        return kExitFailed;
    }
    for (const QString& w : warnings)
        Say(err, QStringLiteral("trovik-cli: %1\n").arg(w));
    // mkpath also succeeds when the folder already exists, so a repeated run writes into the same
    // folder.
    const QString folder = QFileInfo(options.outputFolder.value_or(QString())).absoluteFilePath();
    if (!QDir().mkpath(folder)) {
        Say(err, QStringLiteral("trovik-cli: cannot create the output folder %1\n").arg(folder));
        return kExitFailed;
    }
    QStringList pictures;
    QString error;
    // On success the painter fills `pictures` with the written files' paths, and these are the
    // command's only output on out.
    if (!painter->writePreview(pal, choices.look, labels, folder, &pictures, &error)) {
        Say(err, QStringLiteral("trovik-cli: %1\n").arg(error));
        return kExitFailed;
    }
    for (const QString& f : pictures)
        Say(out, f + QLatin1Char('\n'));
    return kExitOk;
}
