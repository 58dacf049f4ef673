#pragma once
// The "Output file format settings" sheet: one tab per output format, OK and Cancel.
// Confirming stores every page's choices (they reach the settings store when the program
// exits); Cancel changes nothing.
#include "ui/skin/SkinDialog.h"

#include <QStringList>

#include <vector>

class CPngButton;
class CSettingsPage;
class COutputFormatPage;
class OutputFormats;
class QTabWidget;

class CSettingsSheet : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;

    explicit CSettingsSheet(QWidget* parent = nullptr);
    ~CSettingsSheet() override;

    // Adds a page as the next tab; the sheet owns it.
    void AddPage(CSettingsPage* page);
    // The pages of the external encoder: one per output format in index order (AVI ... SVCD).
    // `deviceTexts` fills the disc formats' device lists (see DeviceListTexts).
    void AddFfmpegPages(OutputFormats& formats, const QStringList& deviceTexts);

    // Shows the page at `index` (the output format index for the FFmpeg pages); an index
    // outside the pages shows the first.
    void SetActivePage(int index);
    int GetActiveIndex() const;

    int PageCount() const { return int(m_pages.size()); }
    CSettingsPage* Page(int index) const;
    // The FFmpeg page at `index`, or nullptr when that page is of another kind.
    COutputFormatPage* FormatPage(int index) const;
    QTabWidget* Tabs() const { return m_tabs; }
    CPngButton* OkButton() const { return m_ok; }
    CPngButton* CancelButton() const { return m_cancel; }

    // OK: every page stores its choices, then the sheet closes.
    void accept() override;

private:
    QTabWidget* m_tabs = nullptr;
    CPngButton* m_ok = nullptr;
    CPngButton* m_cancel = nullptr;
    std::vector<CSettingsPage*> m_pages;
};

// The Settings command of the main window with the external encoder as the engine: shows
// the sheet over the seven formats, opened on `currentFormat`'s page, with this machine's
// burners in the device lists. True when the user confirmed with OK.
bool ShowSettingsSheet(QWidget* parent, OutputFormats& formats, int currentFormat);
