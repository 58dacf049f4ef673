/*
 * Shows a skinned message box. DialogSize measures the wrapped text to fix the window height
 * before the base dialog is built. The constructor lays out a text area beside a badge and a
 * right-aligned row of buttons, each of which ends exec() with its own id. reject sends Escape to
 * the escape id. paintEvent draws the badge for the message kind over the base background, and
 * showEvent centres the box on its owner's window.
 */
#include "ui/skin/SkinMessageDlg.h"

#include "ui/skin/PngButton.h"
#include "ui/skin/Skin.h"
#include "ui/skin/TransparentStatic.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kWidth = 460;
constexpr int kTextLeft = 84;
// 460 - 84 - 22 = 354 px of text width, beside the badge column.
constexpr int kTextWidth = kWidth - kTextLeft - 22;
constexpr int kButtonHeight = 30;
constexpr int kBadgeSize = 44;

// Wraps the text in a box 354 wide and 2000 tall to measure its height. The body is that height
// plus 24, clamped to 72..420. One short line therefore still gets 72 px, which is room for the 44
// px badge. The window's total height is band + body + 30 + 28.
QSize DialogSize(const QString& text) {
    const QFontMetrics metrics(skin::SkinFont(14));
    const QRect needed = metrics.boundingRect(QRect(0, 0, kTextWidth, 2000), Qt::TextWordWrap, text);
    const int body = std::clamp(needed.height() + 24, kBadgeSize + 28, 420);
    return QSize(kWidth, CSkinDialog::kBandHeight + body + kButtonHeight + 28);
}

// A button is its caption's width plus 36 px of padding, but never narrower than 84 px.
int ButtonWidth(const QString& text) {
    return std::max(84, QFontMetrics(skin::SkinFont(13, QFont::DemiBold)).horizontalAdvance(text) + 36);
}

} // namespace

CSkinMessageDlg::CSkinMessageDlg(const QString& caption, const QString& text, Badge badge,
                                 const QList<Choice>& choices, int defaultId, int escapeId, QWidget* parent)
    : CSkinDialog(caption, DialogSize(text), parent), m_badge(badge), m_escapeId(escapeId) {
    m_text = new CTransparentStatic(this);
    m_text->setFont(skin::SkinFont(14));
    m_text->SetWordWrap(true);
    m_text->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int bodyTop = kBandHeight + 12;
    // The same margins as DialogSize, so this works out to body - 12 px.
    const int bodyHeight = height() - bodyTop - kButtonHeight - 28;
    m_text->setGeometry(kTextLeft, bodyTop, kTextWidth, bodyHeight);
    m_text->SetText(text);
    m_text->setAccessibleName(text);
    setAccessibleDescription(text);

    // Buttons right-aligned, in the order given.
    int x = width() - 18;
    for (auto it = choices.crbegin(); it != choices.crend(); ++it)
        x -= ButtonWidth(it->text) + 8;
    x += 8;
    const int y = height() - kButtonHeight - 14;
    for (const Choice& choice : choices) {
        const int w = ButtonWidth(choice.text);
        CPngButton* button = AddButton(choice.id, choice.text, QRect(x, y, w, kButtonHeight), choice.id == defaultId);
        // A click ends exec() with this choice's id.
        connect(button, &QAbstractButton::clicked, this, [this, id = choice.id] { done(id); });
        m_buttons << button;
        x += w + 8;
    }
    // Only the choice whose id equals defaultId was added as the default. If no choice matches,
    // the null check skips setting focus.
    if (CPngButton* d = DefaultButton())
        d->setFocus();
}

QString CSkinMessageDlg::Text() const { return m_text->Text(); }

// Linear search by control id. Returns nullptr when no button has that id.
CPngButton* CSkinMessageDlg::Button(int id) const {
    for (CPngButton* b : m_buttons)
        if (b->ControlId() == id)
            return b;
    return nullptr;
}

// Escape ends the dialog with m_escapeId rather than QDialog's usual Rejected.
void CSkinMessageDlg::reject() { done(m_escapeId); }

void CSkinMessageDlg::paintEvent(QPaintEvent* event) {
    CSkinDialog::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int bodyTop = kBandHeight + 12;
    const int bodyHeight = height() - bodyTop - kButtonHeight - 28;
    // The badge is 44 px square at x 22, centred vertically on the text area.
    const QRectF badge(22, bodyTop + (bodyHeight - kBadgeSize) / 2.0, kBadgeSize, kBadgeSize);
    if (m_badge == Badge::None) {
        // The program icon is rendered at 88 px and drawn into the 44 px rectangle.
        p.drawPixmap(badge.toRect(), skin::ProgramIconPixmap(kBadgeSize * 2));
        return;
    }
    QColor top, bottom;
    switch (m_badge) {
    case Badge::Warning: top = QColor(246, 196, 84), bottom = QColor(222, 150, 30); break;
    case Badge::Error: top = QColor(226, 96, 86), bottom = QColor(184, 48, 44); break;
    // Information and Question both use this blue.
    default: top = QColor(110, 150, 212), bottom = skin::color::kAccent; break;
    }
    QLinearGradient g(badge.topLeft(), badge.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(125), 1));
    p.setBrush(g);
    p.drawEllipse(badge);
    if (m_badge == Badge::Error) {
        // The cross is inset 12 px on each side, leaving a 20 px square.
        DrawGlyph(p, SkinGlyph::Close, badge.adjusted(12, 12, -12, -12), Qt::white);
        return;
    }
    QFont f = skin::SkinFont(28, QFont::Bold);
    p.setFont(f);
    p.setPen(Qt::white);
    const QString mark = m_badge == Badge::Warning ? QStringLiteral("!")
                         : m_badge == Badge::Question ? QStringLiteral("?")
                                                      : QStringLiteral("i");
    p.drawText(badge, Qt::AlignCenter, mark);
}

void CSkinMessageDlg::showEvent(QShowEvent* event) {
    // Centres the box on its owner's top-level window before the base handler runs. A box without
    // a parent keeps its default position.
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->geometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    CSkinDialog::showEvent(event);
}
