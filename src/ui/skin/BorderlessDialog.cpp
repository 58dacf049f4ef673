/*
 * Gives a frameless dialog a shape cut from a picture and lets it be dragged by a band along its
 * top. Dragging uses the window manager's own move when it can; otherwise the dialog tracks the
 * mouse itself between press and release. A right-button release in that band goes to an
 * overridable hook.
 */
#include "ui/skin/BorderlessDialog.h"

#include "shell/Log.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QWindow>

BorderlessDialog::BorderlessDialog(QWidget* parent)
    : QDialog(parent, (parent ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint) {
    WriteLog(L"BorderlessDialog::BorderlessDialog");
}

bool BorderlessDialog::IsInDragBand(const QPoint& pos) const {
    // With the band height at 0 no point qualifies, so dragging is off.
    return pos.y() >= 0 && pos.y() < m_dragBand && rect().contains(pos);
}

QRegion BorderlessDialog::RegionFromPicture(const QImage& picture, const QColor& maskColor) {
    // The shape is in window pixels: sample a picture painted for a finer screen down.
    QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    // Nearest-pixel scaling keeps colours exact, so the exact colour match below still finds the
    // mask colour; smoothing would blend edge pixels into new colours.
    if (picture.devicePixelRatio() != 1.0)
        rgb = rgb.scaled(picture.deviceIndependentSize().toSize(), Qt::IgnoreAspectRatio,
                         Qt::FastTransformation);
    return QRegion(QBitmap::fromImage(rgb.createMaskFromColor(maskColor.rgb(), Qt::MaskInColor)));
}

void BorderlessDialog::ShapeFromPicture(const QImage& picture, const QColor& maskColor) {
    WriteLog(L"BorderlessDialog::ShapeFromPicture");
    setMask(RegionFromPicture(picture, maskColor));
}

void BorderlessDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && IsInDragBand(event->position().toPoint())) {
        // The window manager moves the window when it can; otherwise follow the mouse.
        if (windowHandle() && windowHandle()->startSystemMove()) {
            event->accept();
            return;
        }
        m_dragging = true;
        // The offset from the frame's corner to the press point keeps the window under the same
        // grab point while it moves.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void BorderlessDialog::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void BorderlessDialog::mouseReleaseEvent(QMouseEvent* event) {
    // Only a manual drag is ended here; a system move never sets the flag.
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton && IsInDragBand(event->position().toPoint())) {
        OnDragBandRightClick(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}
