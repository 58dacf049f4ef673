/*
 * Builds the second engine's settings pages: AVI, MPEG, the WMV and Real Media profile pages, and
 * the three disc pages. The pages share one AppSettings reference. Each page constructor lays out
 * panels of labelled combo boxes and radio-button groups seeded from the settings. ApplyChanges
 * later finds those widgets again by their label or button text, through List and Choice, and
 * writes their state back. The AVI page edits a private copy of the per-encoder codec options
 * through CNctCodecDlg and copies it back only in ApplyChanges. ShowNctSettingsSheet builds and
 * runs the sheet, and on OK OnNctSettingsConfirmed moves the quality slider to match the disc bit
 * rate.
 */
#include "ui/view/NctSettingsPages.h"

#include "ui/view/DialogPlacement.h"

#include "formats/FormatTables.h"
#include "platform/Volumes.h"
#include "shell/Log.h"
#include "ui/MainWindowModel.h"
#include "ui/skin/MPEG4Dlg.h"
#include "ui/skin/PngButton.h"
#include "ui/skin/Skin.h"
#include "platform/BurnerDevices.h"
#include "ui/view/NctCodecDlg.h"
#include "ui/view/SettingsSheet.h"
#include "ui/view/SettingsStyle.h"
#include "workflow/SecondEngineSettings.h"
#include "workflow/videolib/OutputProfiles.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A button of the skin inside a page, wide enough for its text.
CPngButton* PageButton(int controlId, const QString& text, QWidget* parent) {
    // The width is the bold text's advance plus 36 px of padding, but never under 150. For
    // example, text measuring 200 px gives a 236×28 button.
    const QSize size(
        std::max(150, QFontMetrics(skin::SkinFont(13, QFont::Bold)).horizontalAdvance(text) + 36), 28);
    auto* button = new CPngButton(
        controlId, skin::PaintButton(skin::SkinButtonKind::Dialog, size, text, SkinGlyph::None), parent);
    button->setFixedSize(size);
    button->setAccessibleName(text);
    return button;
}

// Converts the numbers to decimal strings in the same order; an empty list gives an empty list.
QStringList Texts(const QList<int>& numbers) {
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts;
}

// kFormatWMV gets the WMV profiles; any other format gets the Real Media profiles.
QStringList ProfileNames(int format) {
    QStringList names;
    for (const videolib::OutputProfile& p :
         format == kFormatWMV ? videolib::WmvProfiles() : videolib::RmProfiles())
        names << p.name;
    return names;
}

// Holds the per-format texts of a disc page. The type and device strings are both the visible
// labels and the keys that ApplyChanges uses to find the widgets again, so both sides take them
// from DiscTexts.
struct DiscPageText {
    const char* title;
    int resource;
    const char* type;
    const char* device;
};

DiscPageText DiscTexts(int format) {
    // Any format other than VCD or SVCD gets the DVD texts.
    if (format == kFormatVCD)
        return {"VCD", 157, "VCD Type:", "CD device"};
    if (format == kFormatSVCD)
        return {"SVCD", 161, "VCD Type:", "CD device"};
    return {"DVD", 143, "DVD Type:", "DVD device"};
}

} // namespace

// ---------------------------------------------------------------- common

CNctSettingsPage::CNctSettingsPage(const QString& title, int resource, AppSettings& settings, QWidget* parent)
    : CSettingsPage(parent), m_settings(settings), m_title(title), m_resource(resource) {
    WriteLog(L"CNctSettingsPage - %s (%d)", title, resource);
    // The page is a vertical stack. It holds a row of two equally stretched columns of panels,
    // then any across-page panel inserted above that row, then the note added by AddNote.
    m_page = new QVBoxLayout(this);
    m_page->setContentsMargins(12, 12, 12, 8);
    m_page->setSpacing(8);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    m_page->addLayout(columns);
    // The loop variable is a reference to a pointer, so the assignment fills m_column itself.
    for (QVBoxLayout*& column : m_column) {
        column = new QVBoxLayout;
        column->setSpacing(12);
        columns->addLayout(column, 1);
    }
}

