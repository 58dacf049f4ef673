/*
 * Builds the FFmpeg engine's settings page for one OutputFormat. The page works on m_work, a
 * separate OutputFormat of the same kind and page resource, seeded with the selection and quality
 * step. It lays out one combo box per page field in Video, Audio or Burning panels, plus chapter,
 * disc-size and encoding controls for DVD. A list change goes to m_work through OnSelchange; when
 * that field affects other lists, UpdateSettingsValues refills every list. ApplyChanges copies
 * m_work's selection and the DVD extras into the real format, which is untouched until then.
 */
#include "ui/view/OutputFormatPage.h"

#include "shell/Log.h"
#include "ui/view/SettingsStyle.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The enumerator order doubles as the index into the per-panel row counters (Video 0, Audio 1,
// Burning 2).
enum class Panel { Video, Audio, Burning };

// The audio codec, audio bit rate and channel fields go to Audio, Device goes to Burning, and
// every other field goes to Video.
Panel PanelOf(FormatField field) {
    switch (field) {
    case FormatField::AudioCodec:
    case FormatField::AudioBitRate:
    case FormatField::Channels:
        return Panel::Audio;
    case FormatField::Device:
        return Panel::Burning;
    default:
        return Panel::Video;
    }
}

} // namespace

COutputFormatPage::COutputFormatPage(OutputFormat& format, const QStringList& deviceTexts, QWidget* parent)
    : CSettingsPage(parent), m_format(format), m_work(format.Kind(), format.PageResource()),
      m_deviceTexts(deviceTexts) {
    // The selection and quality step must be copied before OnInitDialog, which fills the lists
    // from m_work.
    m_work.SetSelection(format.Selection());
    m_work.SetQualityStep(format.GetQualityStep());
    OnInitDialog();
}

QString COutputFormatPage::Title() const {
    return QString::fromWCharArray(m_format.GetOutputFormat());
}

QComboBox* COutputFormatPage::Combo(FormatField field) const {
    // The slot for a field that is not on this page is never set by OnInitDialog.
    return m_combos[std::size_t(field)];
}

QStringList COutputFormatPage::Rows(FormatField field) const {
    // Burner rows come from the texts passed in; every other field's rows come from m_work.
    return field == FormatField::Device ? m_deviceTexts : m_work.RowTexts(field);
}

QGridLayout* COutputFormatPage::AddPanel(QWidget* parent, const QString& heading) {
    return AddSettingsPanel(parent, heading);
}

