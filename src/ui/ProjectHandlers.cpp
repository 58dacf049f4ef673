// The disc project of the window: the list and its choices as a project, saved and opened.
#include "ui/MainWindowModel.h"

#include "formats/OutputFormats.h"
#include "formats/QualitySlider.h"
#include "shell/Log.h"
#include "workflow/ProjectFile.h"

#include <QFileInfo>

// Starts from the stored disc choices, then overwrites the format, selection, quality and folder
// with the window's current values, so a saved project holds what the window shows.
DiscProject CTrovikVideoConverter1Dlg::Project() const {
    DiscProject project;
    project.disc = m_projectDisc;
    project.disc.format = m_settings.outputFormat;
    project.disc.selected = m_files.Selection();
    // The slider and the folder of the window are the project's.
    project.disc.quality = m_settings.QualityStep();
    project.disc.outputFolder = m_settings.outputFolder;
    // The disc's size and encoding are the DVD settings page's.
    if (const OutputFormat* dvd = m_formats.Get(kFormatDVD)) {
        // The DVD page keeps size and encoding as numbers: 1 means Dvd9 and Best, and any other
        // value means Dvd5 and Standard. SetProject writes back 1 or 0.
        project.disc.size = dvd->GetDiscSize() == 1 ? DiscSize::Dvd9 : DiscSize::Dvd5;
        project.disc.encoding = dvd->GetEncodingMode() == 1 ? EncodingMode::Best : EncodingMode::Standard;
    }
    project.menu = m_projectMenu;
    // Stored choices are kept only where position and source still agree. With choices for a, b, c
    // and the list now a, c, entry 1 (c) does not match b's choices and gets defaults, so c's
    // choices are lost. Source and duration always come from the list, in seconds times 1000 (90 s
    // gives 90000 ms).
    for (int i = 0; i < m_files.Count(); ++i) {
        const QString& path = m_files.Paths()[i];
        // The choices given to this title, unless the list changed under them.
        ProjectTitle title = i < m_titleChoices.size() && m_titleChoices[i].source == path ? m_titleChoices[i]
                                                                                            : ProjectTitle();
        title.source = path;
        title.durationMs = qint64(m_files.Records()[i].duration) * 1000;
        project.titles << title;
    }
    return project;
}

// m_titleChoices is rebuilt from Project first, so it has exactly one entry per list entry, in
// order, before `index` is replaced. An index outside the list changes nothing. The source is
// forced to the list's path so that the next Project matches it.
void CTrovikVideoConverter1Dlg::SetTitleChoices(int index, const ProjectTitle& title) {
    if (index < 0 || index >= m_files.Count())
        return;
    const DiscProject project = Project();
    m_titleChoices = project.titles; // one per entry of the list, in its order
    m_titleChoices[index] = title;
    m_titleChoices[index].source = m_files.Paths()[index];
    m_projectModified = true;
    emit projectStateChanged();
}

void CTrovikVideoConverter1Dlg::SetProject(const DiscProject& project) {
    WriteLog(L"CTrovikVideoConverter1Dlg::SetProject - %d titles", int(project.titles.size()));
    ClosePreview();
    m_files.Clear();
    m_titleChoices.clear();
    // A refused file adds no choices and counts in m_refused, so m_titleChoices stays aligned by
    // position with the files the list accepted.
    for (const ProjectTitle& title : project.titles) {
        if (m_files.AddFile(title.source))
            m_titleChoices << title;
        else
            ++m_refused;
    }
    m_projectDisc = project.disc;
    if (OutputFormat* dvd = m_formats.Get(kFormatDVD)) {
        dvd->SetDiscSize(project.disc.size == DiscSize::Dvd9 ? 1 : 0);
        dvd->SetEncodingMode(project.disc.encoding == EncodingMode::Best ? 1 : 0);
    }
    m_projectMenu = project.menu;
    // The format is applied before the quality and the folder, so whatever it changes, the
    // project's slider and folder are written after it. A missing quality or an empty folder
    // leaves the window's own.
    if (project.disc.format != m_settings.outputFormat)
        SetOutputFormat(project.disc.format);
    if (project.disc.quality)
        SetQualitySliderPos(SliderPosFromQualityStep(*project.disc.quality));
    if (!project.disc.outputFolder.isEmpty())
        OnOutputFolder(project.disc.outputFolder);
    if (project.disc.selected >= 0 && project.disc.selected < m_files.Count())
        m_files.OnSelchangeFileslist(project.disc.selected);
    emit fileListChanged();
    emit selectionChanged(m_files.Selection());
    emit fileInfoChanged();
    // Cleared last, after every setter above, so a project just put in place counts as unchanged.
    m_projectModified = false;
    emit projectStateChanged();
}

