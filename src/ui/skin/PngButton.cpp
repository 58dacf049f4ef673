/*
 * Picks one of the button's pictures from its state and paints it, adding the focus mark while the
 * button has focus. CurrentFace ranks the states: disabled comes first (split by whether the
 * button is held selected), then down or selected as pressed, then hover, else normal. paintEvent
 * maps that face to a picture and falls back to the normal picture when the face's own picture is
 * null. A disabled button without a disabled picture is drawn at 0.45 opacity. SetPictures and
 * SetSelected only store the value and repaint.
 */
#include "ui/skin/PngButton.h"

#include <QKeyEvent>
#include <QPainter>

CPngButton::CPngButton(int controlId, const skin::ButtonPictures& pictures, QWidget* parent)
    : CHoverButton(parent), m_controlId(controlId), m_pictures(pictures) {
    // Reached with Tab (and focused by a click); Space and Enter press it.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Without a normal picture the widget keeps its current size, and sizeHint reports 24×24.
    if (!m_pictures.normal.isNull())
        resize(skin::LogicalSize(m_pictures.normal));
}

void CPngButton::SetPictures(const skin::ButtonPictures& pictures) {
    m_pictures = pictures;
    update();
}

void CPngButton::SetSelected(bool selected) {
    // Setting the same selection again skips the repaint.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

CPngButton::Face CPngButton::CurrentFace() const {
    if (!isEnabled())
        return m_selected ? Face::SelectedDisabled : Face::Disabled;
    // A held-selected button draws pressed even while hovered, so it never shows its hover
    // picture.
    if (isDown() || m_selected)
        return Face::Pressed;
    if (IsHovering())
        return Face::Hover;
    return Face::Normal;
}

QSize CPngButton::sizeHint() const {
    return m_pictures.normal.isNull() ? QSize(24, 24) : skin::LogicalSize(m_pictures.normal);
}

void CPngButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPixmap* picture = &m_pictures.normal;
    qreal opacity = 1;
    switch (CurrentFace()) {
    case Face::Disabled:
        if (!m_pictures.disabled.isNull())
            picture = &m_pictures.disabled;
        else
            opacity = 0.45;
        break;
    case Face::SelectedDisabled:
        // Falls back to pressed, then normal, at full opacity, so a disabled selected button is
        // never dimmed.
        picture = !m_pictures.selectedDisabled.isNull() ? &m_pictures.selectedDisabled
                  : !m_pictures.pressed.isNull()        ? &m_pictures.pressed
                                                        : picture;
        break;
    case Face::Pressed:
        if (!m_pictures.pressed.isNull())
            picture = &m_pictures.pressed;
        break;
    case Face::Hover:
        if (!m_pictures.hover.isNull())
            picture = &m_pictures.hover;
        break;
    case Face::Normal:
        break;
    }
    p.setOpacity(opacity);
    if (!picture->isNull())
        p.drawPixmap(0, 0, *picture);
    if (hasFocus())
        skin::DrawFocusMark(p, rect());
}

void CPngButton::keyPressEvent(QKeyEvent* event) {
    // Enter with a modifier goes to the base class. A plain Return or Enter is handled here and
    // never passed on, even on a disabled button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (isEnabled())
            click();
        return;
    }
    CHoverButton::keyPressEvent(event);
}
