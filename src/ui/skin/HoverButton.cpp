#include "ui/skin/HoverButton.h"

#include <QEnterEvent>

CHoverButton::CHoverButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

void CHoverButton::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CHoverButton::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CHoverButton::changeEvent(QEvent* event) {
    // A hidden or disabled button is no longer under the mouse as far as drawing goes.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_hover = false;
    QAbstractButton::changeEvent(event);
}

void CHoverButton::hideEvent(QHideEvent* event) {
    m_hover = false;
    QAbstractButton::hideEvent(event);
}
