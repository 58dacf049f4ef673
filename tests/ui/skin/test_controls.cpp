// Sliders, picture buttons, the owner-drawn list and the progress bar.
#include "ui/skin/ListBoxCH.h"
#include "ui/skin/NiceSlider.h"
#include "ui/skin/PngButton.h"
#include "ui/skin/PreviewSlider.h"
#include "ui/skin/Skin.h"
#include "ui/skin/TrovikProgressBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// Sends a synthetic mouse event at widget x, halfway down the widget. The button is held during
// press and move; a move event names no button of its own, as Qt reports moves.
void Mouse(QWidget& w, QEvent::Type type, int x, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF local(x, w.height() / 2);
    // On release no buttons are held, because the button has just come up.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, w.mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// The vertical angle delta is in eighths of a degree: 120 is one standard wheel notch and 60 is
// half a notch.
void Wheel(QWidget& w, int delta) {
    const QPointF local(w.width() / 2, w.height() / 2);
    QWheelEvent event(local, w.mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &event);
}

// The widget x of a point `fraction` of the way along the slider's track.
int TrackX(const CNiceSlider& s, double fraction) {
    // Rounds to the nearest pixel; on a 180-pixel track, fraction 0.5 gives 90.5 + 0.5, truncated
    // to TrackLeft() + 91.
    return s.TrackLeft() + int(fraction * s.TrackWidth() + 0.5);
}

// A QDBusConnection under a name that was never connected, so the taskbar progress has no session
// bus.
std::unique_ptr<Win7TaskbarProgress> NoBus() {
    return std::make_unique<Win7TaskbarProgress>(QDBusConnection(QStringLiteral("trovik-no-bus")));
}

} // namespace

TEST(NiceSlider, QualitySliderMovesInStepsOfElevenAndTheFarRightIsHundred) {
    CNiceSlider slider(nullptr, CNiceSlider::Look::Quality);
    slider.SetNumberOfSteps(9);
    slider.resize(196, 26);
    // The loops below rely on this step size, so a wrong value stops the test here.
    ASSERT_EQ(slider.StepSize(), 11);

    // Each notch under the mouse gives notch × 11 and reads back as the notch.
    for (int step = 0; step < 9; ++step) {
        // Pressing and releasing at the same notch clicks rather than drags.
        Mouse(slider, QEvent::MouseButtonPress, TrackX(slider, step / 9.0));
        Mouse(slider, QEvent::MouseButtonRelease, TrackX(slider, step / 9.0));
        EXPECT_EQ(slider.GetPos(), step * 11) << "step " << step;
        EXPECT_EQ(slider.GetValue(), step) << "step " << step;
    }

    // A fraction snaps to the nearest notch: 4.4/9 gives 44 and 4.6/9 gives 55. The last notch
    // reads 100 rather than 99, and fractions past either end clamp to 0 or 100.
    struct Case {
        double fraction; // along the track; outside 0..1 = dragged past an end
        int position, value;
    } const cases[] = {
        {0.0, 0, 0},      {-0.5, 0, 0},      {4.4 / 9, 44, 4}, {4.6 / 9, 55, 5},
        {8.4 / 9, 88, 8}, {8.6 / 9, 100, 9}, {1.0, 100, 9},    {1.8, 100, 9},
    };
    for (const Case& c : cases) {
        // Each case starts from the same position and presses at the middle of the track, which
        // starts a drag.
        slider.SetPos(50);
        Mouse(slider, QEvent::MouseButtonPress, TrackX(slider, 0.5));
        EXPECT_TRUE(slider.IsDragging());
        Mouse(slider, QEvent::MouseMove, TrackX(slider, c.fraction));
        // The position already follows the move, before the button is released.
        EXPECT_EQ(slider.GetPos(), c.position) << "fraction " << c.fraction;
        Mouse(slider, QEvent::MouseButtonRelease, TrackX(slider, c.fraction));
        EXPECT_FALSE(slider.IsDragging());
        EXPECT_EQ(slider.GetPos(), c.position) << "fraction " << c.fraction;
        EXPECT_EQ(slider.GetValue(), c.value) << "fraction " << c.fraction;
    }
    // The far right pixel of the widget is past the track's end.
    Mouse(slider, QEvent::MouseButtonPress, slider.width() - 1);
    Mouse(slider, QEvent::MouseButtonRelease, slider.width() - 1);
    // The widget's last pixel lies past the track's end, so the position clamps to 100 and the
    // value to notch 9.
    EXPECT_EQ(slider.GetPos(), 100);
    EXPECT_EQ(slider.GetValue(), 9);
}

