/*
 * Shows a small skinned dialog for one AVI compressor's options: a heading with the compressor's
 * name, a bit-rate spin box and a key-frame spin box, with OK and Cancel at the bottom right. The
 * caller passes in the stored options, runs the dialog, and on acceptance reads the edited values
 * back through Options().
 */
#include "ui/view/NctCodecDlg.h"

#include "shell/Log.h"
#include "ui/skin/PngButton.h"
#include "ui/skin/Skin.h"
#include "ui/view/SettingsStyle.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

namespace {
constexpr QSize kDialogSize(420, 250);
constexpr QSize kButtonSize(96, 30);
} // namespace

CNctCodecDlg::CNctCodecDlg(const QString& compressorName, const AppSettings::AviCodecOptions& options,
                           QWidget* parent)
    : CSkinDialog(QStringLiteral("Configure Codec"), kDialogSize, parent) {
    // The dialog size comes from kDialogSize, and the buttons are placed by hand inside
    // ContentRect(). Only the two spin boxes go into a grid layout.
    WriteLog(L"CNctCodecDlg constructor - %s", compressorName);
    setFont(skin::SkinFont(13));
    setStyleSheet(SettingsSheetStyleSheet());
    const QRect c = ContentRect();
    // The buttons' top edge sits flush with the bottom of the content rect. For example, if the
    // content bottom is 219, buttonsTop is 220 - 30 = 190.
    const int buttonsTop = c.bottom() + 1 - kButtonSize.height();

    auto* body = new QWidget(this);
    // The body ends 8 px above the buttons, so the grid never overlaps them.
    body->setGeometry(c.left(), c.top(), c.width(), buttonsTop - 8 - c.top());
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    auto* name = new QLabel(compressorName, body);
    name->setObjectName(QStringLiteral("panelHeading"));
    // The heading spans both grid columns of row 0, so the field rows start at row 1.
    grid->addWidget(name, 0, 0, 1, 2);

    m_bitRate = new QSpinBox(body);
    m_bitRate->setRange(0, 50000);
    m_bitRate->setSingleStep(100);
    m_bitRate->setSuffix(QStringLiteral(" kbps"));
    // The special text replaces "0 kbps" at the range minimum, so a bit rate of 0 reads as
    // constant quality.
    m_bitRate->setSpecialValueText(QStringLiteral("Constant quality"));
    m_bitRate->setValue(options.bitRateKbps);
    m_bitRate->setAccessibleName(QStringLiteral("Bit Rate:"));
    m_keyFrames = new QSpinBox(body);
    m_keyFrames->setRange(1, 600);
    m_keyFrames->setSuffix(QStringLiteral(" frames"));
    // A stored interval of 0 or less is shown as the default of 12 frames; it is not clamped to
    // the range minimum of 1.
    m_keyFrames->setValue(options.keyFrameInterval > 0 ? options.keyFrameInterval : 12);
    m_keyFrames->setAccessibleName(QStringLiteral("Key Frame Every:"));
    const std::pair<QString, QSpinBox*> rows[] = {{QStringLiteral("Bit Rate:"), m_bitRate},
                                                  {QStringLiteral("Key Frame Every:"), m_keyFrames}};
    int row = 1;
    for (const auto& [text, box] : rows) {
        auto* label = new QLabel(text, body);
        label->setObjectName(QStringLiteral("fieldLabel"));
        // The buddy lets the label's mnemonic focus its spin box.
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row++, 1);
    }
    // Column 1 stretches so the spin boxes take the spare width. The row stretch after the last
    // field row keeps the rows packed at the top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);

    // The right edge one past the content rect. With a right of 400, Cancel starts at x 304, and
    // OK starts at 400 - 192 - 10 = 198 and ends at 294, which leaves a 10 px gap.
    const int right = c.right() + 1;
    CPngButton* cancel = AddButton(kCancelId, QStringLiteral("Cancel"),
                                   QRect(QPoint(right - kButtonSize.width(), buttonsTop), kButtonSize));
    CPngButton* ok =
        AddButton(kOkId, QStringLiteral("OK"),
                  QRect(QPoint(right - 2 * kButtonSize.width() - 10, buttonsTop), kButtonSize), true);
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

AppSettings::AviCodecOptions CNctCodecDlg::Options() const {
    // Reads the spin boxes' current values, whether or not the dialog was accepted.
    return {m_bitRate->value(), m_keyFrames->value()};
}