DvdMenuChoices CTrovikVideoConverter1Dlg::MenuChoices() const {
    return MenuChoicesFromProject(Project());
}

// afterTitleNext false gives Menu. Labels are trimmed and matched by position: labels past the
// list's end are ignored, and titles without one keep their old label.
void CTrovikVideoConverter1Dlg::SetMenuChoices(const DvdMenuChoices& choices) {
    WriteLog(L"CTrovikVideoConverter1Dlg::SetMenuChoices");
    m_projectMenu.heading = choices.look.heading;
    m_projectMenu.background = choices.look.background;
    m_projectMenu.theme = choices.look.theme;
    m_projectMenu.playAll = choices.look.playAll;
    m_projectMenu.music = choices.music;
    m_projectMenu.afterTitle = choices.afterTitleNext ? AfterTitle::NextTitle : AfterTitle::Menu;
    // Each title's own label, kept with the title's other choices.
    const DiscProject project = Project();
    m_titleChoices = project.titles;
    for (int i = 0; i < m_titleChoices.size() && i < choices.labels.size(); ++i)
        m_titleChoices[i].label = choices.labels[i].trimmed();
    m_projectModified = true;
    emit projectStateChanged();
}

bool CTrovikVideoConverter1Dlg::OpenProjectFile(const QString& path) {
    WriteLog(L"CTrovikVideoConverter1Dlg::OpenProjectFile %s", path);
    const ProjectOpenResult opened = OpenProject(path);
    if (!opened.project) {
        m_prompt.ShowMessage(opened.error, MessageCaption::Error(), MessageIcon::Error);
        return false;
    }
    SetProject(*opened.project);
    // Stored as an absolute path after SetProject, which clears the modified flag. A failed open
    // leaves the window as it was.
    m_projectPath = QFileInfo(path).absoluteFilePath();
    if (!opened.problems.isEmpty()) {
        m_prompt.ShowMessage(QStringLiteral("These titles of the project cannot be used and were left out:\n\n") +
                                 opened.ProblemText() +
                                 QStringLiteral("\nThe project file keeps them until it is saved again."),
                             MessageCaption::Warning(), MessageIcon::Warning);
        m_projectModified = true; // saving now would drop them: the user is asked first
    }
    emit projectStateChanged();
    return true;
}

bool CTrovikVideoConverter1Dlg::SaveProjectFile(const QString& path) {
    WriteLog(L"CTrovikVideoConverter1Dlg::SaveProjectFile %s", path);
    QString error;
    // On failure the path and the modified flag stay as they were, so the project still counts as
    // unsaved.
    if (!SaveProject(Project(), path, &error)) {
        m_prompt.ShowMessage(error, MessageCaption::Error(), MessageIcon::Error);
        return false;
    }
    m_projectPath = QFileInfo(path).absoluteFilePath();
    m_projectModified = false;
    emit projectStateChanged();
    return true;
}

QString CTrovikVideoConverter1Dlg::WindowTitle() const {
    const QString program = QStringLiteral("TrovikSoft Video Converter Pro"); // the window's caption
    // An untitled project shows no name while its list is empty, even when modified.
    if (m_projectPath.isEmpty())
        return m_projectModified && m_files.Count() > 0 ? QStringLiteral("Untitled* - ") + program : program;
    return ProjectDisplayName(m_projectPath) + (m_projectModified ? QStringLiteral("*") : QString()) +
           QStringLiteral(" - ") + program;
}

bool CTrovikVideoConverter1Dlg::MayDiscardProject(const std::function<QString()>& saveAs) {
    // There is nothing to lose when the project is unmodified, or untitled with an empty list.
    if (!m_projectModified || (m_projectPath.isEmpty() && m_files.Count() == 0))
        return true;
    const QString name = m_projectPath.isEmpty() ? QStringLiteral("the new project") : ProjectDisplayName(m_projectPath);
    const PromptAnswer answer =
        m_prompt.AskWithExtra(QStringLiteral("Save the changes to %1?").arg(name), MessageCaption::Application(),
                              MessageIcon::Question, PromptButtons::YesNo, QStringLiteral("Cancel"), PromptAnswer::Yes);
    // No discards the changes. Any answer other than Yes, such as the extra Cancel button, stops
    // the caller.
    if (answer == PromptAnswer::No)
        return true;
    if (answer != PromptAnswer::Yes)
        return false;
    QString path = m_projectPath;
    if (path.isEmpty() && saveAs)
        path = saveAs();
    // A cancelled Save As or a failed save also returns false, so the caller does not go on.
    if (path.isEmpty())
        return false;
    return SaveProjectFile(path);
}

void CTrovikVideoConverter1Dlg::MarkProjectModified() {
    // Also when it was modified already: the title of an untitled project follows its list.
    m_projectModified = true;
    emit projectStateChanged();
}
