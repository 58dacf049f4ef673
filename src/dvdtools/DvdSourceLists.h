#pragma once
// The three drive lists of the Clone and Extract tabs: the Clone source list, the Clone target
// list and the Extract source list. A scan walks the optical drives in the system's order,
// names the disc in each (its type from the first scan of the run), recognises a DVD-Video
// disc and measures its main title set. Folders and images the user added are listed after
// the drives and stay until the program ends; the target list ends with the disc image entry.
//
// Thread contract: everything runs on the thread that owns the object (the window's thread);
// a scan reads the discs and can take seconds. The object owns its entries.
#include "dvdtools/DvdIfo.h"
#include "platform/OpticalDevices.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class MessageSink;

namespace dvdtools {

enum class EntryKind {
    Drive,      // an optical drive; `drive` is its device (/dev/sr0)
    Folder,     // a DVD-Video folder the user added; `drive` is its path
    Image,      // a DVD image file the user added; `drive` is its path
    ImageTarget // the Clone target "Disc image file (ISO)"; `drive` is empty
};

// A title a DVD-Video source offers, numbered as a player numbers the disc's titles (the
// video manager's title table), with the title set that holds it and its playing time in
// whole seconds.
struct TitleChoice {
    int title = 0;
    int titleSet = 0;
    int seconds = 0;
};

// "Title 2 – 1:50:07 (title set 1)": how a title is offered for choice.
QString TitleChoiceText(const TitleChoice& title);

struct DriveEntry {
    QString title;    // " MY_MOVIE (/dev/sr0)", " Empty Disc Drive (/dev/sr0)"
    QString duration; // "01:32:05"; "00:00:00" without a measured DVD-Video title set
    QString device;   // "Empty Disc Drive (/dev/sr0)", "DVD-R Drive (/dev/sr1)"
    QString drive;    // what Clone and Extract open: device path, folder or image path
    EntryKind kind = EntryKind::Drive;
    int discType = platform::kDiscUnknown; // the cached type code (drives only)
    bool dvdVideo = false;                 // a DVD-Video source
    bool encrypted = false;                // a title set's sectors are scrambled (CSS)
    // The main movie: the longest title (the first of equal longest ones), whose playing
    // time `duration` shows; 0 when none. mainTitleSet is the title set holding it.
    int mainTitle = 0;
    int mainTitleSet = 0;
    // Every title whose title set's information file and video files were found, in the
    // disc's order; empty without a DVD-Video disc.
    std::vector<TitleChoice> titles;
    // What is missing of the title video (disc::MissingTitleVideo); empty when it is whole.
    QString damaged;
};

struct DriveList {
    std::vector<DriveEntry> entries;
    int selected = -1; // -1 when nothing is selected
    const DriveEntry* Selected() const {
        return selected >= 0 && selected < int(entries.size()) ? &entries[size_t(selected)] : nullptr;
    }
};

// The title set under scan and the choices handed to the reader.
struct TitleSetScanState {
    QString source;   // what was opened (device, folder or image)
    int titleSet = 0; // the current information file: VTS_nn_0.IFO with nn = titleSet
    int programChain = 0;
    std::vector<disc::VideoTsFile> vobs;
    int audioStream = 0; // index into the program chain's audio streams
    int subtitle = 0;    // 0: none; else 1-based index into its subtitle streams
    QString ac3FileName = QStringLiteral("none.ac3");
    bool decoderReady = false;
};

// GetDVDDriveLabel's answer: the first optical drive holding a DVD-Video disc.
struct DvdDriveLookup {
    enum Result { NoDrive, NoDvdVideo, Found } result = NoDrive;
    QString device;
};

QString FormatDuration(int seconds); // "%02d:%02d:%02d"

// How to give the Clone and Extract tabs a source besides a disc in a drive: the sentences
// added to the messages that say there is none.
QString DvdSourceAddHint();

// The entry the source lists show for a DVD-Video folder, image or drive added as a source
// (label, main title, its playing time, the titles on offer); nullopt with `error`
// when it is no readable DVD-Video source. Reads the disc; any thread.
std::optional<DriveEntry> DescribeDvdSource(const QString& path, QString& error);

class DvdSourceLists {
public:
    // Maps a drive's device to the path the reader opens; the identity for real drives.
    // Tests map fake drives to fixture folders or images (an empty path: no disc to read).
    using SourceOfDevice = std::function<QString(const QString& device)>;

    explicit DvdSourceLists(platform::IOpticalDevices& devices, SourceOfDevice sourceOf = {});

    // Optional hooks of the owner: messages (InitIFO's error), the status line, and the
    // window's enabled state, which a disc scan switches off while it reads.
    void SetMessageSink(MessageSink* prompt) { m_prompt = prompt; }
    void SetStatusHook(std::function<void(const QString&)> hook) { m_status = std::move(hook); }
    void SetEnableWindowHook(std::function<void(bool)> hook) { m_enableWindow = std::move(hook); }

    void SetDefaultInputOutputSettingsDVDClone();

    // Rescans every optical drive and refills the three lists.
    void OpenDVD();
    void Rescan() { OpenDVD(); }
    // Lists the drive's DVD-Video entry when it holds one; false leaves the lists untouched.
    bool TryToOpenDVD(const QString& device);
    // Builds the VOB list of the current title set and prepares the reader for it.
    void InitIFO();
    DvdDriveLookup GetDVDDriveLabel();

    // Adds a DVD-Video folder or image file to the two source lists, selected; it stays
    // through rescans, which list the added sources after the drives, each selected in turn
    // as it is appended (so the last added one ends selected). Adding a listed source again
    // measures it anew. False with `error` when the path is no readable DVD-Video source.
    bool AddSource(const QString& path, QString& error);

    const DriveList& CloneSource() const { return m_cloneSource; }
    const DriveList& CloneTarget() const { return m_cloneTarget; }
    const DriveList& ExtractSource() const { return m_extractSource; }
    void SelectCloneSource(int index) { Select(m_cloneSource, index); }
    void SelectCloneTarget(int index) { Select(m_cloneTarget, index); }
    void SelectExtractSource(int index) { Select(m_extractSource, index); }

    const TitleSetScanState& ScanState() const { return m_scan; }
    const DvdReadingLibrary& Library() const { return m_library; }
    bool DiscTypesKnown() const { return m_typesKnown; }

private:
    struct Measured {
        QString label;
        QString duration = QStringLiteral("00:00:00");
        int mainTitle = 0;
        int mainTitleSet = 0;
        bool encrypted = false;
        std::vector<TitleChoice> titles;
        QString damaged;
    };
    Measured Measure(disc::DvdSource& source);
    bool InitIFO(disc::DvdSource& source);
    int CachedDiscType(const QString& device);
    QString DeviceText(const QString& device) const;
    void AppendDvdVideo(const DriveEntry& entry, bool toTarget);
    void AppendImageTarget();
    static void Select(DriveList& list, int index);

    platform::IOpticalDevices& m_devices;
    SourceOfDevice m_sourceOf;
    MessageSink* m_prompt = nullptr;
    std::function<void(const QString&)> m_status;
    std::function<void(bool)> m_enableWindow;

    DriveList m_cloneSource;
    DriveList m_cloneTarget;
    DriveList m_extractSource;
    std::map<QString, int> m_discTypes;
    bool m_typesKnown = false;
    std::vector<DriveEntry> m_added;

    TitleSetScanState m_scan;
    DvdReadingLibrary m_library;
};

} // namespace dvdtools
