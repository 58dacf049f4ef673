// The skinned main window: per-tab layout, busy presentation, shape, dragging by the
// top band and the system menu.
#include "ui/skin/DialogWithBackground.h"
#include "ui/skin/MainWindowControls.h"
#include "ui/skin/PngButton.h"
#include "ui/skin/TaskbarProgress.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QMenu>
#include <QMouseEvent>

namespace {

using namespace skin::id;

// Same member order as in test_screenshots.cpp: the dialog is built before its controls are
// created on it. The taskbar is given a connection by a name that no shown code opens.
struct Window {
    CDialogWithBackground dialog;
    MainWindowControls controls;
    Window()
        : controls(CreateMainWindowControls(dialog, std::make_unique<Win7TaskbarProgress>(
                                                        QDBusConnection(QStringLiteral("trovik-no-bus"))))) {}
    // A missing control counts as not shown. It uses isHidden rather than isVisible because the
    // dialog itself is never shown here, and isVisible is false for every child of a hidden
    // window.
    bool Shown(int id) const {
        QWidget* w = dialog.SkinControl(id);
        return w && !w->isHidden();
    }
};

// Release events carry no held buttons. Move events carry NoButton as the event's button but keep
// it in the held set, as a drag does. sendEvent delivers at once, so positions can be checked
// right after the call.
void Mouse(QWidget& w, QEvent::Type type, QPoint local, Qt::MouseButton button, QPoint global) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(local), QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

} // namespace

TEST(DialogWithBackground, EachTabShowsItsElementsAndStopReplacesTheActionWhileBusy) {
    Window w;
    struct Row {
        int id;
        bool convert, clone, extract;
    } const rows[] = {
        {TabConvert, true, true, true},
        {TabClone, true, true, true},
        {TabExtract, true, true, true},
        {FilesList, true, false, false},
        {AddFile, true, false, false},
        {RemoveFile, true, false, false},
        {RadioAvi, true, false, true},
        {RadioRm, true, false, true},
        {RadioDvd, true, false, false},
        {RadioVcd, true, false, false},
        {RadioSvcd, true, false, false},
        {LabelAvi, true, false, true},
        {LabelSvcd, true, false, false},
        {QualitySlider, true, false, false},
        {Settings, true, false, false},
        {SelectFolder, true, false, true},
        {CloneSourceDrives, false, true, false},
        {CloneTargetDrives, false, true, false},
        {ExtractSourceDrives, false, false, true},
        {PreviewFrame, true, false, false},
        {PreviewSlider, true, true, true},
        {Play, true, true, true},
        {PreviewStop, true, true, true},
        {Help, true, true, true},
        {Progress, true, true, true},
        {Close, true, true, true},
        {Minimize, true, true, true},
        {Status, true, true, true},
    };
    // Indexed by tab number, matching the convert, clone and extract columns of `rows`.
    const int actions[skin::kTabCount] = {Convert, Clone, Extract};
    for (bool busy : {false, true}) {
        for (int tab = 0; tab < skin::kTabCount; ++tab) {
            w.dialog.LayoutTab(tab, busy);
            EXPECT_EQ(w.dialog.CurrentTab(), tab);
            for (const Row& r : rows) {
                // Picks the column for the tab; for example, on tab 1 FilesList takes r.clone,
                // which is false.
                const bool expected = tab == 0 ? r.convert : tab == 1 ? r.clone : r.extract;
                EXPECT_EQ(w.Shown(r.id), expected) << "control " << r.id << " tab " << tab;
            }
            for (int t = 0; t < skin::kTabCount; ++t)
                EXPECT_EQ(w.Shown(actions[t]), t == tab && !busy)
                    << "action of tab " << t << " on tab " << tab;
            EXPECT_EQ(w.Shown(Stop), busy);
            if (busy) {
                EXPECT_EQ(w.dialog.SkinControl(Stop)->geometry(),
                          w.dialog.SkinControl(actions[tab])->geometry());
            }
            // The selector of the tab shown is drawn pressed, also when clicked again.
            const int selectors[] = {TabConvert, TabClone, TabExtract};
            // Clicking the selector of the tab already shown must not unselect it; all three
            // selectors are checked after each click.
            w.dialog.SkinButton(selectors[tab])->click();
            for (int t = 0; t < skin::kTabCount; ++t)
                EXPECT_EQ(w.dialog.SkinButton(selectors[t])->IsSelected(), t == tab);
        }
    }
}

