/*
 * Gives the settings sheet its look. The style sheet is written with @ placeholders that are
 * swapped for skin colours before use. Its tab, combo-box and QFrame/QLabel selectors reach the
 * panels through the object names that AddSettingsPanel sets. Because the style sheet blanks the
 * combo's arrow image, CSettingsCombo paints its own chevron over the drop-down area.
 */
#include "ui/view/SettingsStyle.h"

#include "ui/skin/Skin.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// HexRgb gives "#rrggbb", so any alpha in the skin colour is dropped.
QString Css(const QColor& c) {
    return c.name(QColor::HexRgb);
}

} // namespace

QString SettingsSheetStyleSheet() {
    using namespace skin::color;
    // Each @name below is a placeholder, filled in by the replace loop after the text.
    QString css = QStringLiteral(R"(
QTabWidget::pane {
    border: 1px solid @border;
    border-radius: 6px;
    background: @body;
    top: -1px;
}
QTabWidget::tab-bar { left: 8px; }
QTabBar::tab {
    color: @muted;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f3f5f9, stop:1 #dde3ec);
    border: 1px solid @border;
    border-bottom: none;
    border-top-left-radius: 5px;
    border-top-right-radius: 5px;
    min-width: 52px;
    padding: 6px 12px 6px 12px;
    margin-right: 3px;
    margin-top: 3px;
    font-weight: bold;
}
QTabBar::tab:hover:!selected { color: @heading; background: #f7f9fc; }
QTabBar::tab:selected {
    color: @bandText;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @bandTop, stop:1 @bandBottom);
    border-color: @frame;
    margin-top: 0px;
    padding-bottom: 9px;
}
QFrame#settingsPanel {
    background: @panel;
    border: 1px solid @border;
    border-radius: 6px;
}
QLabel#panelHeading {
    color: @heading;
    font-weight: bold;
    padding-bottom: 4px;
    border-bottom: 1px solid #d9dfe9;
}
QLabel#fieldLabel { color: @text; }
QLabel#engineNote { color: @muted; padding-left: 2px; }
QComboBox {
    color: @text;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #f1f4f8);
    border: 1px solid @border;
    border-radius: 4px;
    padding: 3px 24px 3px 8px;
    min-height: 20px;
    /* the list drops below its box (never laid over it), wherever the window manager puts the sheet */
    combobox-popup: 0;
}
QComboBox:hover, QComboBox:focus { border-color: @accent; }
QComboBox:disabled { color: @muted; background: #eef1f5; }
QComboBox::drop-down { border: none; width: 22px; }
QComboBox::down-arrow { image: none; }
QComboBox QAbstractItemView {
    color: @text;
    background: #ffffff;
    border: 1px solid @accentDark;
    selection-background-color: @selection;
    selection-color: @text;
    outline: none;
}
QComboBox QAbstractItemView::item {
    color: @text;
    background: #ffffff;
    min-height: 22px;
    padding: 0px 6px;
}
QComboBox QAbstractItemView::item:hover, QComboBox QAbstractItemView::item:selected {
    color: @text;
    background: @selection;
}
)");
    // The order matters because replace works on plain substrings. @accentDark has to be replaced
    // before @accent; otherwise it would become a colour followed by "Dark".
    const std::pair<const char*, QColor> colours[] = {
        {"@bandText", kBandText},  {"@bandTop", kBandTop},       {"@bandBottom", kBandBottom},
        {"@border", kPanelBorder}, {"@body", kBodyTop},          {"@muted", kMutedText},
        {"@heading", kHeading},    {"@frame", kFrame},           {"@panel", kPanel},
        {"@text", kText},          {"@accentDark", kAccentDark}, {"@accent", kAccent},
        {"@selection", kSelection}};
    // Each replace covers every occurrence of its placeholder in the text.
    for (const auto& [name, colour] : colours)
        css.replace(QLatin1String(name), Css(colour));
    return css;
}

// The box sizes to its longest entry but never goes below 8 characters. It stretches across its
// grid column while keeping a fixed height.
CSettingsCombo::CSettingsCombo(QWidget* parent) : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumContentsLength(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CSettingsCombo::paintEvent(QPaintEvent* event) {
    // The base painting comes first so that the chevron is drawn on top of the styled box.
    QComboBox::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A disabled box draws its chevron in the muted colour, matching its muted text.
    const QColor colour = isEnabled() ? skin::color::kAccentDark : skin::color::kMutedText;
    // The centre sits 13.5 px in from the right edge, inside the 22 px drop-down area, and 1 px
    // below the middle. The chevron spans 8 px across and 4 px down from there.
    const QPointF c(width() - 13.5, height() / 2.0 + 1);
    QPainterPath chevron;
    chevron.moveTo(c + QPointF(-4, -2.5));
    chevron.lineTo(c + QPointF(0, 1.5));
    chevron.lineTo(c + QPointF(4, -2.5));
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
}

// The object names tie the panel and heading to their style sheet selectors. Column 1 stretches,
// so the lists take the spare width while the labels in column 0 keep their size. The grid gets
// its parent only through addLayout. panelOut is optional and is written only when it is given.
QGridLayout* AddSettingsPanel(QWidget* parent, const QString& heading, QFrame** panelOut) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("settingsPanel"));
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(14, 10, 14, 12);
    box->setSpacing(8);
    auto* title = new QLabel(heading, panel);
    title->setObjectName(QStringLiteral("panelHeading"));
    box->addWidget(title);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    box->addLayout(grid);
    if (panelOut)
        *panelOut = panel;
    return grid;
}
