// The main window: its controls, and the model's state shown in them.
#include "ui/view/MainWindow.h"

#include "shell/Log.h"
#include "ui/MainWindowModel.h"
#include "ui/skin/ListBoxCH.h"
#include "ui/skin/NiceSlider.h"
#include "ui/skin/PngButton.h"
#include "ui/skin/PreviewScreen.h"
#include "ui/skin/PreviewSlider.h"
#include "ui/skin/TaskbarProgress.h"
#include "ui/skin/TransparentStatic.h"
#include "ui/skin/TrovikProgressBar.h"
#include "ui/skin/Skin.h"
#include "workflow/DiscFit.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QShortcut>

// The controls are built in the initializer list, before any Connect call looks them up.
// SyncFromModel runs after the connections, so the window shows the current state and any later
// change arrives through the signals.
CMainWindow::CMainWindow(CTrovikVideoConverter1Dlg& model, std::unique_ptr<Win7TaskbarProgress> taskbar,
                         QWidget* parent)
    : CDialogWithBackground(parent), m_model(model),
      m_controls(CreateMainWindowControls(*this, std::move(taskbar))) {
    WriteLog(L"CMainWindow constructor");
    setAcceptDrops(true);
    ConnectCommands();
    ConnectModel();
    ConnectPreview();
    ConnectDriveLists();
    SyncFromModel();
    m_controls.files->SetEmptyHint(QStringLiteral("Drop video files here or click Add File"));
    m_controls.files->setFocus(); // the keyboard starts at the Source Files list
    {
        // The action is the list's child, so it lives as long as the list.
        auto* dvdMenu = new QAction(QStringLiteral("DVD menu..."), m_controls.files);
        connect(dvdMenu, &QAction::triggered, this, &CMainWindow::OnDvdMenu);
        m_controls.files->addAction(dvdMenu);
        m_controls.files->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
}

CMainWindow::~CMainWindow() = default;

void CMainWindow::ConnectCommands() {
    using namespace skin::id;
    // Only buttons the skin provides are connected; an id with no button is skipped silently.
    const auto onClick = [this](int controlId, auto handler) {
        if (CPngButton* button = SkinButton(controlId))
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    onClick(TabConvert, [this] { m_model.OnRadioConvertTab(); });
    onClick(TabClone, [this] { m_model.OnRadioCloneTab(); });
    onClick(TabExtract, [this] { m_model.OnRadioExtractTab(); });
    for (int format = 0; format < kFormatCount; ++format) {
        // format is captured by value, so each radio button keeps its own index.
        onClick(skin::FormatRadioId(format), [this, format] {
            m_model.SetOutputFormat(format);
            SetSelectedFormat(m_model.OutputFormatIndex()); // also when the model kept its format
            UpdateDiscFit();
        });
    }
    onClick(AddFile, [this] { OnButtonBrowseSource(); });
    onClick(RemoveFile, [this] { m_model.OnButtonRemoveFile(); });
    onClick(Settings, [this] { OnButtonSettings(); });
    // Settings and Advanced open the same sheet.
    onClick(Advanced, [this] { OnButtonSettings(); });
    onClick(SelectFolder, [this] { OnOutputFolder(); });
    onClick(Convert, [this] { m_model.OnButtonConvert(); });
    onClick(Clone, [this] { OnButtonClone(); });
    onClick(Extract, [this] { OnButtonExtract(); });
    onClick(Stop, [this] { m_model.OnButtonStop(); });
    onClick(Help, [this] { OnButtonHelp(); });

    // m_updatingList is set while the window itself refills or reselects the list, so those
    // changes are not sent back to the model as the user's choice.
    connect(m_controls.files, &CListBoxCH::SelectionChanged, this, [this](int index) {
        if (!m_updatingList)
            m_model.OnSelchangeFileslist(index);
    });
    m_controls.files->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_controls.files, &QListWidget::itemDoubleClicked, this, [this] { OnTitleProperties(); });
    connect(m_controls.files, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // No menu over empty space or while a job runs.
        if (!m_controls.files->itemAt(at) || !m_model.ControlsEnabled())
            return;
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("Title &Properties...")), &QAction::triggered, this, [this] { OnTitleProperties(); });
        menu.exec(m_controls.files->viewport()->mapToGlobal(at));
    });
    // WidgetShortcut: Alt+Return acts only while the list has the focus.
    auto* properties = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Return), m_controls.files);
    properties->setContext(Qt::WidgetShortcut);
    connect(properties, &QShortcut::activated, this, [this] { OnTitleProperties(); });
    connect(m_controls.quality, &CNiceSlider::PositionChanged, this,
            [this](int position) { m_model.SetQualitySliderPos(position); });

    // Keys: each presses its button, and only while that button is shown and enabled.
    const auto onKey = [this](const QKeySequence& keys, int controlId, QWidget* scope) {
        auto* shortcut = new QShortcut(keys, scope);
        // Keys on the window act anywhere in it; keys on the list act only while the list has the
        // focus.
        shortcut->setContext(scope == this ? Qt::WindowShortcut : Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, controlId] {
            CPngButton* button = SkinButton(controlId);
            // Clicking the button, rather than calling its handler, puts the key through the same
            // clicked connection as the mouse. A hidden or disabled button ignores the key.
            if (button && button->isVisible() && button->isEnabled())
                button->click();
        });
    };
    onKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), AddFile, this); // Ctrl+O opens a project
    onKey(QKeySequence(Qt::Key_F1), Help, this);
    onKey(QKeySequence::Delete, RemoveFile, m_controls.files);
    onKey(QKeySequence(Qt::Key_Backspace), RemoveFile, m_controls.files);

    connect(this, &CDialogWithBackground::CloseRequested, this, &CMainWindow::OnButtonClose);
    connect(this, &CDialogWithBackground::AboutRequested, this, &CMainWindow::OnAbout);
    // Runs after the close signals are connected, and rewires the system menu's Close to the
    // system close command.
    RouteSystemMenuClose();
    ConnectProjectCommands();
}