TEST(NiceSlider, WheelMovesOneStepAndStopsAtTheEnds) {
    struct Case {
        int steps, start;
        std::vector<int> deltas;
        int expected;
    } const cases[] = {
        {9, 0, {-120}, 0},      {9, 100, {120}, 100},      {9, 99, {120}, 100},        {9, 100, {-120}, 89},
        {9, 0, {120}, 11},      {9, 44, {60, 60}, 55},     {9, 44, {60, -60, 60}, 44}, {100, 0, {-120}, 0},
        {100, 100, {120}, 100}, {100, 50, {120, 120}, 52},
    };
    // With 9 steps, one notch of 120 moves one step of 11: 0 becomes 11, 100 becomes 89, and 99
    // clamps to 100. Half notches add up, 60 + 60 taking 44 to 55, while 60, −60, 60 leaves 44.
    // With 100 steps, two notches take 50 to 52.
    for (const Case& c : cases) {
        // The look follows the step count: Quality for 9 steps, Preview for 100.
        CNiceSlider slider(nullptr, c.steps == 9 ? CNiceSlider::Look::Quality : CNiceSlider::Look::Preview);
        slider.SetNumberOfSteps(c.steps);
        slider.resize(200, 26);
        slider.SetPos(c.start);
        int reported = -1;
        QObject::connect(&slider, &CNiceSlider::PositionChanged, [&](int p) { reported = p; });
        for (int d : c.deltas)
            Wheel(slider, d);
        EXPECT_EQ(slider.GetPos(), c.expected) << c.steps << " steps from " << c.start;
        // The report is checked only when the position moved; a wheel turn at an end may leave
        // `reported` unset.
        if (c.expected != c.start) {
            EXPECT_EQ(reported, c.expected);
        }
    }
}

TEST(NiceSlider, SetPosKeepsRangeAndDoesNotReportAUserMove) {
    CNiceSlider slider;
    int reports = 0;
    QObject::connect(&slider, &CNiceSlider::PositionChanged, [&] { ++reports; });
    // SetPos clamps 250 to 100 and −3 to 0, and emits no PositionChanged, since that signal is for
    // moves made with the mouse.
    slider.SetPos(250);
    EXPECT_EQ(slider.GetPos(), 100);
    slider.SetPos(-3);
    EXPECT_EQ(slider.GetPos(), 0);
    EXPECT_EQ(reports, 0);
}

TEST(PreviewSlider, ReleaseReportsThePercentageOfTheTrack) {
    CPreviewSlider slider;
    slider.resize(266, 22);
    // With 100 steps, the slider's position is a percentage of the track.
    ASSERT_EQ(slider.NumberOfSteps(), 100);
    std::vector<int> seeks;
    int releasedX = -1, releasedWidth = -1;
    QObject::connect(&slider, &CPreviewSlider::SeekRequested, [&](int p) { seeks.push_back(p); });
    // Released passes the release x relative to the track, together with the track's width.
    QObject::connect(&slider, &CNiceSlider::Released, [&](int x, int w) {
        releasedX = x;
        releasedWidth = w;
    });
    // Click-drag from the start to the middle, then to past the right end.
    Mouse(slider, QEvent::MouseButtonPress, TrackX(slider, 0));
    // A press at the start and a release at the middle give a single seek to 50, with x half the
    // track width.
    Mouse(slider, QEvent::MouseButtonRelease, TrackX(slider, 0.5));
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_EQ(seeks[0], 50);
    EXPECT_EQ(releasedWidth, slider.TrackWidth());
    EXPECT_EQ(releasedX, slider.TrackWidth() / 2);
    Mouse(slider, QEvent::MouseButtonPress, TrackX(slider, 0.2));
    // Moving 40 pixels past the widget's right edge clamps the position to 100.
    Mouse(slider, QEvent::MouseMove, slider.width() + 40);
    EXPECT_EQ(slider.GetPos(), 100);
    Mouse(slider, QEvent::MouseButtonRelease, slider.width() + 40);
    EXPECT_EQ(seeks.back(), 100);
    // 75 of 150 pixels is 50 %; a zero-width track gives 0 instead of dividing.
    EXPECT_EQ(CPreviewSlider::ReleasePercent(75, 150), 50);
    EXPECT_EQ(CPreviewSlider::ReleasePercent(10, 0), 0);
}

