#pragma once
// The settings page of one output format with the external encoder: a drop-down list per
// field of the format (codec or TV standard, bit rates, frame rate, size, aspect, audio,
// channels, burner), grouped into Video, Audio and Burning panels. The DVD page also sets
// how often a title gets a chapter point.
//
// The page works on a copy of the format's choices. Changing a list whose choice selects
// other tables (the AVI codec, a disc format's TV standard, the DVD audio codec) refills
// every list and brings each choice inside its new list. OK copies the choices back.
#include "formats/OutputFormat.h"
#include "ui/view/SettingsPage.h"

#include <QStringList>

#include <array>

class QComboBox;
class QGridLayout;
class QSpinBox;

class COutputFormatPage : public CSettingsPage {
    Q_OBJECT
public:
    // `deviceTexts` are the device list's entries (used by the disc formats only).
    COutputFormatPage(OutputFormat& format, const QStringList& deviceTexts, QWidget* parent = nullptr);

    QString Title() const override;
    void ApplyChanges() override;

    const OutputFormat& Format() const { return m_format; }
    // The choices as the page shows them now.
    const FormatSelection& Selection() const { return m_work.Selection(); }
    // The list of `field`, or nullptr when the page has none for it.
    QComboBox* Combo(FormatField field) const;
    // DVD: the minutes between chapter points (0 shows "None"); nullptr on the other pages.
    QSpinBox* ChapterMinutes() const { return m_chapterMinutes; }
    // DVD: "Disc size:" (DVD-5, DVD-9) and "Encoding:" (Standard, Best); nullptr elsewhere.
    QComboBox* DiscSize() const { return m_discSize; }
    QComboBox* Encoding() const { return m_encoding; }

private:
    void OnInitDialog();
    void OnSelchange(FormatField field, int index);
    // Refills the lists from the tables of the current choices; with `keepSelection` each
    // choice beyond its new list becomes the list's last entry.
    void UpdateSettingsValues(bool keepSelection);
    QStringList Rows(FormatField field) const;
    QGridLayout* AddPanel(QWidget* parent, const QString& heading);

    OutputFormat& m_format;
    OutputFormat m_work; // the page's copy, handed over by ApplyChanges
    QStringList m_deviceTexts;
    std::array<QComboBox*, 9> m_combos{};
    QSpinBox* m_chapterMinutes = nullptr;
    QComboBox* m_discSize = nullptr;
    QComboBox* m_encoding = nullptr;
    bool m_filling = false;
};
