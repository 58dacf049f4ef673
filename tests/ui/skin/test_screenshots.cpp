// Renders every skinned control and dialog to PNG files in $TROVIK_SCREENSHOT_DIR (when
// set), and checks the pictures are drawn at all.
#include "ui/skin/AboutDlg.h"
#include "ui/skin/DialogWithBackground.h"
#include "ui/skin/ListBoxCH.h"
#include "ui/skin/MPEG4Dlg.h"
#include "ui/skin/MainWindowControls.h"
#include "ui/skin/NiceSlider.h"
#include "ui/skin/PngButton.h"
#include "ui/skin/PreviewSlider.h"
#include "ui/skin/Screenshot.h"
#include "ui/skin/SuccessDlg.h"
#include "ui/skin/TransparentStatic.h"
#include "ui/skin/TrovikProgressBar.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace {

// Looks the connection up by a name that no shown code opens, so the taskbar progress that the
// window controls receive has no bus to send launcher updates over.
std::unique_ptr<Win7TaskbarProgress> NoBus() {
    return std::make_unique<Win7TaskbarProgress>(QDBusConnection(QStringLiteral("trovik-no-bus")));
}

// A main window filled as it looks in use.
struct DemoWindow {
    CDialogWithBackground window;
    MainWindowControls controls;
    DemoWindow() : controls(CreateMainWindowControls(window, NoBus())) {
        controls.files->AddItem(32, QStringLiteral("/home/user/Videos/Holiday in Norway 2023.mp4"));
        controls.files->AddItem(32, QStringLiteral("/home/user/Videos/birthday_party.avi"));
        controls.files->AddItem(32, QStringLiteral("/home/user/Videos/Camera/2024-05-01 garden.mov"));
        // Picks an entry other than the first, so the picture shows a selected row between
        // unselected ones.
        controls.files->SetSelection(1);
        controls.Label(skin::id::InfoCodec)->SetText(QStringLiteral("MPEG4"));
        controls.Label(skin::id::InfoFrameRate)->SetText(QStringLiteral("25 fps"));
        controls.Label(skin::id::InfoDuration)->SetText(QStringLiteral("00:03:42"));
        controls.Label(skin::id::InfoAudioBitrate)->SetText(QStringLiteral("128 Kbps"));
        controls.Label(skin::id::ConvertFolderLabel)->SetText(QStringLiteral("/home/user/Videos/Converted"));
        controls.Label(skin::id::ExtractFolderLabel)->SetText(QStringLiteral("/home/user/Videos/Converted"));
        controls.Label(skin::id::Status)
            ->SetText(QStringLiteral("Converting to DVD compatible MPEG... Completed: 42.50%"));
        // The progress position of 42 matches the "42.50%" in the status line above, so the bar
        // and the text agree in the busy picture.
        controls.quality->SetPos(77);
        controls.preview->SetPos(35);
        controls.progress->SetPos(42);
        // Format 4 is one of the seven format radios that test_window.cpp checks with
        // FormatRadioId(0..6); only that radio is drawn selected.
        window.SetSelectedFormat(4);
        // Both source lists get the same two drives; only the first passes the extra "UDF"
        // argument, so the pictures show an entry with that extra value and one without it.
        for (CListBoxCH* drives : {controls.cloneSource, controls.extractSource}) {
            drives->AddItem(1, QStringLiteral(" MY_MOVIE (/dev/sr0)"), QVariant(1), QStringLiteral("UDF"));
            drives->AddItem(1, QStringLiteral(" Empty Disc Drive (/dev/sr1)"), QVariant(1));
            drives->SetSelection(0);
        }
        controls.cloneTarget->AddItem(1, QStringLiteral(" DVD+R Blank Disc (/dev/sr1)"), QVariant(1));
        controls.cloneTarget->SetSelection(0);
        controls.Label(skin::id::DriveLabel959)->SetText(QStringLiteral("MY_MOVIE - 01:48:12"));
        controls.Label(skin::id::DriveLabel960)->SetText(QStringLiteral("DVD-ROM, UDF"));
        controls.Label(skin::id::DriveLabel961)->SetText(QStringLiteral("DVD+R Blank Disc"));
        controls.Label(skin::id::DriveLabel962)->SetText(QStringLiteral("4.7 GB free"));
        controls.Label(skin::id::DriveLabel963)->SetText(QStringLiteral("MY_MOVIE"));
        controls.Label(skin::id::DriveLabel966)->SetText(QStringLiteral("01:48:12"));
        controls.Label(skin::id::DriveLabel967)->SetText(QStringLiteral("DVD-ROM"));
    }
};

} // namespace

