/*
 * Fills and maintains the three drive lists. OpenDVD clears them and walks the drives, caching
 * disc types on the first scan. A readable DVD-Video disc is listed by TryToOpenDVD with its
 * measured titles; any other drive is listed by disc type. OpenDVD then re-appends the user's
 * added sources and ends with the disc-image target. Measure parses each title set through the
 * shared DvdReadingLibrary and TitleSetScanState. AddSource measures a folder or image and keeps
 * it in m_added for later scans.
 */
#include "dvdtools/DvdSourceLists.h"

#include "platform/OpticalDevices.h"
#include "media/MessageSink.h"
#include "shell/Log.h"

#include <QFileInfo>

#include <algorithm>

namespace dvdtools {

QString FormatDuration(int seconds) {
    // Negative input is clamped to zero and hours are not wrapped, so 90061 s gives "25:01:01".
    if (seconds < 0)
        seconds = 0;
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

QString TitleChoiceText(const TitleChoice& title) {
    // Unlike FormatDuration, hours are not zero-padded here: 6607 s gives 1:50:07.
    const int s = std::max(title.seconds, 0);
    return QString::asprintf("Title %d \u2013 %d:%02d:%02d (title set %d)", title.title, s / 3600, (s / 60) % 60,
                             s % 60, title.titleSet);
}

std::optional<DriveEntry> DescribeDvdSource(const QString& path, QString& error) {
    // AddSource scans no drives, so the lists hold just the added source, which AppendDvdVideo
    // left selected; that is why Selected is non-null after a true return.
    platform::FakeOpticalDevices noDrives;
    DvdSourceLists lists(noDrives);
    if (!lists.AddSource(path, error))
        return std::nullopt;
    return *lists.CloneSource().Selected();
}

DvdSourceLists::DvdSourceLists(platform::IOpticalDevices& devices, SourceOfDevice sourceOf)
    : m_devices(devices), m_sourceOf(std::move(sourceOf)) {
    if (!m_sourceOf)
        m_sourceOf = [](const QString& device) { return device; };
    SetDefaultInputOutputSettingsDVDClone();
}

void DvdSourceLists::SetDefaultInputOutputSettingsDVDClone() {
    // Resets the scan to its defaults and drops the parsed chains, so InitIFO() returns at once
    // until a scan sets a source and title set again.
    m_library.FreeIfo();
    m_scan = TitleSetScanState();
}

int DvdSourceLists::CachedDiscType(const QString& device) {
    // A cached code is returned without asking the drive, so a disc changed after the first scan
    // keeps its old type in the lists.
    const auto it = m_discTypes.find(device);
    if (it != m_discTypes.end())
        return it->second;
    // A drive that appeared after the first scan is asked once, like the drives of that scan.
    const int code = m_devices.InsertedDiscType(device);
    m_discTypes[device] = code;
    return code;
}

QString DvdSourceLists::DeviceText(const QString& device) const {
    const auto it = m_discTypes.find(device);
    // A device that was never cached shows as unknown, and an empty drive drops the "Drive"
    // suffix: "Empty Disc Drive (/dev/sr0)" against "DVD-R Drive (/dev/sr1)".
    const int code = it == m_discTypes.end() ? platform::kDiscUnknown : it->second;
    if (code == platform::kDiscNone)
        return QStringLiteral("%1 (%2)").arg(platform::DiscTypeName(code), device);
    return QStringLiteral("%1 Drive (%2)").arg(platform::DiscTypeName(code), device);
}

void DvdSourceLists::Select(DriveList& list, int index) {
    list.selected = index >= 0 && index < int(list.entries.size()) ? index : -1;
}

void DvdSourceLists::OpenDVD() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OpenDVD");
    // All three lists are rebuilt from nothing; added sources come back only through m_added.
    m_cloneSource = DriveList();
    m_cloneTarget = DriveList();
    m_extractSource = DriveList();
    for (const platform::OpticalDriveId& id : m_devices.Drives()) {
        const QString& device = id.device;
        if (!m_typesKnown)
            m_discTypes[device] = m_devices.InsertedDiscType(device);
        const int code = CachedDiscType(device);
        // A drive whose disc opened as DVD-Video was already appended by TryToOpenDVD, so the
        // plain drive entry is skipped.
        if (TryToOpenDVD(device))
            continue;
        DriveEntry entry;
        entry.title = QStringLiteral(" %1 (%2)").arg(platform::DiscTypeName(code), device);
        entry.duration = QStringLiteral("00:00:00");
        entry.device = DeviceText(device);
        entry.drive = device;
        entry.kind = EntryKind::Drive;
        entry.discType = code;
        // In the source lists a plain drive is selected only when it is the first entry, while a
        // DVD-Video entry from TryToOpenDVD always takes the selection.
        for (DriveList* list : {&m_cloneSource, &m_extractSource}) {
            list->entries.push_back(entry);
            if (list->entries.size() == 1)
                list->selected = 0;
        }
        m_cloneTarget.entries.push_back(entry);
        // In the target list any drive not reported as kDiscNone takes the selection: with sr0
        // empty and sr1 holding a DVD-R, sr0 is selected first and then sr1.
        if (m_cloneTarget.entries.size() == 1)
            m_cloneTarget.selected = 0;
        else if (code != platform::kDiscNone)
            m_cloneTarget.selected = int(m_cloneTarget.entries.size()) - 1;
    }
    m_typesKnown = true;
    // Added sources follow the drives, and each one takes the source-list selection in turn, so
    // the last added ends selected; they never enter the target list.
    for (const DriveEntry& added : m_added)
        AppendDvdVideo(added, false);
    AppendImageTarget();
}

void DvdSourceLists::AppendDvdVideo(const DriveEntry& entry, bool toTarget) {
    for (DriveList* list : {&m_cloneSource, &m_extractSource}) {
        list->entries.push_back(entry);
        list->selected = int(list->entries.size()) - 1;
    }
    // On the target list the entry is selected only if it is the first one, so a DVD-Video disc
    // does not displace a drive chosen earlier.
    if (toTarget) {
        m_cloneTarget.entries.push_back(entry);
        if (m_cloneTarget.entries.size() == 1)
            m_cloneTarget.selected = 0;
    }
}

void DvdSourceLists::AppendImageTarget() {
    DriveEntry image;
    image.title = QStringLiteral(" Disc image file (ISO)");
    image.duration = QStringLiteral("00:00:00");
    image.device = QStringLiteral("Disc image file (ISO)");
    image.kind = EntryKind::ImageTarget;
    m_cloneTarget.entries.push_back(image);
    // The image entry is selected only when nothing else took the target selection, for example
    // when there are no optical drives.
    if (m_cloneTarget.selected < 0)
        m_cloneTarget.selected = int(m_cloneTarget.entries.size()) - 1;
}

DvdSourceLists::Measured DvdSourceLists::Measure(disc::DvdSource& source) {
    Measured m;
    std::vector<int> accepted; // title sets whose information file and video files were found
    // A title set is accepted only when its information file parses and InitIFO finds its VOB
    // files and accepts the longest chain with the scan's stream choices.
    for (const int titleSet : source.TitleSets()) {
        m_scan.source = source.Path();
        m_scan.titleSet = titleSet;
        // The scan state is shared with InitIFO(), so after Measure it points at the last title
        // set tried, not at the main title's set.
        if (m_scan.decoderReady)
            m_library.FreeIfo();
        m_scan.decoderReady = false;
        if (!m_library.ParseIfo(source, titleSet))
            continue;
        WriteLog(L"Select longest PGC");
        m_scan.programChain = LongestProgramChain(m_library.ProgramChains());
        if (!InitIFO(source))
            continue;
        accepted.push_back(titleSet);
    }
    // The titles as a player numbers them; the main movie is the longest one.
    const std::vector<disc::DiscTitle> titles = disc::ReadDiscTitles(source).value_or(std::vector<disc::DiscTitle>());
    // Only titles in accepted title sets are offered, so a title whose set lacks video files can
    // never become the main title.
    std::vector<disc::DiscTitle> offered;
    for (const disc::DiscTitle& t : titles)
        if (std::find(accepted.begin(), accepted.end(), t.titleSet) != accepted.end())
            offered.push_back(t);
    for (const disc::DiscTitle& t : offered)
        m.titles.push_back({t.number, t.titleSet, int(t.seconds)});
    // A negative result keeps the defaults: mainTitle 0 and duration "00:00:00".
    if (const int main = disc::LongestDiscTitle(offered); main >= 0) {
        const disc::DiscTitle& t = offered[size_t(main)];
        m.mainTitle = t.number;
        m.mainTitleSet = t.titleSet;
        m.duration = FormatDuration(int(t.seconds));
        WriteLog(L"Main movie: title %d (title set %d), %d s", t.number, t.titleSet, int(t.seconds));
    }
    // One scrambled accepted title set marks the whole source as encrypted, and the loop stops
    // there.
    for (const int titleSet : accepted) {
        if (source.TitleSetScrambled(titleSet)) {
            m.encrypted = true;
            WriteLog(L"The disc in %s is encrypted (CSS); it cannot be copied or extracted", source.Path());
            break;
        }
    }
    m.damaged = disc::MissingTitleVideo(source);
    if (!m.damaged.isEmpty())
        WriteLog(L"%s: %s", source.Path(), m.damaged);
    m.label = source.Label();
    return m;
}

bool DvdSourceLists::TryToOpenDVD(const QString& device) {
    WriteLog(L"EncodeDlg::TryToOpenDVD");
    // An empty mapped path means there is no disc to read, and the caller then lists the drive by
    // its type.
    const QString path = m_sourceOf(device);
    if (path.isEmpty())
        return false;
    QString error;
    const auto source = disc::DvdSource::Open(path, error);
    if (!source) {
        WriteLog(L"TryToOpenDVD(%s): %s", device, error);
        return false;
    }
    if (m_enableWindow)
        m_enableWindow(false);
    const Measured m = Measure(*source);
    DriveEntry entry;
    entry.title = QStringLiteral(" %1 (%2)").arg(m.label, device);
    entry.duration = m.duration;
    entry.device = DeviceText(device);
    entry.drive = device;
    entry.kind = EntryKind::Drive;
    const auto cached = m_discTypes.find(device);
    entry.discType = cached == m_discTypes.end() ? platform::kDiscUnknown : cached->second;
    entry.dvdVideo = true;
    entry.encrypted = m.encrypted;
    entry.mainTitle = m.mainTitle;
    entry.mainTitleSet = m.mainTitleSet;
    entry.titles = m.titles;
    entry.damaged = m.damaged;
    // DVD-Video discs also go to the target list, unlike added folders and images.
    AppendDvdVideo(entry, true);
    if (m_enableWindow)
        m_enableWindow(true);
    return true;
}

bool DvdSourceLists::InitIFO(disc::DvdSource& source) {
    WriteLog(L"CTrovikVideoConverter1Dlg::InitIFO");
    // The caller must already have set m_scan.titleSet and programChain: Measure sets them, and
    // InitIFO() reuses what the last scan left.
    m_scan.vobs = source.TitleVobs(m_scan.titleSet);
    if (m_scan.vobs.empty()) {
        if (m_prompt)
            m_prompt->ShowMessage(QStringLiteral("No corresponding vob file found"), MessageCaption::Error(),
                                  MessageIcon::Error);
        m_scan.decoderReady = false;
        return false;
    }
    DecoderInput input;
    input.vobs = m_scan.vobs;
    input.programChain = m_scan.programChain;
    input.ac3FileName = m_scan.ac3FileName;
    const auto& chains = m_library.ProgramChains();
    // Stream choices out of range are left unset; subtitle 0 means none, and subtitle 2 picks the
    // stream at index 1.
    if (m_scan.programChain >= 0 && m_scan.programChain < int(chains.size())) {
        const disc::ProgramChainInfo& pgc = chains[size_t(m_scan.programChain)];
        if (m_scan.audioStream >= 0 && m_scan.audioStream < int(pgc.audio.size()))
            input.audio = pgc.audio[size_t(m_scan.audioStream)];
        if (m_scan.subtitle > 0 && m_scan.subtitle <= int(pgc.subtitles.size()))
            input.subtitle = pgc.subtitles[size_t(m_scan.subtitle - 1)];
    }
    WriteLog(L"Init MPEG2 Decoder input_setting.ac3_filename = %s ", m_scan.ac3FileName);
    m_scan.decoderReady = m_library.InitDecoder(input);
    if (m_status)
        m_status(m_scan.decoderReady ? QStringLiteral("Ready") : QString());
    return m_scan.decoderReady;
}

void DvdSourceLists::InitIFO() {
    if (m_scan.source.isEmpty() || m_scan.titleSet <= 0)
        return;
    QString error;
    const auto source = disc::DvdSource::Open(m_scan.source, error);
    // The source is reopened and the title set parsed again, because the source Measure read is
    // not kept.
    if (!source || !m_library.ParseIfo(*source, m_scan.titleSet)) {
        m_scan.decoderReady = false;
        return;
    }
    InitIFO(*source);
}

DvdDriveLookup DvdSourceLists::GetDVDDriveLabel() {
    WriteLog(L"CTrovikVideoConverter1Dlg::GetDVDDriveLabel");
    const auto drives = m_devices.Drives();
    if (drives.empty()) {
        WriteLog(L"Can't find any drives on computer!");
        return {};
    }
    for (const platform::OpticalDriveId& id : drives) {
        const QString path = m_sourceOf(id.device);
        QString error;
        // The first drive whose mapped path opens as a DVD source is returned; later drives are
        // not tried.
        if (!path.isEmpty() && disc::DvdSource::Open(path, error))
            return {DvdDriveLookup::Found, id.device};
    }
    return {DvdDriveLookup::NoDvdVideo, {}};
}

bool DvdSourceLists::AddSource(const QString& path, QString& error) {
    WriteLog(L"DvdSourceLists::AddSource(%s)", path);
    const auto source = disc::DvdSource::Open(QFileInfo(path).absoluteFilePath(), error);
    if (!source)
        return false;
    // A folder is listed as the folder holding VIDEO_TS, however it was named.
    const QString absolute = source->IsFolder() ? source->ReaderPath() : QFileInfo(path).absoluteFilePath();
    if (m_enableWindow)
        m_enableWindow(false);
    const Measured m = Measure(*source);
    if (m_enableWindow)
        m_enableWindow(true);
    DriveEntry entry;
    const bool folder = source->IsFolder();
    entry.title = QStringLiteral(" %1 (%2)").arg(m.label, absolute);
    entry.duration = m.duration;
    entry.device = QStringLiteral("%1 (%2)").arg(folder ? QStringLiteral("DVD-Video Folder")
                                                        : QStringLiteral("DVD Image File"),
                                                 absolute);
    entry.drive = absolute;
    entry.kind = folder ? EntryKind::Folder : EntryKind::Image;
    entry.dvdVideo = true;
    entry.encrypted = m.encrypted;
    entry.mainTitle = m.mainTitle;
    entry.mainTitleSet = m.mainTitleSet;
    entry.titles = m.titles;
    entry.damaged = m.damaged;

    // Adding the same source again refreshes its entry instead of listing it twice.
    for (auto it = m_added.begin(); it != m_added.end(); ++it) {
        if (it->drive == absolute) {
            m_added.erase(it);
            for (DriveList* list : {&m_cloneSource, &m_extractSource}) {
                for (std::size_t i = 0; i < list->entries.size(); ++i) {
                    // Only non-drive entries are matched, so a drive whose device equals the added
                    // path is never removed.
                    if (list->entries[i].kind != EntryKind::Drive && list->entries[i].drive == absolute) {
                        list->entries.erase(list->entries.begin() + std::ptrdiff_t(i));
                        break;
                    }
                }
            }
            break;
        }
    }
    // The refreshed entry moves to the end of m_added, so later scans list it last.
    m_added.push_back(entry);
    AppendDvdVideo(entry, false);
    return true;
}

QString DvdSourceAddHint() {
    return QStringLiteral("To use a DVD-Video folder (VIDEO_TS) or an .iso image instead, drop it on the "
                          "source list, or right-click the list and choose \"Add DVD folder...\" or \"Add DVD "
                          "image (ISO)...\".");
}

} // namespace dvdtools
