#pragma once
// The look of the settings sheet: the style sheet of its tabs, panels and lists in the
// skin's colours, and a drop-down list that draws its own arrow.
#include <QComboBox>
#include <QString>

class QFrame;
class QGridLayout;

// The style sheet of the sheet and everything inside it.
QString SettingsSheetStyleSheet();

// A framed panel of a settings page with its heading; returns the grid of label + list
// rows inside it. The panel is a child of `parent`; the caller places it.
QGridLayout* AddSettingsPanel(QWidget* parent, const QString& heading, QFrame** panel = nullptr);

// A drop-down list of the settings pages: the style sheet draws the box, this draws the
// arrow (a chevron in the accent colour).
class CSettingsCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CSettingsCombo(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
