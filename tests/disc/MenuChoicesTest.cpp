// Menus made one's own: heading, background picture, theme, music, Play all and what follows
// a title; drawn, authored and played as a viewer would.
#include "DvdMenuTestSupport.h"
#include "DvdNavigator.h"
#include "disc/DvdJobAuthoring.h"
#include "disc/DvdMenuPrepare.h"
#include "disc/MenuIni.h"
#include "disc/MenuPainting.h"
#include "disc/paint/MenuPicture.h"
#include "support/TestJobHost.h"
#include "workflow/videolib/VideoFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QProcess>
#include <QTimer>

#include <cstdlib>
#include <optional>
#include <set>

namespace {

QStringList Labels(int n, const QString& stem) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << stem.arg(i + 1);
    return out;
}

// A photo-like picture: a bright sky over a green field with a red disc in the middle.
QString Photo(int width, int height) {
    const QString path = QDir(testenv::ScratchDir()).filePath(QStringLiteral("photo %1x%2.jpg").arg(width).arg(height));
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(QRect(0, 0, width, height / 2), QColor(200, 225, 250));
    p.fillRect(QRect(0, height / 2, width, height - height / 2), QColor(120, 200, 90));
    p.setBrush(QColor(220, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(width / 2, height / 2), height / 6, height / 6);
    p.end();
    img.save(path, "JPG", 90);
    return path;
}

// The background the painter puts behind a page with `look`.
QImage BackgroundOf(bool pal, const MenuLook& look) {
    if (look.background.isEmpty())
        return MenuBackground(720, MenuFrameHeight(pal), look.wide, look.Theme());
    return MenuPictureBackground(look.background, 720, MenuFrameHeight(pal), look.wide, nullptr);
}

// The pictures of menus of 3, 20 and 40 titles, 4:3 and 16:9, plain and on a photo: nothing
// but the background outside the title-safe area, and the labels as drawn all different.
// They are saved for a look into TROVIK_MENU_PNG_DIR when it is set.
TEST(MenuChoices, PicturesKeepEverythingInsideTheSafeAreaAndEveryLabelDistinct) {
    const QString saveTo = qEnvironmentVariable("TROVIK_MENU_PNG_DIR");
    const QString photo = Photo(1600, 1200);
    for (int count : {3, 20, 40})
        for (bool wide : {false, true})
            for (bool picture : {false, true}) {
                const bool pal = count == 40; // both TV systems get their turn
                SCOPED_TRACE(testing::Message() << count << (wide ? " 16:9" : " 4:3") << (picture ? " photo" : " plain"));
                MenuLook look;
                look.wide = wide;
                look.playAll = true;
                look.background = picture ? photo : QString();
                const QStringList labels = Labels(count, QStringLiteral("Holiday 2019 day %1"));
                const MenuPicture m = DrawMenuPicture(pal, labels, look);
                ASSERT_TRUE(m.error.isEmpty()) << m.error.toStdString();
                const QImage background = BackgroundOf(pal, look);
                const QRect safe = MenuSafeArea(720, MenuFrameHeight(pal));
                std::set<QString> shown;
                for (size_t p = 0; p < m.pages.size(); ++p) {
                    const QImage& image = m.pages[p];
                    if (!saveTo.isEmpty())
                        image.save(QStringLiteral("%1/i34-%2-%3-%4-%5-page%6.png")
                                       .arg(saveTo)
                                       .arg(count)
                                       .arg(wide ? QStringLiteral("16x9") : QStringLiteral("4x3"),
                                            picture ? QStringLiteral("photo") : QStringLiteral("plain"),
                                            pal ? QStringLiteral("pal") : QStringLiteral("ntsc"))
                                       .arg(p + 1));
                    int outside = 0;
                    for (int y = 0; y < image.height(); ++y)
                        for (int x = 0; x < image.width(); ++x)
                            if (!safe.contains(x, y) && image.pixel(x, y) != background.pixel(x, y))
                                ++outside;
                    EXPECT_EQ(outside, 0) << "page " << p + 1;
                    const MenuPage& page = m.layout.pages[p];
                    for (size_t i = 0; i < page.buttons.size(); ++i)
                        shown.insert(MenuShownLabel(page.buttons[i], labels[page.grid.first + int(i)],
                                                    page.grid.fontSize, wide));
                }
                EXPECT_EQ(int(shown.size()), count);
            }
}

// A bright picture is darkened under the labels: light text keeps its contrast.
TEST(MenuChoices, BrightBackgroundIsDarkenedUnderTheLabels) {
    const QString white = QDir(testenv::ScratchDir()).filePath(QStringLiteral("white.png"));
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(Qt::white);
    ASSERT_TRUE(img.save(white));
    MenuLook look;
    look.background = white;
    const MenuPicture m = DrawMenuPicture(false, Labels(4, QStringLiteral("Clip %1")), look);
    ASSERT_EQ(m.pages.size(), 1u);
    const MenuButtonPlace& b = m.layout.pages[0].buttons[0];
    // Beside the text, inside the label's place: dark enough for white text.
    const QRgb under = m.pages[0].pixel(b.text.left() + 2, b.text.top() + 2);
    EXPECT_LT(qGray(under), 110);
    EXPECT_EQ(qGray(m.pages[0].pixel(5, 5)), 255); // the corner keeps its picture
}

// The themes give the labels and the highlight their colours; the default is today's look.
TEST(MenuChoices, ThemesColourTheLabels) {
    ASSERT_GE(MenuThemes().size(), 3u);
    EXPECT_EQ(FindMenuTheme(QString()), &MenuThemes().front());
    EXPECT_EQ(FindMenuTheme(QStringLiteral("NIGHT")), FindMenuTheme(QStringLiteral("night")));
    EXPECT_EQ(FindMenuTheme(QStringLiteral("no such theme")), nullptr);
    std::set<QRgb> corners;
    for (const QString& name : MenuThemeNames()) {
        MenuLook look;
        look.theme = name;
        corners.insert(DrawMenuPicture(true, Labels(3, QStringLiteral("Clip %1")), look).pages[0].pixel(10, 10));
    }
    EXPECT_EQ(corners.size(), MenuThemes().size());
}

// A file that says it is a BMP of width x height pixels; only its header is there.
QString HugeBmp(int width, int height) {
    const QString path = QDir(testenv::ScratchDir()).filePath(QStringLiteral("huge.bmp"));
    QByteArray h(54, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = char((v >> (8 * i)) & 0xff);
    };
    h[0] = 'B';
    h[1] = 'M';
    put32(2, 54 + quint32(width) * 3 * height);
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    h[26] = 1;
    h[28] = 24;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(h);
    f.write(QByteArray(4096, '\x80'));
    return path;
}

QString TextFile(const QString& name) {
    const QString path = QDir(testenv::ScratchDir()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("not a picture and not a sound\n");
    return path;
}

QString Tone(double seconds) {
    return testenv::MakeClip(QStringLiteral("tone_%1s.wav").arg(seconds),
                             {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=660:sample_rate=44100:duration=%1").arg(seconds)});
}

// Choices that cannot be used are said before anything is encoded; a heading that is too
// long or has characters no font draws is used as well as it can be, with a warning.
TEST(MenuChoices, BadChoicesAreSaidBeforeEncoding) {
    const MenuPaintingApi* painter = MenuPainting();
    ASSERT_NE(painter, nullptr);
    struct Case {
        const char* what;
        MenuLook look;
        QString refusal;  // part of the refusal; empty: none
        QString warning;  // part of a warning; empty: none
    };
    MenuLook notPicture, huge, theme, longHeading, noFont, fine;
    notPicture.background = TextFile(QStringLiteral("background.jpg"));
    huge.background = HugeBmp(10000, 5000);
    theme.theme = QStringLiteral("tartan");
    longHeading.heading = QString(500, QLatin1Char('x'));
    noFont.heading = QString::fromUtf8("\xF0\x93\x80\x80\xF0\x93\x80\x81 Hieroglyphs"); // U+13000, U+13001
    const Case cases[] = {
        {"not a picture", notPicture, QStringLiteral("is not a picture"), {}},
        {"50 megapixels", huge, QStringLiteral("too large (10000 x 5000"), {}},
        {"unknown theme", theme, QStringLiteral("no menu theme \"tartan\""), {}},
        {"500 characters", longHeading, {}, QStringLiteral("first 200 are kept")},
        {"no font", noFont, {}, MenuMissingCharacters(noFont.heading).isEmpty() ? QString() : QStringLiteral("show as boxes")},
        {"default", fine, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList warnings;
        const QString refusal = painter->checkLook(c.look, Labels(3, QStringLiteral("Clip %1")), &warnings);
        if (c.refusal.isEmpty())
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.contains(c.refusal)) << refusal.toStdString();
        if (c.warning.isEmpty())
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('|')).toStdString();
        else
            EXPECT_TRUE(warnings.join(QLatin1Char('|')).contains(c.warning)) << warnings.join(QLatin1Char('|')).toStdString();
        // Whatever was refused, drawing never fails: the plain background stands in.
        const MenuPicture m = DrawMenuPicture(false, Labels(3, QStringLiteral("Clip %1")), c.look);
        EXPECT_EQ(m.pages.size(), 1u);
    }
    // The long heading is shortened to the safe area's width at the smallest heading size.
    const MenuLayout l = painter->layOutMenu(false, longHeading, Labels(3, QStringLiteral("Clip %1")));
    EXPECT_EQ(l.pages[0].headingFontSize, kMenuMinHeadingFontSize);

    const struct {
        QString file;
        QString problem;
    } music[] = {
        {TextFile(QStringLiteral("music.mp3")), QStringLiteral("is not a sound file")},
        {Tone(0.5), QStringLiteral("shorter than a second")},
        {QStringLiteral("/nonexistent/music.mp3"), QStringLiteral("does not exist")},
        {Tone(3), QString()},
    };
    for (const auto& m : music) {
        SCOPED_TRACE(m.file.toStdString());
        const QString problem = MenuMusicProblem(m.file);
        if (m.problem.isEmpty())
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(m.problem)) << problem.toStdString();
    }
    EXPECT_EQ(MenuLoopMs(3000), 12000); // repeated whole up to at least ten seconds
    EXPECT_EQ(MenuLoopMs(25000), 25000);
    EXPECT_EQ(MenuLoopMs(200000), 60000); // cut at a minute
    EXPECT_EQ(MenuLoopMs(900), 0);
}

JobOutcome Author(const QStringList& entries, const QStringList& files, bool pal, const QString& work,
                  const DvdMenuChoices& menu) {
    TestJobHost host;
    host.handleEvents = true;
    DvdAuthoringRequest request{entries, files, pal, work};
    request.chapterMinutes = 0;
    request.menu = menu;
    DvdAuthoringJob job(host, request);
    std::optional<JobOutcome> outcome;
    QEventLoop loop;
    QObject::connect(&job, &Job::finished, &loop, [&](const JobOutcome& o) {
        outcome = o;
        loop.quit();
    });
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    job.Start();
    if (!outcome)
        loop.exec();
    return outcome.value_or(JobOutcome{JobEnd::Failed, QStringLiteral("the job did not end"), {}});
}

// Play all plays every title in order and comes back to the menu; a title's own button
// still plays that title alone.
TEST(MenuChoices, PlayAllPlaysEveryTitleInOrderThenTheMenu) {
    const QStringList files = {disctest::DvdClip(1, true, 300), disctest::DvdClip(1, true, 500),
                               disctest::DvdClip(1, true, 700)};
    const QString work = testenv::ScratchDir();
    DvdMenuChoices menu;
    menu.look.playAll = true;
    const JobOutcome o = Author({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, files, true, work, menu);
    ASSERT_EQ(o.end, JobEnd::Done) << o.message.toStdString();

    DvdNavigator player(work + QStringLiteral("/DVD"));
    ASSERT_TRUE(player.RunToMenu()) << player.Error().toStdString();
    ASSERT_EQ(player.ButtonCount(), 4); // three titles and Play all
    ASSERT_TRUE(player.SelectButton(4));
    ASSERT_TRUE(player.Activate());
    int title = 0;
    for (int k = 1; k <= 3; ++k) {
        title = player.RunToTitle(title);
        EXPECT_EQ(title, k) << player.Error().toStdString();
    }
    ASSERT_TRUE(player.RunToMenu()) << player.Error().toStdString();
    EXPECT_EQ(player.ButtonCount(), 4);

    // What menu-preview draws is the menu on the disc: the preview against the menu video's
    // first picture as a player decodes it (MPEG loses a little).
    MenuLook look;
    look.playAll = true;
    const QImage preview = DrawMenuPicture(true, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, look).pages[0];
    videolib::VideoFile vob;
    ASSERT_TRUE(vob.OpenFiles(work + QStringLiteral("/DVD/VIDEO_TS/VIDEO_TS.VOB")).Ok());
    videolib::Picture frame;
    ASSERT_TRUE(vob.ReadVideo(frame).Ok());
    ASSERT_EQ(frame.size(), preview.size());
    double difference = 0;
    for (int y = 0; y < preview.height(); ++y) {
        const auto* disc = reinterpret_cast<const QRgb*>(frame.scanLine(y));
        for (int x = 0; x < preview.width(); ++x) {
            const QRgb a = preview.pixel(x, y), b = disc[x];
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    }
    EXPECT_LT(difference / (3.0 * preview.width() * preview.height()), 4.0);
    // Another heading would differ far more.
    look.heading = QStringLiteral("Something else entirely, in long words");
    const QImage other = DrawMenuPicture(true, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, look).pages[0];
    EXPECT_NE(other, preview);

    // Then title 2 alone: its end is the menu again, not title 3.
    ASSERT_TRUE(player.SelectButton(2));
    ASSERT_TRUE(player.Activate());
    ASSERT_EQ(player.RunToTitle(), 2);
    EXPECT_EQ(player.RunToTitle(2), 0);
    ASSERT_TRUE(player.RunToMenu()) << player.Error().toStdString();
    EXPECT_EQ(player.CurrentButton(), 2);
}

// With "next title" chosen, title k's end starts title k + 1; the last one's end is the menu.
TEST(MenuChoices, NextTitleFollowsEachTitle) {
    const QStringList files = {disctest::DvdClip(1, false, 300), disctest::DvdClip(1, false, 500),
                               disctest::DvdClip(1, false, 700)};
    const QString work = testenv::ScratchDir();
    DvdMenuChoices menu;
    menu.afterTitleNext = true;
    const JobOutcome o = Author({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, files, false, work, menu);
    ASSERT_EQ(o.end, JobEnd::Done) << o.message.toStdString();

    DvdNavigator player(work + QStringLiteral("/DVD"));
    ASSERT_TRUE(player.RunToMenu()) << player.Error().toStdString();
    ASSERT_EQ(player.ButtonCount(), 3);
    ASSERT_TRUE(player.SelectButton(2));
    ASSERT_TRUE(player.Activate());
    ASSERT_EQ(player.RunToTitle(), 2);
    EXPECT_EQ(player.RunToTitle(2), 3) << player.Error().toStdString();
    ASSERT_TRUE(player.RunToMenu()) << player.Error().toStdString();
}

// ffprobe's duration of the file's `stream` ("a:0"), or of the whole file (empty).
double Probe(const QString& file, const QString& stream) {
    QStringList args = {QStringLiteral("-v"), QStringLiteral("error")};
    if (!stream.isEmpty())
        args << QStringLiteral("-select_streams") << stream << QStringLiteral("-show_entries")
             << QStringLiteral("stream=duration");
    else
        args << QStringLiteral("-show_entries") << QStringLiteral("format=duration");
    args << QStringLiteral("-of") << QStringLiteral("csv=p=0") << file;
    QProcess p;
    p.start(QStringLiteral("ffprobe"), args);
    p.waitForFinished(30000);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& l : lines)
        if (l.trimmed() != QLatin1String("N/A"))
            return l.trimmed().toDouble();
    return -1;
}

// Menu music on a themed menu with a picture: the menu video carries the music for the whole
// loop (a 3 s tune repeated to 12 s), encoded as the disc's audio, and the disc's menu plays
// round, the titles still reached.
TEST(MenuChoices, MenuMusicLastsTheWholeLoop) {
    const QStringList files = {disctest::DvdClip(1, false, 300), disctest::DvdClip(1, false, 500)};
    const QString work = testenv::ScratchDir();
    DvdMenuChoices menu;
    menu.music = Tone(3);
    menu.look.theme = QStringLiteral("sunset");
    menu.look.heading = QStringLiteral("Our summer");
    menu.look.background = Photo(1024, 768);
    const JobOutcome o = Author({QStringLiteral("a"), QStringLiteral("b")}, files, false, work, menu);
    ASSERT_EQ(o.end, JobEnd::Done) << o.message.toStdString();

    const QString vob = work + QStringLiteral("/DVD/VIDEO_TS/VIDEO_TS.VOB");
    ASSERT_TRUE(QFile::exists(vob));
    const double audio = Probe(vob, QStringLiteral("a:0"));
    const double video = Probe(vob, QString());
    EXPECT_NEAR(audio, 12.0, 0.3);
    EXPECT_NEAR(video, 12.0, 0.5);
    QFile ini(work + QStringLiteral("/vizavivura.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("Loop=1"));
    EXPECT_TRUE(text.contains("Highlight=ffffc83c"));

    DvdNavigator player(work + QStringLiteral("/DVD"));
    ASSERT_TRUE(player.RunToMenu()) << player.Error().toStdString();
    ASSERT_TRUE(player.SelectButton(2));
    ASSERT_TRUE(player.Activate());
    EXPECT_EQ(player.RunToTitle(), 2);
}

} // namespace