TEST(DialogWithBackground, BusyLocksTheInputsButNotHelpStopCloseOrMinimize) {
    Window w;
    w.dialog.LayoutTab(skin::TabConvert, true);
    w.dialog.EnableSkinControls(false);
    // Every input that could change the job, including the tab selectors and drive lists, is
    // disabled while busy.
    for (int id : {AddFile, RemoveFile, Settings, SelectFolder, Play, PreviewStop, RadioAvi, RadioSvcd,
                   QualitySlider, PreviewSlider, FilesList, TabConvert, TabClone, TabExtract,
                   CloneSourceDrives, ExtractSourceDrives, CloneTargetDrives})
        EXPECT_FALSE(w.dialog.SkinControl(id)->isEnabled()) << id;
    for (int id : {Help, Stop, Close, Minimize})
        EXPECT_TRUE(w.dialog.SkinControl(id)->isEnabled()) << id;
    w.dialog.EnableSkinControls(true);
    for (int id : {AddFile, RadioSvcd, FilesList, TabExtract})
        EXPECT_TRUE(w.dialog.SkinControl(id)->isEnabled()) << id;

    // Seven format radios, indices 0 to 6; only radio 4 may be selected.
    w.dialog.SetSelectedFormat(4);
    for (int f = 0; f < 7; ++f)
        EXPECT_EQ(w.dialog.SkinButton(skin::FormatRadioId(f))->IsSelected(), f == 4);
}

TEST(DialogWithBackground, ShapedAndDraggedOnlyByTheTopBand) {
    Window w;
    EXPECT_EQ(w.dialog.size(), QSize(skin::kWindowWidth, skin::kWindowHeight));
    const QRegion shape = w.dialog.mask();
    // All four corner pixels fall outside the mask. The top-middle pixel stays inside, so the
    // rounded shape does not cut into the band.
    for (QPoint corner : {QPoint(0, 0), QPoint(skin::kWindowWidth - 1, 0), QPoint(0, skin::kWindowHeight - 1),
                          QPoint(skin::kWindowWidth - 1, skin::kWindowHeight - 1)})
        EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
    EXPECT_TRUE(shape.contains(QPoint(skin::kWindowWidth / 2, 0)));
    EXPECT_TRUE(shape.contains(QPoint(skin::kWindowWidth / 2, skin::kWindowHeight / 2)));

    w.dialog.move(100, 100);
    // Showing the window and pumping events gives it a real position for the drag checks.
    w.dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(w.dialog.DragBandHeight(), skin::kBandHeight);
    const struct {
        QPoint press;
        bool moves;
    } cases[] = {{QPoint(520, 20), true},
                 {QPoint(520, skin::kBandHeight - 1), true},
                 {QPoint(520, skin::kBandHeight + 10), false},
                 {QPoint(300, 400), false}};
    for (const auto& c : cases) {
        const QPoint start = w.dialog.pos();
        // The global press point is the window position plus the local point, so a 40,30 move in
        // global coordinates should move the window by exactly that much.
        const QPoint global = start + c.press;
        Mouse(w.dialog, QEvent::MouseButtonPress, c.press, Qt::LeftButton, global);
        Mouse(w.dialog, QEvent::MouseMove, c.press + QPoint(40, 30), Qt::LeftButton, global + QPoint(40, 30));
        Mouse(w.dialog, QEvent::MouseButtonRelease, c.press + QPoint(40, 30), Qt::LeftButton,
              global + QPoint(40, 30));
        EXPECT_EQ(w.dialog.pos(), c.moves ? start + QPoint(40, 30) : start) << c.press.y();
        // Each release must end the drag, whether or not the window moved.
        EXPECT_FALSE(w.dialog.IsDragging());
    }
    w.dialog.hide();
}

TEST(DialogWithBackground, SystemMenuReportsAboutAndClose) {
    Window w;
    int about = 0, close = 0;
    QObject::connect(&w.dialog, &CDialogWithBackground::AboutRequested, [&] { ++about; });
    QObject::connect(&w.dialog, &CDialogWithBackground::CloseRequested, [&] { ++close; });
    QAction* aboutItem = nullptr;
    QAction* closeItem = nullptr;
    for (QAction* a : w.dialog.SystemMenu()->actions()) {
        // Items are matched on their exact text, including the & mnemonic and the ellipsis, so
        // changing a menu label breaks this lookup.
        if (a->text() == QStringLiteral("&About TrovikSoft Video Converter..."))
            aboutItem = a;
        if (a->text() == QStringLiteral("&Close"))
            closeItem = a;
    }
    ASSERT_TRUE(aboutItem && closeItem);
    aboutItem->trigger();
    closeItem->trigger();
    w.dialog.SkinButton(Close)->click();
    EXPECT_EQ(about, 1);
    // The Close menu item and the Close button both emit CloseRequested, which gives two; About is
    // triggered once.
    EXPECT_EQ(close, 2);
}
