#pragma once
// The program's window: the skinned dialog over the window model. It forwards every
// button, list, slider and drop to the model's handlers and shows what the model reports
// through its signals (tab, busy presentation, files, labels, progress, preview). The
// messages it shows go through the model's prompt, so a scripted prompt replaces every
// dialog in tests.
#include "ui/skin/DialogWithBackground.h"
#include "ui/skin/MainWindowControls.h"
#include "ui/skin/TaskbarProgress.h"

#include <QStringList>

#include <memory>

class CTrovikVideoConverter1Dlg;
class QLabel;
class QComboBox;
class QMimeData;
class QUrl;

class CMainWindow : public CDialogWithBackground {
    Q_OBJECT
public:
    // `taskbar` drives the progress on the launcher entry (the session bus's when null).
    explicit CMainWindow(CTrovikVideoConverter1Dlg& model,
                         std::unique_ptr<Win7TaskbarProgress> taskbar = nullptr, QWidget* parent = nullptr);
    ~CMainWindow() override;

    CTrovikVideoConverter1Dlg& Model() const { return m_model; }
    const MainWindowControls& Controls() const { return m_controls; }
    // The Extract tab's drop-down of the selected source's titles ("Title N – h:mm:ss", the
    // main movie first); choosing one is the model's SelectExtractTitle.
    QComboBox* ExtractTitleBox() const { return m_extractTitle; }
    // True once the model accepted a close request and the window was closed.
    bool ExitAccepted() const { return m_exitAccepted; }

    // The filter of the Add File dialog, the first entry selected.
    static QStringList AddFileFilters();
    // The local files among dropped URLs, in the order of the drop.
    static QStringList DroppedFiles(const QList<QUrl>& urls);
    // The local files and folders among dropped URLs (the DVD tabs' drops).
    static QStringList DroppedDvdSources(const QList<QUrl>& urls);
    // The hint an empty Clone or Extract source list shows.
    static QString DvdSourceHint();

    // Commands of the window's own buttons (the model's handlers do the rest).
    void OnButtonBrowseSource(); // Add File: the file dialog, then the model
    void OnOutputFolder();       // Select Folder: the folder dialog, then the model
    void OnButtonSettings();     // the output format settings sheet
    void OnButtonHelp();
    void OnButtonClone();   // the model's Clone on the selected entries
    void OnButtonExtract(); // the model's Extract on the selected source
    void OnButtonClose();   // the Close button and Escape: the model's close request
    // The selected title's properties (subtitles, audio tracks): double-click on a row, its
    // context menu, or Alt+Return in the list. Nothing while a job runs.
    void OnTitleProperties();
    // The system's close command (window manager, Alt+F4, system menu): the model's
    // OnSystemMenuClose (one question while a job runs).
    void OnSysCommandClose();
    void OnAbout();
    // Open Project (Ctrl+O), Save Project (Ctrl+S), Save Project As (Ctrl+Shift+S): the
    // file dialogs, then the model. Unsaved changes are asked about before another project
    // replaces them. False when nothing was opened or saved.
    bool OnOpenProject();
    bool OnSaveProject();
    bool OnSaveProjectAs();
    // Unsaved changes before the window closes or another project is opened: true when the
    // caller may go on.
    bool MayDiscardProject();
    // The DVD menu dialog (choices and a preview of the pages) over the files; OK gives the
    // model its choices.
    void OnDvdMenu();
    // The Clone and Extract source lists' "Add DVD folder..." and "Add DVD image..." actions:
    // the dialog, then the model; a refused path is told in a message.
    void OnAddDvdSource(bool folder);
    bool AddDvdSource(const QString& path);

protected:
    // The file and folder dialogs; tests replace them.
    virtual QStringList ChooseFilesToAdd();
    virtual QString ChooseOutputFolder();
    // A DVD-Video folder (`folder`) or an image file; empty when cancelled.
    virtual QString ChooseDvdSource(bool folder);
    // The project file to open, or to save as; empty when cancelled.
    virtual QString ChooseProjectToOpen();
    virtual QString ChooseProjectToSave();

    void showEvent(QShowEvent* event) override;

    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;

private:
    void ConnectCommands();
    void ConnectModel();
    void ConnectPreview();
    void RouteSystemMenuClose();
    void ConnectProjectCommands();
    void OnProjectStateChanged();
    void ConnectDriveLists();
    void OnDriveListsChanged();
    // Fills the title drop-down from the model's choice for the selected Extract source;
    // enabled only with titles to choose from and while the controls are.
    void UpdateExtractTitles();
    void WatchDiscChanges();
    void SyncFromModel();

    void OnTabChanged(int tab);
    void OnControlsEnabled(bool enabled);
    void OnFileListChanged();
    void OnSelectionChanged(int index);
    void OnFileInfoChanged();
    void OnOutputFolderChanged(const QString& folder);
    void OnProgressChanged(int position);
    void OnPreviewPicture(const QImage& picture);
    void OnPreviewPlayingChanged(bool playing);
    void OnExitRequested();
    bool AcceptsDrop(const QMimeData* mime) const;
    // Highlights the current tab's list as the target of a drag (false: none).
    void ShowDropTarget(bool on);
    // The line under the Convert list: the playing time and how it fits the disc.
    void UpdateDiscFit();

    CTrovikVideoConverter1Dlg& m_model;
    MainWindowControls m_controls;
    QComboBox* m_extractTitle = nullptr;
    QLabel* m_projectName = nullptr; // the open project's name in the window's title band
    bool m_updatingList = false;
    bool m_exitAccepted = false;
    bool m_firstPaintSent = false;
};
