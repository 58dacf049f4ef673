// menu-preview: the menu's pages as pictures before anything is encoded, and the menu's
// options on the command line.
#include "cli/CliArguments.h"
#include "cli/MenuPreviewCommand.h"
#include "support/TestEnv.h"
#include "workflow/ProjectFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>

namespace {

// Unlike a plain read-and-close helper, this one leaves the file open. Callers close their streams
// themselves, and a stream can be read again after more output.
QString ReadAll(std::FILE* f) {
    std::rewind(f);
    QByteArray bytes;
    char buffer[4096];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, f))
        bytes.append(buffer, qsizetype(n));
    return QString::fromLocal8Bit(bytes);
}

// A case with an empty error must parse, and CliNeedsGui must then be true for it. Any other case
// must be refused with a message containing the expected text.
TEST(MenuPreviewCommand, OptionsAreReadAndBadOnesRefused) {
    const struct {
        QStringList args;
        QString error; // empty: accepted
    } cases[] = {
        {{"menu-preview", "--menu-title", "Our summer", "--menu-theme", "night", "--output-folder", "/tmp/x", "a.mp4"}, {}},
        {{"menu-preview", "a.mp4"}, "needs --output-folder"},
        {{"menu-preview", "--output-folder", "/tmp/x"}, "no input files"},
        {{"menu-preview", "--quality", "3", "--output-folder", "/tmp/x", "a.mp4"}, "menu's options and --output-folder only"},
        {{"convert", "--after-title", "next", "--no-play-all", "a.mp4"}, {}},
        {{"convert", "--after-title", "later", "a.mp4"}, "--after-title takes menu or next"},
        {{"extract", "/dev/sr0", "--menu-title", "x"}, "for convert and menu-preview"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QString error;
        // An empty optional means the arguments were refused, with the reason put into `error`.
        const auto o = ParseCliArguments(c.args, error);
        if (c.error.isEmpty()) {
            ASSERT_TRUE(o.has_value()) << error.toStdString();
            EXPECT_TRUE(CliNeedsGui(*o));
        } else {
            EXPECT_FALSE(o.has_value());
            EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        }
    }
    QString error;
    const auto o = ParseCliArguments({"convert", "--menu-title", "Wedding", "--after-title", "next", "a.mp4"}, error);
    ASSERT_TRUE(o.has_value());
    // Turns the parsed menu options into the choices a run uses. With no --no-play-all given, Play
    // all stays on.
    const DvdMenuChoices choices = MenuChoicesFromOptions(*o);
    EXPECT_EQ(choices.look.Heading(), QStringLiteral("Wedding"));
    EXPECT_TRUE(choices.afterTitleNext);
    EXPECT_TRUE(choices.look.playAll); // a new project's menu has Play all
}

// Forty titles: a picture per page, nothing encoded; a background that is no picture is
// refused with its reason and nothing is written.
TEST(MenuPreviewCommand, WritesOnePictureAPage) {
    // Forty titles do not fit on one menu page. The source files need not exist, because nothing
    // is encoded.
    const QString dir = testenv::ScratchDir();
    CliOptions options;
    options.command = QStringLiteral("menu-preview");
    options.outputFolder = dir + QStringLiteral("/pages");
    for (int i = 1; i <= 40; ++i)
        options.files << QStringLiteral("/home/ann/Videos/Holiday 2019 day %1.mp4").arg(i);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // The false passed here is the only difference in how this test calls RunMenuPreview from the
    // project test below, which passes true. The error stream is read only if the assertion fails.
    ASSERT_EQ(RunMenuPreview(options, false, out, err), kExitOk) << ReadAll(err).toStdString();
    // Standard output lists each written picture's path, one per line. The folder must hold
    // exactly those files.
    const QStringList written = ReadAll(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(written.size(), 2);
    EXPECT_EQ(QDir(dir + QStringLiteral("/pages")).entryList(QDir::Files).size(), written.size());
    for (const QString& f : written) {
        const QImage page(f);
        EXPECT_EQ(page.size(), QSize(720, 480)) << f.toStdString();
    }
    EXPECT_TRUE(written[0].endsWith(QStringLiteral("/menu 1.png")));

    // A file named .png that holds text, so the refusal comes from its content and not its name.
    const QString notPicture = dir + QStringLiteral("/background.png");
    QFile f(notPicture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("text");
    f.close();
    options.menuBackground = notPicture;
    options.outputFolder = dir + QStringLiteral("/refused");
    std::FILE* err2 = std::tmpfile();
    EXPECT_EQ(RunMenuPreview(options, false, out, err2), kExitFailed);
    EXPECT_TRUE(ReadAll(err2).contains(QStringLiteral("is not a picture")));
    // The refusal comes before any writing, so the output folder is not even created.
    EXPECT_FALSE(QDir(dir + QStringLiteral("/refused")).exists());
    std::fclose(out);
    std::fclose(err);
    std::fclose(err2);
}

// A project's own menu: its titles' labels and its heading, changed by a command-line option.
TEST(MenuPreviewCommand, DrawsAProjectsOwnMenu) {
    // Three titles, of which only the second has a label. The others fall back to whatever the
    // menu draws for an unlabelled title.
    const QString dir = testenv::ScratchDir();
    DiscProject project;
    for (int i = 1; i <= 3; ++i) {
        const QString source = dir + QStringLiteral("/clip%1.mp4").arg(i);
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        ProjectTitle t;
        t.source = source;
        t.label = i == 2 ? QStringLiteral("The wedding dance") : QString();
        project.titles << t;
    }
    project.menu.heading = QStringLiteral("Anna and Ben");
    project.menu.theme = QStringLiteral("sunset");
    const QString file = dir + QStringLiteral("/wedding.tdvd");
    QString error;
    ASSERT_TRUE(SaveProject(project, file, &error)) << error.toStdString();

    // Parses a menu-preview of the saved project with any extra options, then draws it with true
    // as the second argument. It returns the first page's picture from `folder`.
    const auto draw = [&](const QStringList& extra, const QString& folder) {
        QString parseError;
        const auto o = ParseCliArguments(QStringList{"menu-preview", "--project", file, "--output-folder", folder} + extra,
                                         parseError);
        EXPECT_TRUE(o.has_value()) << parseError.toStdString();
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        EXPECT_EQ(RunMenuPreview(*o, true, out, err), kExitOk) << ReadAll(err).toStdString();
        std::fclose(out);
        std::fclose(err);
        return QImage(folder + QStringLiteral("/menu 1.png"));
    };
    const QImage own = draw({}, dir + QStringLiteral("/own"));
    // The project's pages come out 720x576, whereas the plain file list above gave 720x480.
    ASSERT_EQ(own.size(), QSize(720, 576));
    const QImage retitled = draw({"--menu-title", "Our wedding"}, dir + QStringLiteral("/retitled"));
    ASSERT_EQ(retitled.size(), QSize(720, 576));
    // Only the heading differs between the two runs, so a different picture shows that
    // --menu-title overrides the project's own heading.
    EXPECT_NE(own, retitled);
    // The project's theme: the sunset's red corner, not the classic blue.
    EXPECT_GT(qRed(own.pixel(5, 5)), qBlue(own.pixel(5, 5)));
}

} // namespace
