#pragma once
// A message or a question in the skin's look: caption band, a round badge for the kind
// of message, the text, and one to three text buttons. Enter presses the default button;
// Escape (and the band's close button) give the escape answer.
#include "ui/skin/SkinDialog.h"

#include <QList>

class CTransparentStatic;

class CSkinMessageDlg : public CSkinDialog {
    Q_OBJECT
public:
    enum class Badge { None, Information, Warning, Error, Question };
    struct Choice {
        int id;       // returned by exec() when the button is pressed
        QString text; // "OK", "Cancel", "Yes", "No"
    };

    // `choices` from left to right; `defaultId` answers Enter, `escapeId` Escape.
    CSkinMessageDlg(const QString& caption, const QString& text, Badge badge, const QList<Choice>& choices,
                    int defaultId, int escapeId, QWidget* parent = nullptr);

    QString Text() const;
    Badge GetBadge() const { return m_badge; }
    CPngButton* Button(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override; // centred on the window it belongs to

private:
    Badge m_badge;
    int m_escapeId;
    CTransparentStatic* m_text = nullptr;
    QList<CPngButton*> m_buttons;
};
