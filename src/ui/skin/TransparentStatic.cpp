/*
 * Draws a label's text straight onto the parent's picture, on one elided line or wrapped over
 * several. Each setter stores its value and calls update() so paintEvent redraws. The text, elide
 * and wrap setters, and resize and font changes, also rerun UpdateToolTip, which sets the whole
 * text as the tool tip only while the one-line form is cut short.
 */
#include "ui/skin/TransparentStatic.h"

#include "ui/skin/Skin.h"

#include <QEvent>
#include <QPainter>
#include <QTextOption>

CTransparentStatic::CTransparentStatic(QWidget* parent) : QWidget(parent), m_color(skin::color::kText) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFont(skin::SkinFont(14, QFont::DemiBold));
}

void CTransparentStatic::SetText(const QString& text) {
    // An unchanged text returns here, before the tool tip work and the repaint.
    if (text == m_text)
        return;
    m_text = text;
    UpdateToolTip();
    update();
}

void CTransparentStatic::SetTextColor(const QColor& color) {
    m_color = color;
    update();
}

void CTransparentStatic::SetAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void CTransparentStatic::SetElideMode(Qt::TextElideMode mode) {
    m_elide = mode;
    UpdateToolTip();
    update();
}

void CTransparentStatic::SetWordWrap(bool wrap) {
    m_wrap = wrap;
    UpdateToolTip();
    update();
}

QString CTransparentStatic::DisplayedText() const {
    if (m_wrap)
        return m_text;
    // Elided to the current width, so the result follows resizing. When wrapping, the whole text
    // is returned, because paintEvent breaks it into lines.
    return fontMetrics().elidedText(m_text, m_elide, width());
}

QSize CTransparentStatic::sizeHint() const {
    // The whole text's one-line width, so a layout that honours it needs no elision. A wrapping
    // label still asks for only one line's height.
    return QSize(fontMetrics().horizontalAdvance(m_text), fontMetrics().height());
}

void CTransparentStatic::UpdateToolTip() {
    // Example: with ElideRight and too narrow a width, "/home/v/long.mkv" shows as "/home/v…".
    // That differs from m_text, so the full path becomes the tool tip. When the text fits, the
    // tool tip is cleared.
    setToolTip(!m_wrap && DisplayedText() != m_text ? m_text : QString());
}

void CTransparentStatic::resizeEvent(QResizeEvent* event) {
    UpdateToolTip();
    QWidget::resizeEvent(event);
}

void CTransparentStatic::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        UpdateToolTip();
    QWidget::changeEvent(event);
}

void CTransparentStatic::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    // A disabled label ignores the chosen colour and uses a fixed grey.
    p.setPen(isEnabled() ? m_color : QColor(140, 148, 162));
    if (m_wrap) {
        QTextOption option(m_alignment);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        p.drawText(QRectF(rect()), m_text, option);
    } else {
        p.drawText(rect(), int(m_alignment), DisplayedText());
    }
}
