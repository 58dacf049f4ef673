// The Clone and Extract tabs' drive lists in the window: filled from the model's lists, the
// user's selection written back, the Extract source's choice of title, the user's own
// DVD-Video folders and images added, and the first scan started once the window has been
// painted.
#include "ui/view/MainWindow.h"

#include "dvdtools/DvdSourceLists.h"
#include "shell/Log.h"
#include "ui/MainWindowModel.h"
#include "ui/skin/ListBoxCH.h"
#include "ui/skin/Skin.h"
#include "ui/view/DialogPlacement.h"
#include "ui/view/DiscChangeMonitor.h"
#include "ui/view/SettingsStyle.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSignalBlocker>
#include <QShowEvent>
#include <QTimer>

namespace {

// Rebuilds one list view from a DriveList: it clears the view, adds one row per entry, then
// restores the list's selected index. OnDriveListsChanged sets m_updatingList around these calls,
// so the selection changes raised here are not written back to the model.
void FillList(CListBoxCH* view, const dvdtools::DriveList& list) {
    view->ResetContent();
    for (const dvdtools::DriveEntry& e : list.entries) {
        // The duration column is filled only for DVD-Video entries that are not image targets; an
        // ImageTarget entry, or any entry with dvdVideo false, gets an empty duration string.
        const bool duration = e.kind != dvdtools::EntryKind::ImageTarget && e.dvdVideo;
        // The title starts with a space in the lists; the icon column gives the margin here.
        const int row = view->AddItem(0, e.title.trimmed(), QVariant(true), duration ? e.duration : QString(), e.device);
        // Drive rows show their device in the tooltip, and every other kind shows its drive path
        // with native separators; the null check skips a row index that has no item.
        if (QListWidgetItem* item = view->item(row)) // the whole path when the row elides it
            item->setToolTip(e.kind == dvdtools::EntryKind::Drive ? e.device : QDir::toNativeSeparators(e.drive));
    }
    // The model's selected index is applied last, after all rows exist, so it can point at any row
    // of the new content.
    view->SetSelection(list.selected);
}

} // namespace