QGridLayout* CNctSettingsPage::AddPanel(const QString& heading, int column) {
    QFrame* panel = nullptr;
    QGridLayout* grid = AddSettingsPanel(this, heading, &panel);
    // A negative column puts the panel at index 0 of the page, above the columns row. Zero puts it
    // in the left column, and any other value puts it in the right one.
    if (column < 0)
        m_page->insertWidget(0, panel);
    else
        m_column[column == 0 ? 0 : 1]->addWidget(panel);
    return grid;
}

QComboBox* CNctSettingsPage::AddList(QGridLayout* panel, const QString& label, const QStringList& rows,
                                     int index) {
    // The new label and list go at the panel's current rowCount(), after whatever the panel
    // already holds.
    const int row = panel->rowCount();
    auto* text = new QLabel(label, this);
    text->setObjectName(QStringLiteral("fieldLabel"));
    auto* combo = new CSettingsCombo(this);
    // List() finds this combo by its accessible name, so ApplyChanges must pass exactly the same
    // label, including a trailing space such as "Frame Rate: ".
    combo->setAccessibleName(label);
    combo->addItems(rows);
    // The drop-down is at least as wide as its widest entry plus 24 px, even when the closed combo
    // is narrower.
    combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 24); // long names show whole
    text->setBuddy(combo);
    // A negative index or an empty list gives no selection. An index past the end selects the last
    // row; for example, index 7 with 5 rows selects row 4.
    combo->setCurrentIndex(index < 0 || rows.isEmpty() ? -1 : std::min(index, int(rows.size()) - 1));
    panel->addWidget(text, row, 0);
    panel->addWidget(combo, row, 1);
    return combo;
}

void CNctSettingsPage::AddChoices(QGridLayout* panel, const QString& label, const QStringList& texts,
                                  int index) {
    int row = panel->rowCount();
    // With no label, the choices span both columns instead of sitting in column 1.
    if (!label.isEmpty()) {
        auto* text = new QLabel(label, this);
        text->setObjectName(QStringLiteral("fieldLabel"));
        panel->addWidget(text, row, 0);
    }
    // A QButtonGroup is exclusive by default, so at most one choice is checked. The group id is
    // the position in `texts`. An index outside the texts checks none.
    auto* group = new QButtonGroup(this);
    auto* line = new QGridLayout;
    line->setHorizontalSpacing(14);
    for (int i = 0; i < texts.size(); ++i) {
        auto* choice = new QRadioButton(texts[i], this);
        choice->setChecked(i == index);
        group->addButton(choice, i);
        line->addWidget(choice, i / 3, i % 3);
    }
    if (label.isEmpty())
        panel->addLayout(line, row, 0, 1, 2);
    else
        panel->addLayout(line, row, 1);
}

int CNctSettingsPage::ChosenIndex(const QStringList& texts, int fallback) const {
    // Each text is looked up across the whole page by Choice(), and the first match is used. The
    // result is the position of the first checked text in `texts`.
    for (int i = 0; i < texts.size(); ++i)
        if (const QRadioButton* choice = Choice(texts[i]); choice && choice->isChecked())
            return i;
    return fallback;
}

void CNctSettingsPage::AddNote(const QString& text) {
    // The stretch at the end of each column keeps the panels packed at the top. The page stretch
    // pushes the note to the bottom. Panels added after this call would land below the stretches,
    // so AddNote comes last in each constructor.
    for (QVBoxLayout* column : m_column)
        column->addStretch(1);
    auto* note = new QLabel(text, this);
    note->setObjectName(QStringLiteral("engineNote"));
    m_page->addStretch(1);
    m_page->addWidget(note);
}

QComboBox* CNctSettingsPage::List(const QString& label) const {
    // A linear search over all descendant combo boxes, compared by accessible name; the first
    // match wins.
    for (QComboBox* combo : findChildren<QComboBox*>())
        if (combo->accessibleName() == label)
            return combo;
    return nullptr;
}

QRadioButton* CNctSettingsPage::Choice(const QString& text) const {
    // Matches on the button's visible text, not on any group id.
    for (QRadioButton* choice : findChildren<QRadioButton*>())
        if (choice->text() == text)
            return choice;
    return nullptr;
}

// ---------------------------------------------------------------- AVI

