/*
 * Draws a horizontal slider from skin pixmaps and keeps its position on a fixed 0..100 scale,
 * split into a number of equal steps. Mouse drags, the wheel and keys move it through MoveTo,
 * which reports PositionChanged. A mouse release or a key also reports the place as an x within
 * the track, through OnReleased and then Released. SetPos moves the slider without any signal. The
 * track pixmaps are rebuilt on each resize, and the filled track is drawn up to the thumb's
 * centre.
 */
#include "ui/skin/NiceSlider.h"

#include "ui/skin/Skin.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Positions always lie in 0..100; the steps only decide where the mouse and keys land.
constexpr int kMaxPosition = 100;
constexpr int kWheelNotch = 120;
} // namespace

CNiceSlider::CNiceSlider(QWidget* parent, Look look) : QWidget(parent), m_look(look) {
    const bool quality = m_look == Look::Quality;
    m_thumb = skin::SliderThumb(quality, false);
    m_thumbPressed = skin::SliderThumb(quality, true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The quality look gets 9 steps, the other look 100.
    SetNumberOfSteps(quality ? 9 : 100);
    RebuildTrack();
}

void CNiceSlider::SetPos(int position) {
    position = std::clamp(position, 0, kMaxPosition);
    if (position == m_position)
        return;
    m_position = position;
    update();
}

int CNiceSlider::GetValue() const {
    // Example with 9 steps: the step size is 100 / 9 = 11, so position 55 gives 5, and 100 (the
    // track's end) gives 9.
    return m_position / m_stepSize;
}

void CNiceSlider::SetNumberOfSteps(int steps) {
    m_steps = std::clamp(steps, 1, kMaxPosition);
    // Integer division: 9 steps give a size of 11, so the positions are 0, 11 and so on up to 88,
    // then 100, and the last step spans 12.
    m_stepSize = kMaxPosition / m_steps;
    update();
}

int CNiceSlider::TrackLeft() const {
    // Half a thumb is kept free on each side, so the thumb stays inside the widget at both ends.
    return skin::LogicalSize(m_thumb).width() / 2;
}
int CNiceSlider::TrackWidth() const {
    // At least 1, so PositionFromX never divides by zero.
    return std::max(1, width() - 2 * TrackLeft());
}

int CNiceSlider::PositionFromX(int x) const {
    // Nearest step under the mouse, halves away from zero; the last step is the
    // end of the track.
    const double exact = double(x - TrackLeft()) * m_steps / TrackWidth();
    const long step = std::lround(exact);
    if (step >= m_steps)
        return kMaxPosition;
    // Left of the track the rounded step is negative and is clamped to 0.
    return std::clamp(int(step) * m_stepSize, 0, kMaxPosition);
}

QSize CNiceSlider::sizeHint() const {
    return m_look == Look::Quality ? QSize(196, 26) : QSize(266, 22);
}

void CNiceSlider::MoveTo(int position) {
    position = std::clamp(position, 0, kMaxPosition);
    if (position == m_position)
        return;
    m_position = position;
    update();
    emit PositionChanged(m_position);
}

void CNiceSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    MoveTo(PositionFromX(event->position().toPoint().x()));
    // Repaints for the pressed thumb even when the position did not change, since MoveTo repaints
    // only on a change.
    update();
    event->accept();
}

void CNiceSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    MoveTo(PositionFromX(event->position().toPoint().x()));
    event->accept();
}

void CNiceSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_dragging)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    update();
    // x is relative to the track's left end and clamped to 0..TrackWidth, so a release past either
    // end reports that end.
    const int x = std::clamp(event->position().toPoint().x() - TrackLeft(), 0, TrackWidth());
    OnReleased(x, TrackWidth());
    emit Released(x, TrackWidth());
    event->accept();
}

void CNiceSlider::wheelEvent(QWheelEvent* event) {
    // One step per wheel notch (up increases); fine-grained wheels add up to a notch first.
    const int delta = event->angleDelta().y();
    // A turn in the other direction drops what was gathered the opposite way.
    if ((delta > 0) != (m_wheelRemainder > 0))
        m_wheelRemainder = 0;
    m_wheelRemainder += delta;
    // Example: three 40-unit deltas add up to 120, one notch, and the remainder returns to 0; -130
    // gives -1 notch and keeps -10.
    const int notches = m_wheelRemainder / kWheelNotch;
    m_wheelRemainder -= notches * kWheelNotch;
    if (notches != 0)
        MoveTo(m_position + notches * m_stepSize);
    event->accept();
}

void CNiceSlider::keyPressEvent(QKeyEvent* event) {
    // Arrows move one step (at least 5 on a fine-grained slider), Page Up/Down ten steps,
    // Home/End to the ends; each key acts like a click at the new place.
    const int step = std::max(m_stepSize, m_steps > 20 ? 5 : 1);
    int target = m_position;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: target -= step; break;
    case Qt::Key_Right:
    case Qt::Key_Up: target += step; break;
    case Qt::Key_PageDown: target -= 10 * step; break;
    case Qt::Key_PageUp: target += 10 * step; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = kMaxPosition; break;
    default: return QWidget::keyPressEvent(event);
    }
    MoveTo(target);
    // The same track-relative x as a mouse release; Released is reported even when the key could
    // not move the thumb.
    const int x = m_position * TrackWidth() / kMaxPosition;
    OnReleased(x, TrackWidth());
    emit Released(x, TrackWidth());
    event->accept();
}

void CNiceSlider::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void CNiceSlider::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void CNiceSlider::resizeEvent(QResizeEvent* event) {
    // The track pixmaps are built for the widget's size, so they must be rebuilt when it changes.
    RebuildTrack();
    QWidget::resizeEvent(event);
}

void CNiceSlider::RebuildTrack() {
    // A zero-sized widget has nothing to build; the pixmaps come with a later resize.
    if (width() <= 0 || height() <= 0)
        return;
    const bool quality = m_look == Look::Quality;
    m_track = skin::SliderTrack(size(), quality, false);
    m_trackFilled = skin::SliderTrack(size(), quality, true);
}

void CNiceSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!isEnabled())
        p.setOpacity(0.5);
    // Example: position 50 on a 200-pixel track with a TrackLeft of 10 puts the centre at 10 + 50
    // * 200 / 100 = 110.
    const int centre = TrackLeft() + m_position * TrackWidth() / kMaxPosition;
    p.drawPixmap(0, 0, m_track);
    p.save();
    // Only the part left of the centre shows the filled track.
    p.setClipRect(QRect(0, 0, centre, height()));
    p.drawPixmap(0, 0, m_trackFilled);
    p.restore();
    const QPixmap& thumb = m_dragging ? m_thumbPressed : m_thumb;
    // The thumb is centred on the groove line for this look and height.
    const int grooveY = skin::SliderGrooveY(m_look == Look::Quality, height());
    const QSize thumbSize = skin::LogicalSize(thumb);
    p.drawPixmap(centre - thumbSize.width() / 2, grooveY - thumbSize.height() / 2, thumb);
    if (hasFocus())
        skin::DrawFocusMark(p, rect());
}
