#pragma once
// A small skinned dialog: rounded, frameless, with a title band that drags it and holds
// its caption and a close button. Buttons are picture buttons; Enter presses the
// default one and Escape closes the dialog.
#include "ui/skin/BorderlessDialog.h"
#include "ui/skin/SkinGlyphs.h"

#include <QPixmap>

class CPngButton;

class CSkinDialog : public BorderlessDialog {
    Q_OBJECT
public:
    static constexpr int kBandHeight = 36;

    CSkinDialog(const QString& caption, QSize size, QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    // The area below the title band, inside the margins.
    QRect ContentRect() const;
    // A text button at `rect`; the default button also answers Enter.
    CPngButton* AddButton(int controlId, const QString& text, const QRect& rect, bool isDefault = false,
                          SkinGlyph glyph = SkinGlyph::None);
    CPngButton* DefaultButton() const { return m_default; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_caption;
    QPixmap m_background;
    CPngButton* m_default = nullptr;
};
