// The main window's own commands: Add File and Select Folder dialogs, dropped files,
// Settings, Help, About, the DVD tools not built yet, and closing.
#include "ui/view/MainWindow.h"

#include "shell/Log.h"
#include "ui/MainWindowModel.h"
#include "ui/skin/AboutDlg.h"
#include "ui/skin/FileManager.h"
#include "ui/skin/Help.h"
#include "ui/skin/ListBoxCH.h"
#include "ui/skin/NiceSlider.h"
#include "ui/view/DialogPlacement.h"
#include "ui/view/NctSettingsPages.h"
#include "ui/view/SettingsSheet.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

// ---------------------------------------------------------------- files and folder

QStringList CMainWindow::AddFileFilters() {
    // The first entry gathers every listed video extension, and ChooseFilesToAdd selects it. The
    // later entries narrow by kind.
    return {
        QStringLiteral(
            "All Video Files (*.avi *.mpg *.mpeg *.mp2 *.mpe *.mp4 *.mvv *.wmv *.asf *.mov *.qt *.dat "
            "*.flv *.swf *.3gp *.rm *.rmvb *.mkv *.webm *.ts *.m2ts *.mts *.m4v *.ogv *.dv)"),
        QStringLiteral("AVI Files (*.avi)"),
        QStringLiteral("Mpeg files (*.mpg *.mpeg *.mp2 *.mpe *.mp4 *.mvv)"),
        QStringLiteral("Windows Media files (*.wmv *.wma *.asf)"),
        QStringLiteral("Quick Time Files (*.mov *.qt)"),
        QStringLiteral("Video CD files (*.dat)"),
        QStringLiteral("On-line videos (*.flv *.swf)"),
        QStringLiteral("Matroska and WebM files (*.mkv *.webm)"),
        QStringLiteral("Transport streams (*.ts *.m2ts *.mts)"),
        QStringLiteral("Other video files (*.m4v *.ogv *.dv)"),
        QStringLiteral("All files (*)"),
    };
}

QStringList CMainWindow::ChooseFilesToAdd() {
    const QStringList filters = AddFileFilters();
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    // The session lives until the function returns. The dialog is centred on this window when
    // shown, and the focus comes back after exec ends.
    DialogSession session(dialog, this);
    // A cancelled dialog gives an empty list, which OnButtonBrowseSource treats as cancel.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString CMainWindow::ChooseOutputFolder() {
    QFileDialog dialog(this, QStringLiteral("Choose an output folder."), m_model.OutputFolder());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    DialogSession session(dialog, this);
    // value(0) gives an empty string when nothing was selected, the same answer as a cancel.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

void CMainWindow::OnButtonBrowseSource() {
    WriteLog(L"CMainWindow::OnButtonBrowseSource");
    // The model is told before the dialog opens, and is told again only if files were chosen.
    m_model.BeforeAddFileDialog();
    const QStringList chosen = ChooseFilesToAdd();
    if (chosen.isEmpty())
        return; // cancelled
    m_model.OnButtonBrowseSource(chosen);
}

void CMainWindow::OnOutputFolder() {
    WriteLog(L"CMainWindow::OnOutputFolder");
    m_model.OnOutputFolder(ChooseOutputFolder()); // an empty answer changes nothing
}

QStringList CMainWindow::DroppedFiles(const QList<QUrl>& urls) {
    QStringList files;
    // Only existing regular files are kept, in the drop's order. Folders, non-local URLs and
    // missing paths are left out.
    for (const QUrl& url : urls)
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            files << url.toLocalFile();
    return files;
}

// Files are taken while the window is idle; during a job the file list is locked.
// On the Clone and Extract tabs folders are taken too (a DVD-Video folder).
bool CMainWindow::AcceptsDrop(const QMimeData* mime) const {
    // Rejected with no data, no URLs, or while a job has the controls disabled.
    if (!mime || !mime->hasUrls() || !m_model.ControlsEnabled())
        return false;
    // The Convert tab needs at least one file. The other tabs need at least one existing path,
    // which may be a folder.
    return m_model.CurrentTab() == kTabConvert ? !DroppedFiles(mime->urls()).isEmpty()
                                                : !DroppedDvdSources(mime->urls()).isEmpty();
}

QStringList CMainWindow::DroppedDvdSources(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile()))
            paths << url.toLocalFile();
    return paths;
}

QString CMainWindow::DvdSourceHint() {
    return QStringLiteral("Insert a DVD, drop a VIDEO_TS folder or an .iso here, or right-click to add one");
}

void CMainWindow::ShowDropTarget(bool on) {
    const int tab = m_model.CurrentTab();
    // Every list is set on each call and only the current tab's is lit, so a tab change mid-drag
    // leaves no stale highlight.
    m_controls.files->SetDropHighlight(on && tab == kTabConvert);
    m_controls.cloneSource->SetDropHighlight(on && tab == kTabClone);
    m_controls.extractSource->SetDropHighlight(on && tab == kTabExtract);
}

void CMainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const bool accepted = AcceptsDrop(event->mimeData());
    ShowDropTarget(accepted);
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CMainWindow::dragMoveEvent(QDragMoveEvent* event) {
    // Checked again on every move, since the model can turn busy or change tab while the drag
    // hovers.
    const bool accepted = AcceptsDrop(event->mimeData());
    ShowDropTarget(accepted);
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CMainWindow::dragLeaveEvent(QDragLeaveEvent* event) {
    ShowDropTarget(false);
    CDialogWithBackground::dragLeaveEvent(event);
}

void CMainWindow::dropEvent(QDropEvent* event) {
    WriteLog(L"CMainWindow::dropEvent");
    ShowDropTarget(false);
    // Checked again at the drop itself, because the state may have changed since the last move.
    if (!AcceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (m_model.CurrentTab() == kTabConvert) {
        m_model.OnDropFiles(DroppedFiles(event->mimeData()->urls()));
        return;
    }
    // The Clone and Extract tabs: DVD-Video folders and images for the source lists.
    for (const QString& path : DroppedDvdSources(event->mimeData()->urls()))
        if (!AddDvdSource(path))
            break;
}

// ---------------------------------------------------------------- settings, help, about

void CMainWindow::OnButtonSettings() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnButtonSettings");
    // After a fall-back to the second engine its own pages are shown.
    const bool confirmed = m_model.IsFfmpegEngine()
                               ? ShowSettingsSheet(this, m_model.Formats(), m_model.OutputFormatIndex())
                               : ShowNctSettingsSheet(this, m_model);
    if (!confirmed)
        return;
    // After OK, the format and quality may have changed in the sheet, so both controls are read
    // back from the model.
    SetSelectedFormat(m_model.OutputFormatIndex());
    m_controls.quality->SetPos(m_model.QualitySliderPos());
    UpdateDiscFit(); // the video bit rate may have changed
}

void CMainWindow::OnButtonHelp() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnButtonHelp() ");
    const QString page = PrepareHelp();
    // An empty page from PrepareHelp means no help was prepared. The warning names the folder
    // where it was expected.
    const QString message =
        page.isEmpty() ? QStringLiteral("The help page was not found beside the program:\n\n%1/help/index.html")
                             .arg(QCoreApplication::applicationDirPath())
                       : QString();
    if (!message.isEmpty()) {
        m_model.Prompt().ShowMessage(message, QString(), MessageIcon::Warning);
        return;
    }
    // The error callback checks a QPointer, so it does nothing if the window has been deleted by
    // the time it runs.
    OpenOnDesktop(page, QStringLiteral("the help page"), [self = QPointer<CMainWindow>(this)](const QString& text) {
        if (self)
            self->m_model.Prompt().ShowMessage(text, QString(), MessageIcon::Warning);
    });
}

void CMainWindow::OnAbout() {
    WriteLog(L"CMainWindow::OnAbout");
    CAboutDlg about(this);
    DialogSession session(about, this);
    about.exec();
}

// ---------------------------------------------------------------- DVD tools

void CMainWindow::OnButtonClone() {
    m_model.OnButtonClone();
}

void CMainWindow::OnButtonExtract() {
    // The model reads the selected entry of its Extract list (or the first DVD-Video drive).
    m_model.OnButtonExtract();
}

// ---------------------------------------------------------------- closing

void CMainWindow::OnButtonClose() {
    WriteLog(L"CMainWindow::OnButtonClose");
    // While busy, nothing asks about unsaved changes; OnCancel deals with the running job.
    if (!m_model.IsBusy() && !MayDiscardProject())
        return; // the list stays: the user wants to keep working on it
    m_model.OnCancel(); // closes the window through exitRequested when the program may end
}

void CMainWindow::OnSysCommandClose() {
    WriteLog(L"CMainWindow::OnSysCommandClose");
    // While busy, one question is asked; any answer but Yes keeps the program running.
    if (m_model.IsBusy() &&
        m_model.Prompt().Ask(QStringLiteral("Conversion in progress - Are you sure you want to quit now?"),
                             MessageCaption::Message(), MessageIcon::Question, PromptButtons::YesNo,
                             PromptAnswer::Yes) != PromptAnswer::Yes)
        return;
    // While idle, unsaved changes are asked about instead; a refusal keeps the window open.
    if (!m_model.IsBusy() && !MayDiscardProject())
        return;
    m_model.OnCancel();
}

// The system menu's Close is the system's close command, not the Close button.
void CMainWindow::RouteSystemMenuClose() {
    // Matched by the menu text. Each action titled &Close loses all its triggered connections, so
    // it stops acting as the Close button.
    for (QAction* action : SystemMenu()->actions()) {
        if (action->text() != QStringLiteral("&Close"))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, &CMainWindow::OnSysCommandClose);
    }
}

void CMainWindow::OnExitRequested() {
    WriteLog(L"CMainWindow::OnExitRequested");
    m_exitAccepted = true;
    // m_exitAccepted is set first, so closeEvent and reject let the close through instead of
    // asking the model again.
    done(QDialog::Accepted);
}

void CMainWindow::closeEvent(QCloseEvent* event) {
    if (m_exitAccepted) {
        event->accept();
        return;
    }
    event->ignore(); // the model decides; it closes the window through exitRequested
    OnSysCommandClose();
}

void CMainWindow::reject() {
    // Once the exit was accepted, Escape does nothing more.
    if (m_exitAccepted)
        return;
    OnButtonClose(); // Escape
}
