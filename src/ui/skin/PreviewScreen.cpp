/*
 * Holds one image and paints it on a black fill, scaled to fit with its aspect kept and centred.
 * With no image it paints nothing, and the translucent background lets what lies behind show
 * through.
 */
#include "ui/skin/PreviewScreen.h"

#include <QPainter>

CPreviewScreen::CPreviewScreen(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void CPreviewScreen::SetImage(const QImage& image) {
    m_image = image;
    update();
}

void CPreviewScreen::Clear() {
    m_image = QImage();
    update();
}

QRect CPreviewScreen::PictureRect(QSize pictureSize) const {
    if (pictureSize.isEmpty())
        return {};
    const QSize fitted = pictureSize.scaled(size(), Qt::KeepAspectRatio);
    // Example: a 640×480 picture in a 400×200 area fits as 266×200 and starts at x 67, y 0.
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void CPreviewScreen::paintEvent(QPaintEvent*) {
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(PictureRect(m_image.size()), m_image);
}
