#pragma once
// A dialog without a system frame. It is shaped by a picture (every pixel of the mask
// colour is left out of the window) and can be dragged by a band at its top.
#include <QColor>
#include <QDialog>
#include <QImage>
#include <QRegion>

class BorderlessDialog : public QDialog {
    Q_OBJECT
public:
    explicit BorderlessDialog(QWidget* parent = nullptr);

    // Height of the band at the top by which the window is dragged (0: no dragging).
    void SetDragBandHeight(int height) { m_dragBand = height; }
    int DragBandHeight() const { return m_dragBand; }
    bool IsInDragBand(const QPoint& pos) const;
    bool IsDragging() const { return m_dragging; }

    // Shapes the window from the picture: its pixels of `maskColor` are cut away.
    void ShapeFromPicture(const QImage& picture, const QColor& maskColor);
    static QRegion RegionFromPicture(const QImage& picture, const QColor& maskColor);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A right-button release in the drag band, at a global position.
    virtual void OnDragBandRightClick(const QPoint& globalPos) {}

private:
    int m_dragBand = 0;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
