// The input file list of the Convert tab: Add File, drop, Remove File, selection.
#include "ui/MainWindowModel.h"

#include "shell/Log.h"
#include "workflow/ProjectFile.h"

#include <QFileInfo>

bool CTrovikVideoConverter1Dlg::AddFile(const QString& path) {
    const bool added = m_files.AddFile(path);
    if (!added)
        ++m_refused;
    emit fileListChanged();
    emit fileInfoChanged();
    return added;
}

void CTrovikVideoConverter1Dlg::BeforeAddFileDialog() {
    PausePreview();
}

void CTrovikVideoConverter1Dlg::OnButtonBrowseSource(const QStringList& chosenPaths) {
    const int before = m_files.Count();
    // The list selects its last entry, a selection change like a click: the preview of
    // another file closes, so Play then plays the file selected.
    if (!chosenPaths.isEmpty())
        ClosePreview();
    m_files.AddBrowsedFiles(chosenPaths);
    m_refused += int(chosenPaths.size()) - (m_files.Count() - before);
    emit fileListChanged();
    emit selectionChanged(m_files.Selection());
    emit fileInfoChanged();
    if (!chosenPaths.isEmpty())
        ShowSelectedFile();
}

void CTrovikVideoConverter1Dlg::OnDropFiles(const QStringList& paths) {
    const int before = m_files.Count();
    m_files.OnDropFiles(paths);
    m_refused += int(paths.size()) - (m_files.Count() - before);
    emit fileListChanged();
    emit fileInfoChanged();
}

void CTrovikVideoConverter1Dlg::OnButtonRemoveFile() {
    const int selected = m_files.Selection();
    if (m_files.OnButtonRemoveFile()) {
        if (selected >= 0 && selected < m_titleChoices.size())
            m_titleChoices.removeAt(selected);
        ClosePreview();
        SetPreviewSlider(0);
        emit fileListChanged();
        emit selectionChanged(m_files.Selection());
        emit fileInfoChanged();
    }
}

void CTrovikVideoConverter1Dlg::OnSelchangeFileslist(int index) {
    ClosePreview();
    m_files.OnSelchangeFileslist(index);
    emit selectionChanged(m_files.Selection());
    emit fileInfoChanged();
    ShowSelectedFile();
}

void CTrovikVideoConverter1Dlg::ShowSelectedFile() {
    const int selected = m_files.Selection();
    if (selected >= 0 && selected < m_files.Count())
        ViewVideo(m_files.Paths()[selected]); // paused on its first picture; Play plays it
}

void CTrovikVideoConverter1Dlg::OpenStartFiles(const QStringList& paths) {
    WriteLog(L"CTrovikVideoConverter1Dlg::OpenStartFiles %d", int(paths.size()));
    int first = -1;
    for (QString path : paths) {
        if (path.endsWith(QLatin1Char('"')))
            path.chop(1);
        if (path.startsWith(QLatin1Char('"')))
            path.remove(0, 1);
        if (path.isEmpty())
            continue;
        // As typed on a command line: taken from the folder the program was started in, so
        // the list, the log and the outputs name the same file.
        path = QFileInfo(path).absoluteFilePath();
        // A disc project opened from the file manager takes the list's place.
        if (QFileInfo(path).suffix().compare(QLatin1String(kProjectFileSuffix), Qt::CaseInsensitive) == 0) {
            OpenProjectFile(path);
            continue;
        }
        if (AddFile(path) && first < 0)
            first = m_files.Count() - 1;
    }
    if (first < 0)
        return;
    ClosePreview();
    m_files.OnSelchangeFileslist(first);
    emit selectionChanged(first);
    emit fileInfoChanged();
    ShowSelectedFile();
}
