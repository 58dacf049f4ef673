// The title properties dialog of the file list.
#include "ui/view/MainWindow.h"

#include "shell/Log.h"
#include "ui/MainWindowModel.h"
#include "ui/skin/ListBoxCH.h"
#include "ui/TitleProperties.h"
#include "ui/view/TitlePropertiesDialog.h"

// Returns silently when no row is selected (-1), when the index is past the file list or while
// controls are disabled. The source's tracks are probed again on each call, and the result is
// stored back under the same index.
void CMainWindow::OnTitleProperties() {
    const int index = m_controls.files->GetSelection();
    const QStringList& paths = m_model.Files().Paths();
    if (index < 0 || index >= paths.size() || !m_model.ControlsEnabled())
        return;
    const QString path = paths[index];
    WriteLog(L"CMainWindow::OnTitleProperties - %s", path);
    const SourceTracks source = ProbeSourceTracks(path);
    TitlePropertiesDialog dialog(EditableTitle(m_model.TitleChoicesAt(index), source), source, this);
    if (dialog.exec() == QDialog::Accepted)
        m_model.SetTitleChoices(index, dialog.Result());
}