void CMainWindow::ConnectModel() {
    using M = CTrovikVideoConverter1Dlg;
    connect(&m_model, &M::tabChanged, this, &CMainWindow::OnTabChanged);
    connect(&m_model, &M::controlsEnabledChanged, this, &CMainWindow::OnControlsEnabled);
    connect(&m_model, &M::outputFormatChanged, this, [this](int format) {
        SetSelectedFormat(format);
        UpdateDiscFit();
    });
    // The slider follows the model directly, with no window code in between.
    connect(&m_model, &M::qualitySliderChanged, m_controls.quality, &CNiceSlider::SetPos);
    connect(&m_model, &M::outputFolderChanged, this, &CMainWindow::OnOutputFolderChanged);
    connect(&m_model, &M::fileListChanged, this, &CMainWindow::OnFileListChanged);
    connect(&m_model, &M::selectionChanged, this, &CMainWindow::OnSelectionChanged);
    connect(&m_model, &M::fileInfoChanged, this, &CMainWindow::OnFileInfoChanged);
    connect(&m_model, &M::statusChanged, m_controls.Label(skin::id::Status), &CTransparentStatic::SetText);
    connect(&m_model, &M::progressChanged, this, &CMainWindow::OnProgressChanged);
    connect(&m_model, &M::progressDetailChanged, m_controls.progress, &CTrovikProgressBar::SetDetail);
    connect(&m_model, &M::exitRequested, this, &CMainWindow::OnExitRequested);
}