TEST(PngButton, DrawsTheStateItIsIn) {
    CPngButton button(1008,
                      skin::PaintButton(skin::SkinButtonKind::Push, QSize(100, 30), QStringLiteral("Go")));
    button.resize(100, 30);
    EXPECT_EQ(button.CurrentFace(), CPngButton::Face::Normal);
    // Entering the button with the pointer switches it to its hover face.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.CurrentFace(), CPngButton::Face::Hover);
    button.setDown(true);
    EXPECT_EQ(button.CurrentFace(), CPngButton::Face::Pressed);
    button.setDown(false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.CurrentFace(), CPngButton::Face::Normal);
    // A held selection (the tab shown) stays pressed, also after a click and when disabled.
    button.SetSelected(true);
    // A click does not clear a held selection.
    button.click();
    EXPECT_EQ(button.CurrentFace(), CPngButton::Face::Pressed);
    button.setEnabled(false);
    // A button that is both selected and disabled has a face of its own; dropping the selection
    // gives the plain disabled face.
    EXPECT_EQ(button.CurrentFace(), CPngButton::Face::SelectedDisabled);
    button.SetSelected(false);
    EXPECT_EQ(button.CurrentFace(), CPngButton::Face::Disabled);
}

TEST(ListBoxCH, HoldsLongTextsWholeAndDrawsTwentyPixelRows) {
    CListBoxCH list;
    list.resize(300, 120);
    // 14 characters for "/media/videos/", 282 for the x's and 4 for ".avi" make exactly 300.
    const QString longText =
        QStringLiteral("/media/videos/") + QString(300 - 14 - 4, QLatin1Char('x')) + QStringLiteral(".avi");
    ASSERT_EQ(longText.size(), 300);
    // AddItem returns the index of the new row.
    EXPECT_EQ(list.AddItem(CListBoxCH::kInputFileKind, longText), 0);
    // This row carries user data and second and third texts; the next row carries neither, for the
    // drawing checks below.
    EXPECT_EQ(
        list.AddItem(1, QStringLiteral(" "), QVariant(1), QStringLiteral("UDF"), QStringLiteral("third")), 1);
    EXPECT_EQ(list.AddItem(1, QStringLiteral(" ")), 2);
    EXPECT_EQ(list.GetItemText(0), longText);
    EXPECT_EQ(list.GetItemSecondText(1), QStringLiteral("UDF"));
    EXPECT_EQ(list.GetItemThirdText(1), QStringLiteral("third"));
    // Indexes outside the list give an empty string instead of failing.
    EXPECT_EQ(list.GetItemText(3), QString());
    EXPECT_EQ(list.GetItemText(-1), QString());
    EXPECT_EQ(list.GetItem(0)->kind, CListBoxCH::kInputFileKind);

    list.SetSelection(0);
    list.show();
    // Showing the list and handling events lays out its rows before they are measured and grabbed.
    QApplication::processEvents();
    for (int row = 0; row < 3; ++row) {
        const QRect r = list.visualItemRect(list.item(row));
        EXPECT_EQ(r.height(), CListBoxCH::kItemHeight) << row;
        EXPECT_EQ(r.top(), row * CListBoxCH::kItemHeight) << row;
    }
    const QImage image = list.viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // The grab is at the screen's device pixel ratio, so logical coordinates are scaled before a
    // pixel is read.
    const auto pixel = [&](int x, int y) { return QColor(image.pixel(int(x * ratio), int(y * ratio))); };
    // Twenty pixels in from the right edge stays clear of row 0's text.
    const int right = list.viewport()->width() - 20;
    // Selected row: black frame around the selection colour; others white.
    EXPECT_EQ(pixel(right, 10), skin::color::kSelection);
    EXPECT_EQ(pixel(right, 0), QColor(Qt::black));
    EXPECT_EQ(pixel(right, 19), QColor(Qt::black));
    EXPECT_EQ(pixel(right, 50), QColor(Qt::white));
    // A second text (a drive list's duration) is drawn right-aligned in its row.
    const auto inkAtRight = [&](int row) {
        // Counts non-white pixels in a row's rightmost 28 pixels, 2 pixels in from its top and
        // bottom.
        int ink = 0;
        for (int y = row * 20 + 2; y < row * 20 + 18; ++y)
            for (int x = list.viewport()->width() - 30; x < list.viewport()->width() - 2; ++x)
                ink += pixel(x, y) != QColor(Qt::white);
        return ink;
    };
    EXPECT_GT(inkAtRight(1), 10);
    EXPECT_EQ(inkAtRight(2), 0);
    // Only the item with user data has its icon column drawn.
    const auto inkInIconColumn = [&](int row) {
        int ink = 0;
        for (int y = row * 20 + 2; y < row * 20 + 18; ++y)
            for (int x = 3; x < 20; ++x)
                ink += pixel(x, y) != QColor(Qt::white);
        return ink;
    };
    EXPECT_GT(inkInIconColumn(1), 20);
    EXPECT_EQ(inkInIconColumn(2), 0);
}

