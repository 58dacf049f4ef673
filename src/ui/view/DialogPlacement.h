#pragma once
// Where the window's dialogs open and where the keyboard goes after them: every dialog opens
// centred on the main window, and when it closes the focus goes back to the control that had
// it when the dialog was opened (the button that opened it), not to whatever the window
// manager picks.
#include <QPointer>
#include <QWidget>

// The top-left position that centres a `size` widget on `owner`'s window, kept on the owner's
// screen.
QPoint CentredOn(const QWidget& owner, const QSize& size);

// For the lifetime of a dialog's exec(): centres it on `owner` as it is shown, and on
// destruction gives the focus back to the control that had it at construction.
class DialogSession {
public:
    DialogSession(QWidget& dialog, QWidget* owner);
    ~DialogSession();
    DialogSession(const DialogSession&) = delete;
    DialogSession& operator=(const DialogSession&) = delete;

private:
    QPointer<QWidget> m_dialog;
    QPointer<QObject> m_filter;
    QPointer<QWidget> m_opener;
};

// Only the focus part, for dialogs the toolkit opens itself.
class FocusReturn {
public:
    FocusReturn();
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_opener;
};
