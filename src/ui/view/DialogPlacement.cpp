/*
 * Centres dialogs on their owner's window and hands keyboard focus back afterwards. DialogSession
 * records the focus widget at construction. Given an owner, it also parents a CentreOnShow filter
 * to the dialog, which moves the dialog when its Show event arrives. Its destructor removes and
 * deletes the filter, then returns the focus. FocusReturn does only the focus part. CentredOn
 * computes the position.
 */
#include "ui/view/DialogPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>

#include <algorithm>

namespace {

// Moves the dialog to the owner's centre at the moment it is shown (before the window system
// maps it, so the window manager takes the position as the program's).
class CentreOnShow : public QObject {
public:
    CentreOnShow(QWidget& dialog, QWidget* owner) : QObject(&dialog), m_owner(owner) {
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // With the owner deleted (a null QPointer) or hidden, the dialog is not moved. The event
        // is passed on either way.
        if (event->type() == QEvent::Show && m_owner && m_owner->isVisible()) {
            auto* dialog = static_cast<QWidget*>(watched);
            dialog->move(CentredOn(*m_owner, dialog->size()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_owner;
};

void GiveFocusBack(QWidget* opener) {
    // A widget destroyed, hidden or disabled since the dialog opened gets no focus. Otherwise its
    // window is activated before the focus is set.
    if (!opener || !opener->isVisible() || !opener->isEnabled())
        return;
    opener->window()->activateWindow();
    opener->setFocus(Qt::OtherFocusReason);
}

} // namespace

QPoint CentredOn(const QWidget& owner, const QSize& size) {
    const QRect area = owner.window()->frameGeometry();
    QPoint topLeft(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2);
    if (const QScreen* screen = owner.window()->screen()) {
        const QRect available = screen->availableGeometry();
        // The max keeps the upper bound no lower than the lower when the dialog is wider than the
        // screen, since std::clamp needs lo ≤ hi. Example: left 0, right 1919, width 400 keeps x
        // within 0..1519.
        topLeft.setX(std::clamp(topLeft.x(), available.left(), std::max(available.left(), available.right() - size.width())));
        topLeft.setY(std::clamp(topLeft.y(), available.top(), std::max(available.top(), available.bottom() - size.height())));
    }
    return topLeft;
}

DialogSession::DialogSession(QWidget& dialog, QWidget* owner)
    : m_dialog(&dialog), m_opener(QApplication::focusWidget()) {
    if (owner)
        m_filter = new CentreOnShow(dialog, owner->window());
}

DialogSession::~DialogSession() {
    if (m_dialog && m_filter)
        m_dialog->removeEventFilter(m_filter);
    // The filter is the dialog's child, so the QPointer is null if the dialog already deleted it,
    // and deleting null does nothing.
    delete m_filter.data();
    GiveFocusBack(m_opener);
}

FocusReturn::FocusReturn() : m_opener(QApplication::focusWidget()) {}

FocusReturn::~FocusReturn() { GiveFocusBack(m_opener); }