TEST(ListBoxCH, SelectionIsTrackedAndReported) {
    CListBoxCH list;
    for (const char* t : {"a", "b", "c"})
        list.AddItem(32, QString::fromLatin1(t));
    std::vector<int> reports;
    QObject::connect(&list, &CListBoxCH::SelectionChanged, [&](int i) { reports.push_back(i); });

    list.SetSelection(2);
    // Selecting the row that is already selected reports it again.
    list.SetSelection(2); // set selection always reports
    EXPECT_EQ(list.GetSelection(), 2);
    // A change made through QListWidget, as a click makes, is reported too.
    list.setCurrentRow(1); // as a click does
    EXPECT_EQ(list.GetSelection(), 1);
    EXPECT_EQ(reports, (std::vector<int>{2, 2, 1}));

    reports.clear();
    // Deleting a row above the selection moves the selection up from 1 to 0 and reports it.
    list.DeleteItem(0); // the selected item moves up one place
    EXPECT_EQ(list.GetSelection(), 0);
    EXPECT_EQ(list.GetItemText(0), QStringLiteral("b"));
    list.DeleteItem(0); // the selected item goes
    EXPECT_EQ(list.GetSelection(), -1);
    EXPECT_EQ(reports, (std::vector<int>{0, -1}));
    // An index outside the list deletes nothing.
    list.DeleteItem(7);
    EXPECT_EQ(list.GetCount(), 1);

    list.SetSelection(5); // outside the list: no selection
    EXPECT_EQ(list.GetSelection(), -1);
    list.SetSelection(0);
    // ResetContent empties both the list's own count and the QListWidget's rows.
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.GetSelection(), -1);
}

TEST(TrovikProgressBar, FillFollowsValueWithinRangeWithoutASessionBus) {
    CTrovikProgressBar bar(NoBus());
    bar.resize(600, 18);
    // At width 600 the fill is 600 × position / range: 1/100 gives 6, 50/100 gives 300 and 7/10
    // gives 420. Values are clamped to 0..range, and a range of 0 gives position 0 and fill 0.
    struct Case {
        int value, range, position, fill;
    } const cases[] = {
        {0, 100, 0, 0},       {1, 100, 1, 6},  {50, 100, 50, 300}, {100, 100, 100, 600},
        {150, 100, 100, 600}, {-5, 100, 0, 0}, {3, 0, 0, 0},       {7, 10, 7, 420},
    };
    for (const Case& c : cases) {
        bar.SetPos(c.value, c.range);
        EXPECT_EQ(bar.GetPos(), c.position) << c.value << "/" << c.range;
        EXPECT_EQ(bar.FillWidth(), c.fill) << c.value << "/" << c.range;
    }
    // Without a session bus the taskbar progress reports itself unavailable, while the bar itself
    // still works.
    EXPECT_FALSE(bar.Taskbar().IsAvailable());
    // Reset sets both the fill and the position back to 0.
    bar.Reset();
    EXPECT_EQ(bar.FillWidth(), 0);
    EXPECT_EQ(bar.GetPos(), 0);
}
