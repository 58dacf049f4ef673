#pragma once
// One output format (AVI, MPEG, WMV, RM, DVD, VCD or SVCD): the user's choices as indices
// into the format's tables, turned into the encoder's parameters on request.
//
// The object is also the model of its settings page: the page reads the fields it shows
// (PageFields), their labels and row texts, and writes the chosen indices back with SetIndex.
#include "engine/EncodingParameters.h"
#include "formats/FormatTables.h"

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

class CRegistry;

// The fields a user chooses, in the order the store keeps them.
enum class FormatField {
    VideoBitRate,
    FrameSize,
    FrameRate,
    VideoCodec,
    Aspect,
    Device,
    AudioCodec,
    AudioBitRate,
    Channels
};

struct FormatSelection {
    int videoCodec = 0; // for the disc formats: the TV standard
    int videoBitRate = 0;
    int frameRate = 0;
    int frameSize = 0; // 0: the input's own size
    int aspect = 0;    // 0 automatic, 1 "4:3", 2 "16:9"
    int audioCodec = 0;
    int audioBitRate = 0;
    int channels = 0; // 0 mono, 1 stereo
    int device = 0;   // the burner chosen for a disc format

    int& operator[](FormatField field);
    int operator[](FormatField field) const;
    bool operator==(const FormatSelection&) const = default;
};

class OutputFormat : public EncodingParametersSource {
public:
    OutputFormat(int kind, int pageResource);
    ~OutputFormat() override;

    int Kind() const { return m_kind; }
    int PageResource() const { return m_pageResource; }

    // The tables that apply to the current kind and codec choices. The codec indices pick a
    // table after they are brought inside their own table, as GetEncodingParameters does.
    std::span<const VideoCodecRow> GetVideoCodecTable() const;
    std::span<const int> GetVideoBitRateTable() const;
    std::span<const FrameRateRow> GetVideoFrameRateTable() const;
    std::span<const FrameSizeRow> GetVideoFrameSizeTable() const;
    std::span<const AudioCodecRow> GetAudioCodecTable() const;
    std::span<const int> GetAudioBitRateTable() const;

    const wchar_t* GetFormatMuxer() const;      // container: "avi", "mpeg"/"vob", "asf", "rm", "dvd", ...
    const wchar_t* GetType() const;             // "dvd", "vcd", "svcd"; nullptr for the other kinds
    const wchar_t* GetOutputFormat() const;     // "AVI", "MPEG", ...
    int GetVideoQuality() const;                // quality scale of the quality step
    const wchar_t* GetVideoAspectRatio() const; // nullptr, "4:3" or "16:9"
    int GetVideoCodecSel() const { return m_sel.videoCodec; }
    int GetDevice() const { return m_sel.device; }

    // DVD: a chapter point every this many minutes of a title (0: none), unless the source
    // has chapter marks of its own. Stored as "DVD Chapter Minutes".
    static constexpr int kDefaultChapterMinutes = 5;
    static constexpr int kMaxChapterMinutes = 600;
    int GetChapterMinutes() const { return m_chapterMinutes; }
    void SetChapterMinutes(int minutes) { m_chapterMinutes = minutes; }

    // DVD: the disc's size (0 DVD-5, 1 DVD-9; "DVD Disc Size") and the encoding (0 standard,
    // 1 best: always two passes; "DVD Encoding").
    int GetDiscSize() const { return m_discSize; }
    void SetDiscSize(int size) { m_discSize = size == 1 ? 1 : 0; }
    int GetEncodingMode() const { return m_encodingMode; }
    void SetEncodingMode(int mode) { m_encodingMode = mode == 1 ? 1 : 0; }

    int GetQualityStep() const { return m_qualityStep; }
    void SetQualityStep(int step) { m_qualityStep = step; }

    void ResetToDefaults();
    EncodingParameters GetEncodingParameters() override;
    // The video bit rate (bit/s) GetEncodingParameters gives, without its log lines.
    int VideoBitRate() const;
    // The audio bit rate (bit/s) GetEncodingParameters gives, without its log lines.
    int AudioBitRate() const;

    // Loads or saves the nine stored indices, as the registry's direction says.
    void UpdateRegistryData(CRegistry& registry);

    // --- settings page model ---
    const FormatSelection& Selection() const { return m_sel; }
    void SetSelection(const FormatSelection& selection) { m_sel = selection; }
    int GetIndex(FormatField field) const { return m_sel[field]; }
    void SetIndex(FormatField field, int index) { m_sel[field] = index; }
    // The lists of this kind's page, top to bottom.
    std::vector<FormatField> PageFields() const;
    // "Video Codec:" / "TV Standard:", "Video Bit Rate:", ...; "DVD device" for the device list.
    QString FieldLabel(FormatField field) const;
    // The display texts of a field's list for the current choices. Device: empty, the page
    // lists the burners itself.
    QStringList RowTexts(FormatField field) const;
    // True for the lists whose change selects other tables, so the page refills its lists.
    bool SelectionChangeRefills(FormatField field) const;
    // The page has refilled its lists: an index beyond its new list becomes the list's last
    // row (`deviceCount` is the length of the page's device list; negative: leave the device).
    // Without keepSelection nothing changes.
    void UpdateSettingsValues(bool keepSelection, int deviceCount = -1);

private:
    int ClampedVideoCodec() const;
    int ClampedAudioCodec() const;

    int m_kind;
    int m_pageResource;
    int m_qualityStep = 9;
    int m_chapterMinutes = kDefaultChapterMinutes;
    int m_discSize = 0;
    int m_encodingMode = 0;
    FormatSelection m_sel;
};