// Shows the model's present state (the model may have been used before the window).
void CMainWindow::SyncFromModel() {
    WriteLog(L"CMainWindow::SyncFromModel");
    // Busy is the negation of ControlsEnabled, so a busy model gets the tab's Stop layout.
    LayoutTab(m_model.CurrentTab(), !m_model.ControlsEnabled());
    EnableSkinControls(m_model.ControlsEnabled());
    SetSelectedFormat(m_model.OutputFormatIndex());
    m_controls.quality->SetPos(m_model.QualitySliderPos());
    OnOutputFolderChanged(m_model.OutputFolder());
    OnFileListChanged();
    OnDriveListsChanged();
    OnFileInfoChanged();
    m_controls.Label(skin::id::Status)->SetText(m_model.StatusLine());
    OnProgressChanged(m_model.ProgressBar());
    m_controls.preview->SetPos(m_model.PreviewPosition());
    OnPreviewPlayingChanged(m_model.IsPreviewPlaying());
}

void CMainWindow::OnTabChanged(int tab) {
    WriteLog(L"CMainWindow::OnTabChanged - %d", tab);
    LayoutTab(tab, !m_model.ControlsEnabled());
}

// Idle (true) or busy (false): Stop takes the action button's place while busy, and the
// inputs are locked.
void CMainWindow::OnControlsEnabled(bool enabled) {
    WriteLog(L"CMainWindow::OnControlsEnabled - %d", enabled ? 1 : 0);
    LayoutTab(m_model.CurrentTab(), !enabled);
    EnableSkinControls(enabled);
    UpdateExtractTitles();
    if (enabled)
        m_controls.progress->SetDetail(QString()); // also after Stop
}

void CMainWindow::OnFileListChanged() {
    // The flag is held across the whole refill, so any selection signals from clearing and
    // re-adding rows are not forwarded to the model.
    m_updatingList = true;
    m_controls.files->ResetContent();
    for (const QString& path : m_model.Files().Paths())
        m_controls.files->AddItem(CListBoxCH::kInputFileKind, path);
    m_controls.files->SetSelection(m_model.Files().Selection());
    m_updatingList = false;
    // The disc fit depends on the listed files, so it is recomputed after every refill.
    UpdateDiscFit();
}

void CMainWindow::OnSelectionChanged(int index) {
    m_updatingList = true;
    m_controls.files->SetSelection(index);
    m_updatingList = false;
    // The preview screen is blanked when the model has no preview open for the new selection.
    if (!m_model.IsPreviewOpen())
        m_controls.previewScreen->Clear();
    UpdateDiscFit(); // VCD and SVCD take the selected file
}

void CMainWindow::OnFileInfoChanged() {
    const FileInfoTexts& info = m_model.Files().InfoTexts();
    m_controls.Label(skin::id::InfoCodec)->SetText(info.codecName);
    m_controls.Label(skin::id::InfoFrameRate)->SetText(info.frameRateText);
    m_controls.Label(skin::id::InfoDuration)->SetText(info.durationText);
    m_controls.Label(skin::id::InfoAudioBitrate)->SetText(info.audioBitRateText);
    UpdateDiscFit(); // the lengths are known now
}

void CMainWindow::UpdateDiscFit() {
    const int format = m_model.OutputFormatIndex();
    // Planned afresh from the format, the file list, the format table and the settings on every
    // call.
    const DiscFit fit =
        PlanDiscFit(DiscFitRequestFor(format, m_model.Files(), m_model.Formats(), m_model.Settings()));
    CTransparentStatic* label = m_controls.Label(skin::id::DiscFitLabel);
    // Heading colour only when it fits with no warning. A warning, or no fit, shows in the warning
    // colour.
    label->SetTextColor(fit.fits && fit.warning.isEmpty() ? skin::color::kHeading : skin::color::kWarning);
    label->SetText(fit.text);
}

void CMainWindow::OnOutputFolderChanged(const QString& folder) {
    // Both tabs' folder labels show the same folder, with the platform's separators.
    for (int id : {skin::id::ConvertFolderLabel, skin::id::ExtractFolderLabel})
        m_controls.Label(id)->SetText(QDir::toNativeSeparators(folder));
}

void CMainWindow::OnProgressChanged(int position) {
    // Zero or less empties the bar and clears the taskbar. Otherwise position is a percentage: 42
    // fills 42 of 100.
    if (position <= 0)
        m_controls.progress->Reset();
    else
        m_controls.progress->SetPos(position, 100);
}
