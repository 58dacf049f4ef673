#pragma once
// The settings pages of the second (in-process) conversion engine: AVI, MPEG, WMV, Real
// Media, DVD, VCD Settings and SVCD Settings. They edit the engine's values of the
// settings store; the disc pages show the stored bit rates as positions in their
// "Video Bitrate:" lists. Like every page of the sheet, a page hands its choices over
// only when the sheet is confirmed.
//
// The main window's Settings command, while the second engine is the engine:
//     if (!model.IsFfmpegEngine()) ShowNctSettingsSheet(this, model);
#include "formats/AppSettings.h"
#include "ui/view/SettingsPage.h"

#include <QMap>
#include <QStringList>

class CSettingsSheet;
class CTrovikVideoConverter1Dlg;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QRadioButton;
class QVBoxLayout;

// What the pages have in common: panels of labelled lists and choices, found again by
// their labels.
class CNctSettingsPage : public CSettingsPage {
    Q_OBJECT
public:
    CNctSettingsPage(const QString& title, int resource, AppSettings& settings, QWidget* parent = nullptr);

    QString Title() const override { return m_title; }
    int Resource() const { return m_resource; }
    // The list labelled `label` ("Frame Rate:", "Video Bitrate:", ...), or nullptr.
    QComboBox* List(const QString& label) const;
    // The choice (radio button) with the text `text` ("MP3", "PAL", ...), or nullptr.
    QRadioButton* Choice(const QString& text) const;

protected:
    // A panel with a heading in the left (0) or right (1) column, or across the page (-1).
    QGridLayout* AddPanel(const QString& heading, int column);
    // A list showing `index` (kept inside the list; -1: no entry selected).
    QComboBox* AddList(QGridLayout* panel, const QString& label, const QStringList& rows, int index);
    // Choices in one row group; `index` is checked (none when outside them).
    void AddChoices(QGridLayout* panel, const QString& label, const QStringList& texts, int index);
    // The index in `texts` of the one checked, or `fallback` when none is.
    int ChosenIndex(const QStringList& texts, int fallback) const;
    void AddNote(const QString& text);

    AppSettings& m_settings;

private:
    QString m_title;
    int m_resource;
    QVBoxLayout* m_page = nullptr;
    QVBoxLayout* m_column[2] = {nullptr, nullptr};
};

// AVI (130): frame rate, compressor with "Configure Codec", audio format, channels.
class CNctAviPage : public CNctSettingsPage {
    Q_OBJECT
public:
    CNctAviPage(AppSettings& settings, const QStringList& compressorNames, QWidget* parent = nullptr);
    void ApplyChanges() override;
    // Opens the options of the chosen compressor (the button's action).
    void OnConfigureCodec();
    // The options as the page holds them now (handed over with OK).
    const QMap<QString, AppSettings::AviCodecOptions>& CodecOptions() const { return m_codecOptions; }

private:
    QMap<QString, AppSettings::AviCodecOptions> m_codecOptions;
};

// MPEG (131): frame rate, video bit rate, channels, version, and the MPEG-4 hint.
class CNctMpegPage : public CNctSettingsPage {
    Q_OBJECT
public:
    explicit CNctMpegPage(AppSettings& settings, QWidget* parent = nullptr);
    void ApplyChanges() override;
};

// WMV (132) and Real Media (133): one list of the engine's profiles.
class CNctProfilePage : public CNctSettingsPage {
    Q_OBJECT
public:
    CNctProfilePage(int format, AppSettings& settings, QWidget* parent = nullptr);
    void ApplyChanges() override;

private:
    int m_format;
};

// DVD (143), VCD Settings (157), SVCD Settings (161): TV type, burner, video bit rate.
class CNctDiscPage : public CNctSettingsPage {
    Q_OBJECT
public:
    CNctDiscPage(int format, AppSettings& settings, const QStringList& deviceTexts,
                 QWidget* parent = nullptr);
    void ApplyChanges() override;

private:
    int m_format;
};

// Adds the seven pages over `settings` to `sheet`, in the order of the output formats.
void AddNctPages(CSettingsSheet& sheet, AppSettings& settings, const QStringList& compressorNames,
                 const QStringList& deviceTexts);

// After the pages were confirmed: for a disc format the quality slider moves to the
// position of its bit rate (position in the list x 11), and "SliderMoved" is cleared.
void OnNctSettingsConfirmed(CTrovikVideoConverter1Dlg& model);

// The Settings command with the second engine: the sheet over the model's settings, opened
// on the current format's page. True when the user confirmed with OK.
bool ShowNctSettingsSheet(QWidget* parent, CTrovikVideoConverter1Dlg& model);