TEST(Screenshots, MainWindowTabsAndDialogsRender) {
    DemoWindow demo;
    const struct {
        int tab;
        bool busy;
        const char* name;
    } shots[] = {{skin::TabConvert, false, "window-convert"},
                 {skin::TabConvert, true, "window-convert-busy"},
                 {skin::TabClone, false, "window-clone"},
                 {skin::TabExtract, false, "window-extract"}};
    // LayoutTab runs before EnableSkinControls, so the busy shot shows the Stop layout with its
    // inputs locked, while the other shots re-enable everything the busy shot disabled.
    for (const auto& shot : shots) {
        demo.window.LayoutTab(shot.tab, shot.busy);
        demo.window.EnableSkinControls(!shot.busy);
        const QImage image = RenderWidget(&demo.window);
        // deviceIndependentSize divides out the device pixel ratio, so the check holds on high-DPI
        // screens, where the image has more physical pixels than the window's logical size.
        ASSERT_EQ(image.deviceIndependentSize().toSize(), QSize(skin::kWindowWidth, skin::kWindowHeight));
        // The corners are cut out of the window shape; the body is opaque.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << shot.name;
        EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255) << shot.name;
        SaveScreenshot(&demo.window, QString::fromLatin1(shot.name));
    }

    CSuccessDlg success(QStringLiteral("/home/user/Videos/Converted/Holiday in Norway 2023_new.avi"));
    CMPEG4Dlg mpeg4;
    CAboutDlg about;
    // The dialogs have no fixed size to compare against, so each is only checked for being drawn
    // and having a cut-out corner.
    for (QWidget* w : std::initializer_list<QWidget*>{&success, &mpeg4, &about}) {
        const QImage image = RenderWidget(w);
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
    SaveScreenshot(&success, QStringLiteral("dialog-success"));
    SaveScreenshot(&mpeg4, QStringLiteral("dialog-mpeg4"));
    SaveScreenshot(&about, QStringLiteral("dialog-about"));
}

TEST(Screenshots, ButtonSheetAndIconsRender) {
    // Every kind of button in its four states, on the window's body colour.
    const struct {
        skin::SkinButtonKind kind;
        QSize size;
        const char* text;
        SkinGlyph glyph;
        bool onBand;
    } kinds[] = {
        {skin::SkinButtonKind::Tab, {136, 42}, "Convert", SkinGlyph::Film, true},
        {skin::SkinButtonKind::Band, {96, 30}, "Help", SkinGlyph::Help, true},
        {skin::SkinButtonKind::CaptionClose, {26, 22}, "", SkinGlyph::Close, true},
        {skin::SkinButtonKind::Caption, {26, 22}, "", SkinGlyph::Minimize, true},
        {skin::SkinButtonKind::Push, {124, 30}, "Add File", SkinGlyph::Plus, false},
        {skin::SkinButtonKind::Push, {128, 30}, "Settings", SkinGlyph::Gear, false},
        {skin::SkinButtonKind::Primary, {120, 50}, "Convert", SkinGlyph::Convert, false},
        {skin::SkinButtonKind::Danger, {120, 50}, "Stop", SkinGlyph::Stop, false},
        {skin::SkinButtonKind::Media, {34, 28}, "", SkinGlyph::Play, false},
        {skin::SkinButtonKind::Media, {34, 28}, "", SkinGlyph::Pause, false},
        {skin::SkinButtonKind::Radio, {18, 18}, "", SkinGlyph::None, false},
        {skin::SkinButtonKind::FormatLabel, {38, 18}, "MPEG", SkinGlyph::None, false},
        {skin::SkinButtonKind::DialogDefault, {84, 30}, "OK", SkinGlyph::None, false},
    };
    // Four columns of 150 px for the four faces, plus a 10 px margin on each side, give 620 px.
    // Thirteen rows of 60 px plus margins give 13 × 60 + 20 = 800 px.
    QImage sheet(4 * 150 + 20, int(std::size(kinds)) * 60 + 20, QImage::Format_ARGB32);
    // A body-coloured background makes transparent parts of a face show as they would on the
    // window.
    sheet.fill(skin::color::kBodyTop);
    QPainter p(&sheet);
    int y = 10;
    for (const auto& k : kinds) {
        const skin::ButtonPictures b =
            skin::PaintButton(k.kind, k.size, QString::fromLatin1(k.text), k.glyph);
        // The column order is normal, hover, pressed, disabled.
        const QPixmap* faces[] = {&b.normal, &b.hover, &b.pressed, &b.disabled};
        for (int i = 0; i < 4; ++i) {
            // Each face must keep the requested logical size, for example 136×42 for the tab
            // button, whatever the device pixel ratio of the pixmap.
            ASSERT_EQ(skin::LogicalSize(*faces[i]), k.size);
            // Rows marked onBand get a band-coloured strip 5 px above and below the face, 150 px
            // wide, so caption and tab buttons are seen on the colour behind them.
            if (k.onBand)
                p.fillRect(QRect(10 + i * 150, y - 5, 150, k.size.height() + 10), skin::color::kBandBottom);
            p.drawPixmap(10 + i * 150, y, *faces[i]);
        }
        // A row pitch of 60 px fits the tallest face (50 px) and the 10 px of band padding (42 +
        // 10 = 52).
        y += 60;
    }
    // The painter is ended before the sheet is saved, so all drawing is finished.
    p.end();
    // With no screenshot folder, nothing is written, but every size check above has still run.
    if (!ScreenshotFolder().isEmpty()) {
        sheet.save(ScreenshotFolder() + QStringLiteral("/buttons.png"));
        skin::ProgramIconPixmap(128).save(ScreenshotFolder() + QStringLiteral("/icon-painted.png"));
    }

    // The installed icon is a valid SVG (when this Qt can read SVG).
    const QString svg = QStringLiteral(TROVIK_SOURCE_DIR "/resources/trovik-dvd-creator.svg");
    // The icon file must exist in any case; decoding it is checked only when an SVG image format
    // is available, and is skipped otherwise.
    ASSERT_TRUE(QFileInfo::exists(svg));
    if (QImageReader::supportedImageFormats().contains("svg")) {
        QImageReader reader(svg);
        reader.setScaledSize(QSize(128, 128));
        const QImage icon = reader.read();
        ASSERT_FALSE(icon.isNull()) << qPrintable(reader.errorString());
        if (!ScreenshotFolder().isEmpty())
            icon.save(ScreenshotFolder() + QStringLiteral("/icon-svg.png"));
    }
}
