/*
 * Draws a progress bar from two skin pictures sized to the widget: the empty one whole, then the
 * full one clipped to a width proportional to value over range. SetPos and Reset change the value
 * and pass it on to the taskbar progress object. UpdateFill turns the value into a pixel width and
 * repaints only when that width changes. resizeEvent rebuilds both pictures and the fill width.
 */
#include "ui/skin/TrovikProgressBar.h"

#include "ui/skin/Skin.h"

#include <QPainter>

#include <algorithm>

CTrovikProgressBar::CTrovikProgressBar(QWidget* parent)
    : CTrovikProgressBar(std::make_unique<Win7TaskbarProgress>(), parent) {}

CTrovikProgressBar::CTrovikProgressBar(std::unique_ptr<Win7TaskbarProgress> taskbar, QWidget* parent)
    : QWidget(parent), m_taskbar(std::move(taskbar)) {
    setAttribute(Qt::WA_TranslucentBackground);
}

CTrovikProgressBar::~CTrovikProgressBar() = default;

void CTrovikProgressBar::SetPos(int value, int range) {
    m_range = range;
    // A range of zero or less shows empty. Otherwise SetPos(150, 100) keeps 100 and SetPos(-5,
    // 100) keeps 0.
    m_value = range > 0 ? std::clamp(value, 0, range) : 0;
    m_taskbar->SetProgressValue(m_value, std::max(range, 0));
    UpdateFill();
}

void CTrovikProgressBar::Reset() {
    // m_range is kept, so a later fill computation still divides by the last range.
    m_value = 0;
    m_taskbar->ClearProgress();
    UpdateFill();
}

void CTrovikProgressBar::UpdateFill() {
    // Computed in 64 bits so width times value cannot overflow. Example: width 600, value 37,
    // range 100 gives 222 pixels.
    const int fill = m_range > 0 ? int(qint64(width()) * m_value / m_range) : 0;
    if (fill != m_fillWidth) {
        m_fillWidth = fill;
        update();
    }
}

void CTrovikProgressBar::resizeEvent(QResizeEvent* event) {
    m_empty = skin::ProgressEmpty(size());
    m_full = skin::ProgressFull(size());
    UpdateFill();
    QWidget::resizeEvent(event);
}

void CTrovikProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_empty);
    if (m_fillWidth > 0) {
        p.setClipRect(QRect(0, 0, m_fillWidth, height()));
        p.drawPixmap(0, 0, m_full);
    }
    if (m_detail.isEmpty())
        return;
    // Light on the filled part, dark on the rest.
    p.setFont(skin::SkinFont(std::max(9, height() - 7)));
    const QRect textRect = rect().adjusted(6, 0, -8, 0);
    // The detail is drawn twice under complementary clips, so a letter crossing the fill edge is
    // split between white and the heading colour.
    p.setClipRect(QRect(0, 0, m_fillWidth, height()));
    p.setPen(Qt::white);
    p.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, m_detail);
    p.setClipRect(QRect(m_fillWidth, 0, width() - m_fillWidth, height()));
    p.setPen(skin::color::kHeading);
    p.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, m_detail);
}

void CTrovikProgressBar::SetDetail(const QString& text) {
    if (text == m_detail)
        return;
    m_detail = text;
    setAccessibleDescription(text);
    update();
}
