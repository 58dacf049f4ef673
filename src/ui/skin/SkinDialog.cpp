/*
 * Builds a frameless dialog out of pictures: the constructor paints the background once, cuts the
 * window shape from the pixels in the mask colour, and adds a close button that rejects the
 * dialog. paintEvent only copies that background. AddButton places picture buttons and remembers
 * the default one, which keyPressEvent clicks on Return or Enter.
 */
#include "ui/skin/SkinDialog.h"

#include "ui/skin/PngButton.h"
#include "ui/skin/Skin.h"

#include <QKeyEvent>
#include <QPainter>

CSkinDialog::CSkinDialog(const QString& caption, QSize size, QWidget* parent)
    : BorderlessDialog(parent), m_caption(caption) {
    setWindowTitle(caption);
    setWindowIcon(skin::ProgramIcon());
    setFixedSize(size);
    m_background = skin::DialogBackground(size, caption, kBandHeight);
    ShapeFromPicture(m_background.toImage(), skin::color::kMask);
    SetDragBandHeight(kBandHeight);
    auto* close = new CPngButton(
        0, skin::PaintButton(skin::SkinButtonKind::CaptionClose, QSize(26, 22), QString(), SkinGlyph::Close),
        this);
    // The button ends 8 pixels from the right edge and is centred in the 36-pixel band: (36 - 22)
    // / 2 = 7.
    close->setGeometry(size.width() - 34, (kBandHeight - 22) / 2, 26, 22);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
}

QRect CSkinDialog::ContentRect() const {
    return rect().adjusted(18, kBandHeight + 14, -18, -14);
}

CPngButton* CSkinDialog::AddButton(int controlId, const QString& text, const QRect& rect, bool isDefault,
                                   SkinGlyph glyph) {
    const auto kind = isDefault ? skin::SkinButtonKind::DialogDefault : skin::SkinButtonKind::Dialog;
    auto* button = new CPngButton(controlId, skin::PaintButton(kind, rect.size(), text, glyph), this);
    button->setGeometry(rect);
    button->setAccessibleName(text);
    // A later default button replaces an earlier one.
    if (isDefault)
        m_default = button;
    return button;
}

void CSkinDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
}

void CSkinDialog::keyPressEvent(QKeyEvent* event) {
    // With no default button, or a disabled one, Enter goes to the base class like any other key.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_default &&
        m_default->isEnabled()) {
        m_default->click();
        return;
    }
    BorderlessDialog::keyPressEvent(event);
}