CNctAviPage::CNctAviPage(AppSettings& settings, const QStringList& compressorNames, QWidget* parent)
    : CNctSettingsPage(QStringLiteral("AVI"), 130, settings, parent),
      m_codecOptions(settings.aviCodecOptions) {
    // m_codecOptions starts as a copy of the stored map, so edits made in the codec dialog are
    // dropped if the sheet is cancelled.
    QGridLayout* video = AddPanel(QStringLiteral("Video"), 0);
    AddList(video, QStringLiteral("Frame Rate:"), NctFrameRateTexts(NctAviFrameRates()),
            settings.aviFrameRate);
    AddList(video, QStringLiteral("AVI Codec:"), compressorNames, settings.aviCodec);
    CPngButton* configure = PageButton(1, QStringLiteral("Configure Codec"), this);
    // The button goes in column 1 of a new row under the lists, aligned right.
    video->addWidget(configure, video->rowCount(), 1, Qt::AlignRight);
    connect(configure, &QAbstractButton::clicked, this, &CNctAviPage::OnConfigureCodec);

    QGridLayout* audio = AddPanel(QStringLiteral("Audio"), 1);
    // The audio formats are unlabelled choices spanning the panel. The stored value is their
    // position in AviAudioFormatNames().
    AddChoices(audio, QString(), videolib::AviAudioFormatNames(), settings.aviAudioFormat);
    AddList(audio, QStringLiteral("Channels:"), NctChannelTexts(), settings.aviChannels);
    AddNote(QStringLiteral("Using L.A.M.E. encoding engine"));
}

void CNctAviPage::OnConfigureCodec() {
    WriteLog(L"CNctAviPage::OnConfigureCodec");
    const QComboBox* codec = List(QStringLiteral("AVI Codec:"));
    const auto& compressors = videolib::AviCompressors();
    // The list position is used as an index into AviCompressors(), so the two lists are taken to
    // share the same order. With no selection, or a position past that list, nothing opens.
    const int index = codec ? codec->currentIndex() : -1;
    if (index < 0 || index >= compressors.size())
        return;
    // Options are keyed by the compressor's encoder string, not by the name shown in the list.
    const QString encoder = compressors[index].encoder;
    // For an encoder with no entry yet, value() gives default-constructed options, which the
    // dialog then adjusts (a key-frame interval of 0 shows as 12).
    CNctCodecDlg dialog(codec->currentText(), m_codecOptions.value(encoder), this);
    DialogSession session(dialog, window());
    // The page copy changes only on OK; Cancel leaves it as it was.
    if (dialog.exec() == QDialog::Accepted)
        m_codecOptions[encoder] = dialog.Options();
}

void CNctAviPage::ApplyChanges() {
    WriteLog(L"CNctAviPage::ApplyChanges");
    // With no selection the frame rate is stored as 0. For the codec, no selection (-1) keeps the
    // stored choice instead.
    m_settings.aviFrameRate = std::max(0, List(QStringLiteral("Frame Rate:"))->currentIndex());
    if (const int codec = List(QStringLiteral("AVI Codec:"))->currentIndex(); codec >= 0)
        m_settings.aviCodec = codec;
    // With no audio format checked, the stored format is kept.
    m_settings.aviAudioFormat = ChosenIndex(videolib::AviAudioFormatNames(), m_settings.aviAudioFormat);
    m_settings.aviChannels = std::max(0, List(QStringLiteral("Channels:"))->currentIndex());
    // This is where the dialog edits reach the settings store.
    m_settings.aviCodecOptions = m_codecOptions;
}

// ---------------------------------------------------------------- MPEG

