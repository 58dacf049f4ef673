// The window's disc project commands: Open Project, Save Project, Save Project As, the
// question about unsaved changes, and the title that names the project.
#include "ui/view/MainWindow.h"

#include "shell/Log.h"
#include "ui/MainWindowModel.h"
#include "workflow/ProjectFile.h"

#include "ui/skin/Skin.h"

#include <QAction>
#include <QLabel>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QShortcut>
#include <QStandardPaths>

namespace {
// Two filters separated by ";;": the project suffix first, then All files.
QString ProjectFilter() {
    return QStringLiteral("Disc projects (*.%1);;All files (*)").arg(QLatin1String(kProjectFileSuffix));
}
} // namespace

void CMainWindow::ConnectProjectCommands() {
    // Each shortcut is scoped to this window and ignored while the model is busy; the command's
    // bool result is discarded.
    const auto onKey = [this](const QKeySequence& keys, bool (CMainWindow::*command)()) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, command] {
            if (!m_model.IsBusy())
                (this->*command)();
        });
    };
    onKey(QKeySequence(Qt::CTRL | Qt::Key_O), &CMainWindow::OnOpenProject);
    onKey(QKeySequence(Qt::CTRL | Qt::Key_S), &CMainWindow::OnSaveProject);
    onKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &CMainWindow::OnSaveProjectAs);
    // The three actions are inserted before the menu's original first action, in order, with a
    // separator after them. On an empty menu first is null, and insertAction then appends.
    if (QMenu* menu = SystemMenu()) {
        QAction* first = menu->actions().value(0);
        const auto add = [&](const QString& text, const QKeySequence& keys, bool (CMainWindow::*command)()) {
            auto* action = new QAction(text, menu);
            action->setShortcut(keys);
            action->setShortcutVisibleInContextMenu(true);
            connect(action, &QAction::triggered, this, [this, command] { (this->*command)(); });
            // The menu actions follow controlsEnabledChanged, while the key shortcuts above check
            // IsBusy when pressed.
            connect(&m_model, &CTrovikVideoConverter1Dlg::controlsEnabledChanged, action, &QAction::setEnabled);
            menu->insertAction(first, action);
        };
        add(QStringLiteral("Open Project..."), QKeySequence(Qt::CTRL | Qt::Key_O), &CMainWindow::OnOpenProject);
        add(QStringLiteral("Save Project"), QKeySequence(Qt::CTRL | Qt::Key_S), &CMainWindow::OnSaveProject);
        add(QStringLiteral("Save Project As..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
            &CMainWindow::OnSaveProjectAs);
        if (first)
            menu->insertSeparator(first);
    }
    // The window draws its own title band: the project's name stands after the program's.
    m_projectName = new QLabel(this);
    m_projectName->setObjectName(QStringLiteral("projectName"));
    // A fixed spot in the drawn title band, after the program's name; being transparent to mouse
    // events, the label lets clicks and drags reach the window beneath.
    m_projectName->setGeometry(350, 12, 280, 26);
    m_projectName->setFont(skin::SkinFont(15, QFont::DemiBold));
    QPalette palette = m_projectName->palette();
    palette.setColor(QPalette::WindowText, skin::color::kBandMutedText);
    m_projectName->setPalette(palette);
    m_projectName->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_model, &CTrovikVideoConverter1Dlg::projectStateChanged, this, &CMainWindow::OnProjectStateChanged);
    // Called once now so the title and label are right before any projectStateChanged arrives.
    OnProjectStateChanged();
}

// The label is empty for an untitled project unless it is modified and has files. Untitled,
// modified, with 2 files gives "—  Untitled*"; a saved, unmodified project gives "—  " plus its
// display name.
void CMainWindow::OnProjectStateChanged() {
    setWindowTitle(m_model.WindowTitle());
    const QString path = m_model.ProjectPath();
    const bool untitled = path.isEmpty();
    m_projectName->setText(untitled && !(m_model.IsProjectModified() && m_model.Files().Count() > 0)
                               ? QString()
                               : QStringLiteral("\u2014  ") + (untitled ? QStringLiteral("Untitled") : ProjectDisplayName(path)) +
                                     (m_model.IsProjectModified() ? QStringLiteral("*") : QString()));
    m_projectName->setAccessibleName(QStringLiteral("Project"));
}

// The model decides whether to ask; the callback lets it get a save path from the user, and false
// means the current project is kept.
bool CMainWindow::MayDiscardProject() {
    return m_model.MayDiscardProject([this] { return ChooseProjectToSave(); });
}

// Returns false when the user keeps the current project, cancels the file dialog or the file fails
// to open.
bool CMainWindow::OnOpenProject() {
    WriteLog(L"CMainWindow::OnOpenProject");
    if (!MayDiscardProject())
        return false;
    const QString path = ChooseProjectToOpen();
    return !path.isEmpty() && m_model.OpenProjectFile(path);
}

// A project with no path yet is saved through Save As, which asks for one.
bool CMainWindow::OnSaveProject() {
    WriteLog(L"CMainWindow::OnSaveProject");
    if (m_model.ProjectPath().isEmpty())
        return OnSaveProjectAs();
    return m_model.SaveProjectFile(m_model.ProjectPath());
}

bool CMainWindow::OnSaveProjectAs() {
    WriteLog(L"CMainWindow::OnSaveProjectAs");
    const QString path = ChooseProjectToSave();
    return !path.isEmpty() && m_model.SaveProjectFile(path);
}

// Starts in the current project's folder, otherwise in the output folder.
QString CMainWindow::ChooseProjectToOpen() {
    const QString folder = m_model.ProjectPath().isEmpty() ? m_model.OutputFolder()
                                                           : QFileInfo(m_model.ProjectPath()).absolutePath();
    return QFileDialog::getOpenFileName(this, QStringLiteral("Open Project"), folder, ProjectFilter());
}

// Suggests Untitled in the output folder for a new project. A name typed without a suffix gets the
// project suffix; "movie" becomes "movie." plus the suffix, while "movie.bak" is kept as typed.
QString CMainWindow::ChooseProjectToSave() {
    const QString suggested = m_model.ProjectPath().isEmpty()
                                  ? m_model.OutputFolder() + QStringLiteral("/Untitled.") + QLatin1String(kProjectFileSuffix)
                                  : m_model.ProjectPath();
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Project As"), suggested, ProjectFilter());
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + QLatin1String(kProjectFileSuffix);
    return path;
}
