// The drive lists of the Clone and Extract tabs as the window model keeps them: when they are
// scanned, and the Clone and Extract commands' use of their selections.
#include "ui/MainWindowModel.h"

#include "dvdtools/ExtractPlanning.h"
#include "platform/OpticalDevices.h"
#include "shell/Log.h"

#include <optional>

dvdtools::DvdSourceLists& CTrovikVideoConverter1Dlg::DriveLists() {
    if (!m_driveLists) {
        m_driveLists = std::make_unique<dvdtools::DvdSourceLists>(platform::OpticalDevices());
        m_driveLists->SetMessageSink(&m_prompt);
        m_driveLists->SetStatusHook([this](const QString& text) { SetStatusLine(text); });
        // A scan reads the discs: the window is disabled meanwhile (the controls' state stays).
        m_driveLists->SetEnableWindowHook([this](bool enable) { emit driveScanRunning(!enable); });
        dvdtools::DvdSourceLists* lists = m_driveLists.get();
        SetExtractSourceProvider([this, lists] {
            dvdtools::ExtractSourceChoice choice =
                dvdtools::ChooseExtractSource(lists->ExtractSource(), [lists] { return lists->GetDVDDriveLabel(); });
            if (!choice.message.isEmpty() && lists->ExtractSource().entries.empty())
                choice.message += QStringLiteral("\n\n") + dvdtools::DvdSourceAddHint();
            // The title chosen for the selected entry, when that entry is what is read.
            const dvdtools::DriveEntry* selected = lists->ExtractSource().Selected();
            const int index = ExtractTitleIndex();
            if (selected && index >= 0 && choice.source == selected->drive)
                choice.title = ExtractTitles()[size_t(index)].title;
            return choice;
        });
    }
    return *m_driveLists;
}

void CTrovikVideoConverter1Dlg::RescanDrives() {
    if (m_runner.IsRunning())
        return; // a job may be using a drive; the end of the job rescans
    WriteLog(L"CTrovikVideoConverter1Dlg::RescanDrives");
    DriveLists().Rescan();
    m_drivesScanned = true;
    emit driveListsChanged();
}

void CTrovikVideoConverter1Dlg::OnFirstPaint() {
    if (!m_drivesScanned)
        RescanDrives();
}

void CTrovikVideoConverter1Dlg::ScanDrivesForTab() {
    // A tab click before the first paint's scan; nothing to do when no view shows the lists.
    if (m_driveLists && !m_drivesScanned)
        RescanDrives();
}

void CTrovikVideoConverter1Dlg::RescanAfterJob() {
    if (m_skipRescanPending) {
        m_skipRescanPending = false; // the clone's wait for a disc was cancelled
        return;
    }
    if (!m_driveLists)
        return;
    // The sources the user had selected stay selected when the rescan still lists them.
    const auto selectedDrive = [](const dvdtools::DriveList& list) {
        const dvdtools::DriveEntry* entry = list.Selected();
        return entry ? std::optional<QString>(entry->drive) : std::nullopt;
    };
    const auto rowOf = [](const dvdtools::DriveList& list, const std::optional<QString>& drive) {
        for (int row = 0; drive && row < int(list.entries.size()); ++row)
            if (list.entries[size_t(row)].drive == *drive)
                return row;
        return -1;
    };
    if (m_runner.IsRunning())
        return; // a job may be using a drive; the end of the job rescans
    const auto cloneSource = selectedDrive(m_driveLists->CloneSource());
    const auto extractSource = selectedDrive(m_driveLists->ExtractSource());
    WriteLog(L"CTrovikVideoConverter1Dlg::RescanDrives");
    m_driveLists->Rescan();
    m_drivesScanned = true;
    if (const int row = rowOf(m_driveLists->CloneSource(), cloneSource); row >= 0)
        m_driveLists->SelectCloneSource(row);
    if (const int row = rowOf(m_driveLists->ExtractSource(), extractSource); row >= 0)
        m_driveLists->SelectExtractSource(row);
    emit driveListsChanged();
}

bool CTrovikVideoConverter1Dlg::AddDvdSource(const QString& path, QString& error) {
    WriteLog(L"CTrovikVideoConverter1Dlg::AddDvdSource - %s", path.toStdWString().c_str());
    const bool added = DriveLists().AddSource(path, error);
    if (added)
        emit driveListsChanged();
    return added;
}

void CTrovikVideoConverter1Dlg::OnButtonClone() {
    dvdtools::DvdSourceLists& lists = DriveLists();
    OnButtonClone(lists.CloneSource().Selected(), lists.CloneTarget().Selected());
}

std::vector<dvdtools::TitleChoice> CTrovikVideoConverter1Dlg::ExtractTitles() const {
    const dvdtools::DriveEntry* entry = m_driveLists ? m_driveLists->ExtractSource().Selected() : nullptr;
    return entry && entry->dvdVideo ? entry->titles : std::vector<dvdtools::TitleChoice>();
}

QStringList CTrovikVideoConverter1Dlg::ExtractTitleTexts() const {
    QStringList texts;
    for (const dvdtools::TitleChoice& title : ExtractTitles())
        texts << dvdtools::TitleChoiceText(title);
    return texts;
}

int CTrovikVideoConverter1Dlg::ExtractTitleIndex() const {
    const std::vector<dvdtools::TitleChoice> titles = ExtractTitles();
    if (titles.empty())
        return -1;
    const dvdtools::DriveEntry* entry = m_driveLists->ExtractSource().Selected();
    // The title chosen for this source, else its main movie (the longest title).
    const int wanted =
        entry->drive == m_extractTitleSource && m_extractTitleSet > 0 ? m_extractTitleSet : entry->mainTitle;
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (titles[i].title == wanted)
            return int(i);
    return 0;
}

void CTrovikVideoConverter1Dlg::SelectExtractTitle(int index) {
    const std::vector<dvdtools::TitleChoice> titles = ExtractTitles();
    if (index < 0 || index >= int(titles.size()))
        return;
    m_extractTitleSource = m_driveLists->ExtractSource().Selected()->drive;
    m_extractTitleSet = titles[size_t(index)].title; // the disc's title number
    WriteLog(L"Extract title: title %d of %s", m_extractTitleSet, m_extractTitleSource);
}