CNctMpegPage::CNctMpegPage(AppSettings& settings, QWidget* parent)
    : CNctSettingsPage(QStringLiteral("MPEG"), 131, settings, parent) {
    QGridLayout* video = AddPanel(QStringLiteral("Video"), 0);
    // The label carries a trailing space. ApplyChanges looks it up with the same spelling.
    AddList(video, QStringLiteral("Frame Rate: "), NctFrameRateTexts(NctMpegFrameRates()),
            settings.mpegFrameRate);
    AddList(video, QStringLiteral("Video Bit Rate:"), Texts(NctMpegVideoBitRates()),
            settings.mpegVideoBitRate);
    AddChoices(video, QStringLiteral("MPEG Version"), NctMpegVersionTexts(),
               settings.mpegVersion == 0 ? 0 : 1);
    QGridLayout* audio = AddPanel(QStringLiteral("Audio"), 1);
    AddList(audio, QStringLiteral("Channels:"), NctChannelTexts(), settings.mpegChannels);
    CPngButton* mpeg4 = PageButton(2, QStringLiteral("How Do I Convert to MPEG4?"), this);
    audio->addWidget(mpeg4, audio->rowCount(), 0, 1, 2, Qt::AlignLeft);
    // The help dialog runs modally inside a DialogSession bound to the page's window. It changes
    // no settings.
    connect(mpeg4, &QAbstractButton::clicked, this, [this] {
        WriteLog(L"CNctMpegPage - How Do I Convert to MPEG4?");
        CMPEG4Dlg help(this);
        DialogSession session(help, window());
        help.exec();
    });
    // An empty note still adds the stretches that keep the panels at the top.
    AddNote(QString());
}

void CNctMpegPage::ApplyChanges() {
    WriteLog(L"CNctMpegPage::ApplyChanges");
    // Each `std::max(0, …)` turns "no selection" into the first row.
    m_settings.mpegFrameRate = std::max(0, List(QStringLiteral("Frame Rate: "))->currentIndex());
    m_settings.mpegVideoBitRate = std::max(0, List(QStringLiteral("Video Bit Rate:"))->currentIndex());
    m_settings.mpegChannels = std::max(0, List(QStringLiteral("Channels:"))->currentIndex());
    // With no version checked, the stored version is kept.
    m_settings.mpegVersion = ChosenIndex(NctMpegVersionTexts(), m_settings.mpegVersion);
}

// ---------------------------------------------------------------- WMV, Real Media

CNctProfilePage::CNctProfilePage(int format, AppSettings& settings, QWidget* parent)
    : CNctSettingsPage(format == kFormatWMV ? QStringLiteral("WMV") : QStringLiteral("Real Media"),
                       format == kFormatWMV ? 132 : 133, settings, parent),
      m_format(format) {
    // -1 places the single panel across the page, above the (empty) columns.
    QGridLayout* panel = AddPanel(QStringLiteral("Output"), -1);
    AddList(panel, QStringLiteral("Output Video Format: "), ProfileNames(format),
            format == kFormatWMV ? settings.wmvProfile : settings.rmProfile);
    AddNote(QString());
}

void CNctProfilePage::ApplyChanges() {
    WriteLog(L"CNctProfilePage::ApplyChanges - format %d", m_format);
    const int profile = List(QStringLiteral("Output Video Format: "))->currentIndex();
    // With no profile selected, the stored profile is left unchanged.
    if (profile < 0)
        return;
    (m_format == kFormatWMV ? m_settings.wmvProfile : m_settings.rmProfile) = profile;
}

// ---------------------------------------------------------------- DVD, VCD, SVCD

CNctDiscPage::CNctDiscPage(int format, AppSettings& settings, const QStringList& deviceTexts, QWidget* parent)
    : CNctSettingsPage(QLatin1String(DiscTexts(format).title), DiscTexts(format).resource, settings, parent),
      m_format(format) {
    const DiscPageText texts = DiscTexts(format);
    // DVD and VCD read their own fields; any other format reads the SVCD fields.
    const int type = format == kFormatDVD   ? settings.dvdType
                     : format == kFormatVCD ? settings.vcdType
                                            : settings.svcdType;
    const int device = format == kFormatDVD   ? settings.dvdDevice
                       : format == kFormatVCD ? settings.vcdDevice
                                              : settings.svcdDevice;
    // The stored bit rate is turned into a list position by NctBitratePosition. AddList turns a
    // negative position into no selection and clamps one past the end to the last row.
    const int bitrate = NctDiscVideoBitRate(format, settings);
    QGridLayout* video = AddPanel(QStringLiteral("Video"), 0);
    // A stored type of 0 checks the first TV type; any other value checks the second.
    AddChoices(video, QLatin1String(texts.type), NctTvTypeTexts(), type == 0 ? 0 : 1);
    AddList(video, QStringLiteral("Video Bitrate:"), Texts(NctDiscBitRates(format)),
            NctBitratePosition(format, bitrate));
    QGridLayout* burning = AddPanel(QStringLiteral("Burning"), 1);
    // A negative stored device shows the first burner.
    AddList(burning, QLatin1String(texts.device), deviceTexts, std::max(0, device));
    AddNote(QString());
}