void CMainWindow::ConnectDriveLists() {
    m_model.DriveLists(); // this window shows them: they are scanned from its first paint on
    connect(&m_model, &CTrovikVideoConverter1Dlg::driveListsChanged, this, &CMainWindow::OnDriveListsChanged);
    // While a scan runs the whole window is disabled and a wait cursor is pushed. Qt stacks
    // override cursors, so each true must be followed by exactly one false, or the wait cursor
    // stays.
    connect(&m_model, &CTrovikVideoConverter1Dlg::driveScanRunning, this, [this](bool running) {
        setEnabled(!running);
        if (running)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    // Connects one list view's SelectionChanged to the given DvdSourceLists member, so the three
    // lists share one lambda. The m_updatingList check drops the selections that
    // OnDriveListsChanged causes while it refills the lists from the model.
    const auto writeBack = [this](CListBoxCH* view, void (dvdtools::DvdSourceLists::*select)(int)) {
        connect(view, &CListBoxCH::SelectionChanged, this, [this, select](int index) {
            if (!m_updatingList)
                (m_model.DriveLists().*select)(index);
        });
    };
    writeBack(m_controls.cloneSource, &dvdtools::DvdSourceLists::SelectCloneSource);
    writeBack(m_controls.cloneTarget, &dvdtools::DvdSourceLists::SelectCloneTarget);
    writeBack(m_controls.extractSource, &dvdtools::DvdSourceLists::SelectExtractSource);
    // Qt calls slots in the order they were connected, so the write-back set up just above has
    // already stored the new Extract source when the titles are rebuilt here.
    connect(m_controls.extractSource, &CListBoxCH::SelectionChanged, this, [this] {
        if (!m_updatingList)
            UpdateExtractTitles();
    });

    // The title combo is created here, registered as a skin control and kept in m_extractTitle;
    // until then UpdateExtractTitles returns at once.
    auto* titles = new CSettingsCombo(this);
    titles->setStyleSheet(SettingsSheetStyleSheet());
    titles->setFont(skin::SkinFont(13, QFont::DemiBold));
    titles->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    titles->setPlaceholderText(QStringLiteral("No DVD-Video title to choose"));
    titles->setAccessibleName(skin::ControlName(skin::id::ExtractTitleChoice));
    titles->setToolTip(QStringLiteral("The title Extract saves; the disc's main movie comes first"));
    AddSkinControl(titles, skin::id::ExtractTitleChoice);
    m_extractTitle = titles;
    // activated is emitted only for the user's own choice, not for setCurrentIndex, so refilling
    // the combo does not send a selection to the model.
    connect(titles, &QComboBox::activated, this, [this](int index) { m_model.SelectExtractTitle(index); });
    // Only the two source lists get the add actions and the empty-list hint; the Clone target list
    // gets none.
    for (CListBoxCH* view : {m_controls.cloneSource, m_controls.extractSource}) {
        auto* addFolder = new QAction(QStringLiteral("Add DVD folder..."), view);
        auto* addImage = new QAction(QStringLiteral("Add DVD image (ISO)..."), view);
        connect(addFolder, &QAction::triggered, this, [this] { OnAddDvdSource(true); });
        connect(addImage, &QAction::triggered, this, [this] { OnAddDvdSource(false); });
        view->addAction(addFolder);
        view->addAction(addImage);
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        view->setToolTip(QStringLiteral("Right-click to add a DVD folder or image; or drop one here"));
        view->SetEmptyHint(DvdSourceHint());
    }
    WatchDiscChanges();
}

// Refills all three lists with m_updatingList raised, then rebuilds the titles once, after the
// Extract source's selection is final.
void CMainWindow::OnDriveListsChanged() {
    const dvdtools::DvdSourceLists& lists = m_model.DriveLists();
    m_updatingList = true;
    FillList(m_controls.cloneSource, lists.CloneSource());
    FillList(m_controls.cloneTarget, lists.CloneTarget());
    FillList(m_controls.extractSource, lists.ExtractSource());
    m_updatingList = false;
    UpdateExtractTitles();
}

// Rebuilds the title combo from the model's texts and index. The QSignalBlocker keeps clear,
// addItems and setCurrentIndex quiet. With no texts the combo has no current item, shows its
// placeholder and is disabled; it is also disabled whenever the model's controls are.
void CMainWindow::UpdateExtractTitles() {
    if (!m_extractTitle)
        return;
    const QStringList texts = m_model.ExtractTitleTexts();
    const QSignalBlocker quiet(m_extractTitle);
    m_extractTitle->clear();
    m_extractTitle->addItems(texts);
    m_extractTitle->setCurrentIndex(m_model.ExtractTitleIndex());
    m_extractTitle->setEnabled(!texts.isEmpty() && m_model.ControlsEnabled());
}

// Runs on every show; m_firstPaintSent limits the scan to the first. A zero-delay single shot is
// queued to the event loop, so the show event returns before the scan starts.
void CMainWindow::showEvent(QShowEvent* event) {
    CDialogWithBackground::showEvent(event);
    if (m_firstPaintSent)
        return;
    m_firstPaintSent = true;
    // After the first paint: the scan reads the discs and may take seconds.
    QTimer::singleShot(0, this, [this] { m_model.OnFirstPaint(); });
}

// Returns the first selected path, or an empty string on Cancel. Folder mode lists directories
// only; image mode offers ISO files, with All files as a fallback.
QString CMainWindow::ChooseDvdSource(bool folder) {
    QFileDialog dialog(this, folder ? QStringLiteral("Add DVD folder") : QStringLiteral("Add DVD image"),
                       QDir::homePath());
    if (folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({QStringLiteral("DVD image files (*.iso *.ISO)"), QStringLiteral("All files (*)")});
    }
    DialogSession session(dialog, this);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// Does nothing while the model's controls are disabled; an empty path means the dialog was
// cancelled.
void CMainWindow::OnAddDvdSource(bool folder) {
    WriteLog(L"CMainWindow::OnAddDvdSource");
    if (!m_model.ControlsEnabled())
        return;
    const QString path = ChooseDvdSource(folder);
    if (!path.isEmpty())
        AddDvdSource(path);
}

// Returns whether the model took the path. On failure the model fills error, and the message shows
// the path with native separators.
bool CMainWindow::AddDvdSource(const QString& path) {
    QString error;
    if (m_model.AddDvdSource(path, error))
        return true;
    m_model.Prompt().ShowMessage(
        QStringLiteral("%1 cannot be added as a DVD source:\n%2").arg(QDir::toNativeSeparators(path), error),
        MessageCaption::Error(), MessageIcon::Error);
    return false;
}

// A disc inserted or removed: the lists are scanned again (not while a job runs; its end does).
void CMainWindow::WatchDiscChanges() {
    auto* monitor = new DiscChangeMonitor(this);
    connect(monitor, &DiscChangeMonitor::discChanged, this, [this] {
        // A disc change is acted on only after the first scan has run and while the controls are
        // enabled; a change before the first scan needs no rescan, because that scan reads the
        // discs anyway.
        if (m_model.DrivesScanned() && m_model.ControlsEnabled())
            m_model.RescanDrives();
    });
}
