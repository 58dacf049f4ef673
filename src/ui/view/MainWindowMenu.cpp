// The main window's DVD menu command: the menu dialog over the files in the list.
#include "ui/view/MainWindow.h"

#include "formats/FormatTables.h"
#include "ui/MainWindowModel.h"
#include "ui/view/MenuPreviewDialog.h"

void CMainWindow::OnDvdMenu() {
    const OutputFormat* dvd = m_model.Formats().Get(kFormatDVD);
    CMenuPreviewDialog dialog(m_model.Files().Paths(), m_model.MenuChoices(), dvd && dvd->GetVideoCodecSel() != 0, this);
    if (dialog.exec() == QDialog::Accepted)
        m_model.SetMenuChoices(dialog.Choices());
}