void CNctDiscPage::ApplyChanges() {
    WriteLog(L"CNctDiscPage::ApplyChanges - format %d", m_format);
    const DiscPageText texts = DiscTexts(m_format);
    // The references bind to the format's own fields, so the assignments below write straight into
    // the settings.
    int& type = m_format == kFormatDVD   ? m_settings.dvdType
                : m_format == kFormatVCD ? m_settings.vcdType
                                         : m_settings.svcdType;
    int& device = m_format == kFormatDVD   ? m_settings.dvdDevice
                  : m_format == kFormatVCD ? m_settings.vcdDevice
                                           : m_settings.svcdDevice;
    int& bitrate = m_format == kFormatDVD   ? m_settings.dvdBitrate
                   : m_format == kFormatVCD ? m_settings.vcdBitrate
                                            : m_settings.svcdBitrate;
    type = ChosenIndex(NctTvTypeTexts(), type);
    // With no burner selected, the stored device is kept.
    if (const int chosen = List(QLatin1String(texts.device))->currentIndex(); chosen >= 0)
        device = chosen;
    bitrate =
        NctBitrateFromPosition(m_format, List(QStringLiteral("Video Bitrate:"))->currentIndex(), bitrate);
}

// ---------------------------------------------------------------- the sheet

void AddNctPages(CSettingsSheet& sheet, AppSettings& settings, const QStringList& compressorNames,
                 const QStringList& deviceTexts) {
    WriteLog(L"AddNctPages");
    // The pages are added in output-format order. ShowNctSettingsSheet selects the starting page
    // by the output-format index, so the two orders must match.
    sheet.AddPage(new CNctAviPage(settings, compressorNames));
    sheet.AddPage(new CNctMpegPage(settings));
    sheet.AddPage(new CNctProfilePage(kFormatWMV, settings));
    sheet.AddPage(new CNctProfilePage(kFormatRM, settings));
    for (int format : {kFormatDVD, kFormatVCD, kFormatSVCD})
        sheet.AddPage(new CNctDiscPage(format, settings, deviceTexts));
}

void OnNctSettingsConfirmed(CTrovikVideoConverter1Dlg& model) {
    WriteLog(L"OnNctSettingsConfirmed");
    const int format = model.OutputFormatIndex();
    if (IsDiscFormat(format)) {
        // The bit rate used here is the one just written by ApplyChanges. For example, list
        // position 3 sets the slider to 33. A negative position leaves the slider where it was.
        const int position = NctBitratePosition(format, NctDiscVideoBitRate(format, model.Settings()));
        if (position >= 0)
            model.SetQualitySliderPos(position * 11);
    }
    // The explicit settings rule from now on, not the slider.
    model.Settings().sliderMoved = false;
}

bool ShowNctSettingsSheet(QWidget* parent, CTrovikVideoConverter1Dlg& model) {
    WriteLog(L"ShowNctSettingsSheet - format %d", model.OutputFormatIndex());
    CSettingsSheet sheet(parent);
    // The optical devices are listed afresh each time the sheet opens. The compressor names come
    // from the model.
    AddNctPages(sheet, model.Settings(), model.VideoCompressorNames(), DeviceListTexts(ListOpticalDevices()));
    sheet.SetActivePage(model.OutputFormatIndex());
    // The session covers the whole modal run of the sheet.
    DialogSession session(sheet, parent);
    const bool confirmed = sheet.exec() == QDialog::Accepted;
    WriteLog(L"ShowNctSettingsSheet - %s", confirmed ? L"OK" : L"Cancel");
    // On Cancel the pages' ApplyChanges is not expected to run, and the slider and sliderMoved
    // stay as they were.
    if (confirmed)
        OnNctSettingsConfirmed(model);
    return confirmed;
}
