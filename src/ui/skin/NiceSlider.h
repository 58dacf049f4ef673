#pragma once
// A horizontal slider drawn from a track picture and a thumb picture. Its position runs
// from 0 to 100 in n steps of 100 / n (integer); its value is position / step size.
// A click or drag puts the thumb on the nearest step under the mouse (the last step
// is the end of the track, position 100); a wheel notch moves one step.
#include <QPixmap>
#include <QWidget>

class CNiceSlider : public QWidget {
    Q_OBJECT
public:
    enum class Look { Quality, Preview };
    explicit CNiceSlider(QWidget* parent = nullptr, Look look = Look::Quality);

    // Sets the position (kept within 0..100); repaints only when it changes.
    void SetPos(int position);
    int GetPos() const { return m_position; }
    // position / step size: 0..n.
    int GetValue() const;
    void SetNumberOfSteps(int steps);
    int NumberOfSteps() const { return m_steps; }
    int StepSize() const { return m_stepSize; }
    bool IsDragging() const { return m_dragging; }

    // The track's extent in widget pixels: where position 0 and position 100 lie.
    int TrackLeft() const;
    int TrackWidth() const;
    // The position a mouse at widget x gives.
    int PositionFromX(int x) const;

    QSize sizeHint() const override;

signals:
    // The user moved the slider (click, drag or wheel).
    void PositionChanged(int position);
    // The mouse button was released after a click or drag: the point on the track
    // (0..width) and the track's width.
    void Released(int x, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    virtual void OnReleased(int x, int width) {}

private:
    void MoveTo(int position);
    void RebuildTrack();

    Look m_look;
    int m_position = 0;
    int m_steps = 100;
    int m_stepSize = 1;
    bool m_dragging = false;
    int m_wheelRemainder = 0;
    QPixmap m_track, m_trackFilled, m_thumb, m_thumbPressed;
};
