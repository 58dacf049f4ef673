/*
 * Builds the settings dialog: a tab widget filling the skinned content area above a right-aligned
 * row of OK and Cancel buttons. Pages are appended to m_pages and to the tabs in the same order,
 * so a page index is also its tab index. OK runs every page's ApplyChanges before closing, while
 * Cancel only rejects, so the pages' edited copies are dropped. ShowSettingsSheet builds one page
 * per output format, opens the current format's tab and runs the sheet modally.
 */
#include "ui/view/SettingsSheet.h"

#include "ui/view/DialogPlacement.h"

#include "formats/OutputFormats.h"
#include "platform/Volumes.h"
#include "shell/Log.h"
#include "ui/skin/PngButton.h"
#include "ui/skin/Skin.h"
#include "platform/BurnerDevices.h"
#include "ui/view/OutputFormatPage.h"
#include "ui/view/SettingsPage.h"
#include "ui/view/SettingsStyle.h"

#include <QTabWidget>

namespace {

constexpr QSize kSheetSize(720, 520);
constexpr QSize kButtonSize(96, 30);

} // namespace

CSettingsSheet::CSettingsSheet(QWidget* parent)
    : CSkinDialog(QStringLiteral("Output file format settings"), kSheetSize, parent) {
    WriteLog(L"CSettingsSheet::CSettingsSheet");
    setFont(skin::SkinFont(13));
    setStyleSheet(SettingsSheetStyleSheet());

    const QRect content = ContentRect();
    // The buttons' bottom edge sits on the content's bottom edge; QRect::bottom is inclusive,
    // hence the +1. For example, a content top of 40 and height of 440 gives bottom 479 and
    // buttonsTop 450. The tabs are then 450 - 12 - 40 = 398 high, leaving a 12 px gap above the
    // buttons.
    const int buttonsTop = content.bottom() + 1 - kButtonSize.height();
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(false);
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setGeometry(content.left(), content.top(), content.width(), buttonsTop - 12 - content.top());

    // This is the exclusive right edge. Cancel sits flush right, and OK sits one button width plus
    // 10 px to its left, at right - 202.
    const int right = content.right() + 1;
    m_cancel = AddButton(kCancelId, QStringLiteral("Cancel"),
                         QRect(QPoint(right - kButtonSize.width(), buttonsTop), kButtonSize));
    m_ok = AddButton(kOkId, QStringLiteral("OK"),
                     QRect(QPoint(right - 2 * kButtonSize.width() - 10, buttonsTop), kButtonSize), true);
    connect(m_ok, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

CSettingsSheet::~CSettingsSheet() = default;

// The page is shown as the next tab, so its position in m_pages matches its tab index.
void CSettingsSheet::AddPage(CSettingsPage* page) {
    WriteLog(L"CSettingsSheet::AddPage - %s", page->Title());
    m_pages.push_back(page);
    m_tabs->addTab(page, page->Title());
}

// Pages are added in format index order, which lets a format index be used directly as a page
// index.
void CSettingsSheet::AddFfmpegPages(OutputFormats& formats, const QStringList& deviceTexts) {
    WriteLog(L"CSettingsSheet::AddFfmpegPages");
    for (int index = 0; index < OutputFormats::Count(); ++index)
        AddPage(new COutputFormatPage(*formats.Get(index), deviceTexts));
}

void CSettingsSheet::SetActivePage(int index) {
    WriteLog(L"CSettingsSheet::SetActivePage - %d", index);
    // An out-of-range index, a negative one included, shows the first tab.
    m_tabs->setCurrentIndex(index >= 0 && index < PageCount() ? index : 0);
}

int CSettingsSheet::GetActiveIndex() const {
    return m_tabs->currentIndex();
}

CSettingsPage* CSettingsSheet::Page(int index) const {
    // Returns nullptr outside the page range instead of indexing the vector.
    return index >= 0 && index < PageCount() ? m_pages[std::size_t(index)] : nullptr;
}

COutputFormatPage* CSettingsSheet::FormatPage(int index) const {
    // qobject_cast yields nullptr both for pages of another kind and for an out-of-range index.
    return qobject_cast<COutputFormatPage*>(Page(index));
}

void CSettingsSheet::accept() {
    WriteLog(L"CSettingsSheet::OnOK");
    // Pages apply their changes in the order they were added, and all of them apply before the
    // dialog closes.
    for (CSettingsPage* page : m_pages)
        page->ApplyChanges();
    CSkinDialog::accept();
}

bool ShowSettingsSheet(QWidget* parent, OutputFormats& formats, int currentFormat) {
    WriteLog(L"ShowSettingsSheet - format %d", currentFormat);
    CSettingsSheet sheet(parent);
    // The device list is read from this machine's optical drives each time the sheet opens.
    sheet.AddFfmpegPages(formats, DeviceListTexts(ListOpticalDevices()));
    sheet.SetActivePage(currentFormat);
    DialogSession session(sheet, parent);
    const bool confirmed = sheet.exec() == QDialog::Accepted;
    WriteLog(L"ShowSettingsSheet - %s", confirmed ? L"OK" : L"Cancel");
    return confirmed;
}