void COutputFormatPage::OnInitDialog() {
    WriteLog(L"OutputFormat::OnInitDialog");
    const std::vector<FormatField> fields = m_work.PageFields();
    // The Burning panel is built only when the page has a Device field.
    const bool burning = std::find(fields.begin(), fields.end(), FormatField::Device) != fields.end();

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(12, 12, 12, 8);
    page->setSpacing(8);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    page->addLayout(columns);

    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    left->setSpacing(12);
    right->setSpacing(12);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    auto* video = AddPanel(this, QStringLiteral("Video"));
    // AddSettingsPanel returns the panel's grid, whose parent widget is the panel itself. The
    // stretch keeps it at the top of its column.
    left->addWidget(video->parentWidget());
    left->addStretch(1);
    auto* audio = AddPanel(this, QStringLiteral("Audio"));
    right->addWidget(audio->parentWidget());
    right->addStretch(1);
    // The burner names are long: the Burning panel spans the page below both columns.
    QGridLayout* disc = nullptr;
    if (burning) {
        disc = AddPanel(this, QStringLiteral("Burning"));
        page->addWidget(disc->parentWidget());
    }

    // One row counter per panel, so fields fill their panels top to bottom in PageFields order.
    std::array<int, 3> rows{};
    for (FormatField field : fields) {
        const Panel panel = PanelOf(field);
        // disc is non-null whenever a Burning field appears, because such a field is exactly the
        // one that made `burning` true.
        QGridLayout* grid = panel == Panel::Audio ? audio : panel == Panel::Burning ? disc : video;
        const int row = rows[std::size_t(panel)]++;
        auto* label = new QLabel(m_work.FieldLabel(field), this);
        label->setObjectName(QStringLiteral("fieldLabel"));
        auto* combo = new CSettingsCombo(this);
        combo->setAccessibleName(m_work.FieldLabel(field));
        label->setBuddy(combo);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        m_combos[std::size_t(field)] = combo;
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, field](int index) { OnSelchange(field, index); });
    }

    QString chaptersText;
    // Only DVD pages create these three widgets; elsewhere the pointers stay null, and
    // ApplyChanges checks them.
    if (m_format.Kind() == kFormatDVD) {
        // The last row of the Video panel: a chapter point every so many minutes of a title.
        chaptersText = QStringLiteral("Chapters every:");
        auto* label = new QLabel(chaptersText, this);
        label->setObjectName(QStringLiteral("fieldLabel"));
        m_chapterMinutes = new QSpinBox(this);
        // 0 minutes shows as "None".
        m_chapterMinutes->setRange(0, OutputFormat::kMaxChapterMinutes);
        m_chapterMinutes->setSuffix(QStringLiteral(" min"));
        m_chapterMinutes->setSpecialValueText(QStringLiteral("None"));
        m_chapterMinutes->setAccessibleName(QStringLiteral("Chapters every N minutes"));
        m_chapterMinutes->setValue(m_format.GetChapterMinutes());
        label->setBuddy(m_chapterMinutes);
        const int row = rows[std::size_t(Panel::Video)]++;
        video->addWidget(label, row, 0);
        video->addWidget(m_chapterMinutes, row, 1);
        // The disc's size, and whether the encoder always makes two passes.
        const auto addChoice = [&](const QString& text, const QStringList& choices, int current) {
            auto* choiceLabel = new QLabel(text, this);
            choiceLabel->setObjectName(QStringLiteral("fieldLabel"));
            auto* combo = new CSettingsCombo(this);
            combo->addItems(choices);
            combo->setCurrentIndex(current);
            combo->setAccessibleName(text);
            choiceLabel->setBuddy(combo);
            const int at = rows[std::size_t(Panel::Video)]++;
            video->addWidget(choiceLabel, at, 0);
            video->addWidget(combo, at, 1);
            return combo;
        };
        m_discSize = addChoice(QStringLiteral("Disc size:"),
                               {QStringLiteral("DVD-5 (4.7 GB)"), QStringLiteral("DVD-9 (8.5 GB, double layer)")},
                               m_format.GetDiscSize());
        m_encoding = addChoice(QStringLiteral("Encoding:"),
                               {QStringLiteral("Standard"), QStringLiteral("Best (two passes)")},
                               m_format.GetEncodingMode());
    }

    // One label column width on every panel, so the lists line up across the page.
    int labelWidth = fontMetrics().horizontalAdvance(chaptersText);
    // chaptersText is empty on non-DVD pages, so there only the field labels set the width, plus 4
    // px.
    for (FormatField field : fields)
        labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(m_work.FieldLabel(field)));
    for (QGridLayout* grid : {video, audio, disc})
        if (grid)
            grid->setColumnMinimumWidth(0, labelWidth + 4);

    page->addStretch(1);
    auto* engine = new QLabel(QStringLiteral("Using FFmpeg"), this);
    engine->setObjectName(QStringLiteral("engineNote"));
    page->addWidget(engine);

    // m_work fills its values first; the page's own call with false then only refills the lists
    // from them.
    m_work.UpdateSettingsValues(false);
    UpdateSettingsValues(false);
}

void COutputFormatPage::UpdateSettingsValues(bool keepSelection) {
    WriteLog(L"COutputFormatPage::UpdateSettingsValues - format %d", m_work.Kind());
    if (keepSelection)
        m_work.UpdateSettingsValues(true, int(m_deviceTexts.size()));
    // m_filling and the per-combo QSignalBlocker both keep the refill from reaching OnSelchange.
    m_filling = true;
    for (FormatField field : m_work.PageFields()) {
        QComboBox* combo = Combo(field);
        const QSignalBlocker block(combo);
        const QStringList rows = Rows(field);
        combo->clear();
        combo->addItems(rows);
        // The list shows what the encoder will use: a choice outside the list (a damaged
        // store, fewer burners than before) shows, and is kept as, the nearest entry.
        if (!rows.isEmpty())
            m_work.SetIndex(field, std::clamp(m_work.GetIndex(field), 0, int(rows.size()) - 1));
        combo->setCurrentIndex(rows.isEmpty() ? -1 : m_work.GetIndex(field));
    }
    m_filling = false;
}

void COutputFormatPage::OnSelchange(FormatField field, int index) {
    // Changes made during a refill are ignored, and so is -1, the index a cleared list reports.
    if (m_filling || index < 0)
        return;
    WriteLog(L"COutputFormatPage::OnSelchange - format %d, list %d, row %d", m_work.Kind(), int(field),
             index);
    m_work.SetIndex(field, index);
    // Only fields for which m_work reports a refill rebuild the lists; the others just update the
    // one index.
    if (m_work.SelectionChangeRefills(field))
        UpdateSettingsValues(true);
}

void COutputFormatPage::ApplyChanges() {
    WriteLog(L"COutputFormatPage::ApplyChanges - format %d", m_work.Kind());
    // Until this point every edit lives only in m_work, so a page that is never applied leaves the
    // format unchanged.
    m_format.SetSelection(m_work.Selection());
    if (m_chapterMinutes)
        m_format.SetChapterMinutes(m_chapterMinutes->value());
    if (m_discSize)
        m_format.SetDiscSize(m_discSize->currentIndex());
    if (m_encoding)
        m_format.SetEncodingMode(m_encoding->currentIndex());
}
