/*
 * Implements the output format object, which keeps a FormatSelection of indices. The selection is
 * mapped through the formattables lookups into table rows, and those rows become
 * EncodingParameters or settings-page texts. The codec indices are clamped into their own table
 * before they choose dependent tables, so an out-of-range codec picks the tables of the nearest
 * existing row; the other indices are clamped only when rows are read. The page reads PageFields,
 * FieldLabel and RowTexts and writes with SetIndex. After a change it asks SelectionChangeRefills,
 * and after refilling calls UpdateSettingsValues. UpdateRegistryData moves the stored indices in
 * the registry's direction.
 */
#include "formats/OutputFormat.h"

#include "formats/QualitySlider.h"
#include "formats/Registry.h"
#include "shell/Log.h"

#include <algorithm>
#include <cwchar>

namespace {

// An index inside a table of `rows` rows: beyond the end -> last row, negative -> 0.
int ClampIndex(int index, std::size_t rows) {
    // With an empty table the result is 0, which is not a valid row; callers test for empty before
    // indexing. Example: index 7 with 5 rows gives 4, and -1 gives 0.
    if (rows == 0)
        return 0;
    if (index >= int(rows))
        return int(rows) - 1;
    return index < 0 ? 0 : index;
}

} // namespace

// Channels and any value outside the enum both reach the final return, so every field maps to some
// member.
int& FormatSelection::operator[](FormatField field) {
    switch (field) {
    case FormatField::VideoBitRate:
        return videoBitRate;
    case FormatField::FrameSize:
        return frameSize;
    case FormatField::FrameRate:
        return frameRate;
    case FormatField::VideoCodec:
        return videoCodec;
    case FormatField::Aspect:
        return aspect;
    case FormatField::Device:
        return device;
    case FormatField::AudioCodec:
        return audioCodec;
    case FormatField::AudioBitRate:
        return audioBitRate;
    case FormatField::Channels:
        break;
    }
    return channels;
}

int FormatSelection::operator[](FormatField field) const {
    // The non-const operator only returns a reference, so casting away const here writes nothing.
    return (*const_cast<FormatSelection*>(this))[field];
}

OutputFormat::OutputFormat(int kind, int pageResource) : m_kind(kind), m_pageResource(pageResource) {}

OutputFormat::~OutputFormat() = default;

int OutputFormat::ClampedVideoCodec() const {
    return ClampIndex(m_sel.videoCodec, formattables::VideoCodecs(m_kind).size());
}

int OutputFormat::ClampedAudioCodec() const {
    return ClampIndex(m_sel.audioCodec, formattables::AudioCodecs(m_kind).size());
}

std::span<const VideoCodecRow> OutputFormat::GetVideoCodecTable() const {
    WriteLog(L"OutputFormat::GetVideoCodecTable - format %d", m_kind);
    return formattables::VideoCodecs(m_kind);
}

std::span<const int> OutputFormat::GetVideoBitRateTable() const {
    WriteLog(L"OutputFormat::GetVideoBitRateTable - format %d", m_kind);
    return formattables::VideoBitRates(m_kind, ClampedVideoCodec());
}

std::span<const FrameRateRow> OutputFormat::GetVideoFrameRateTable() const {
    WriteLog(L"OutputFormat::GetVideoFrameRateTable - format %d", m_kind);
    return formattables::FrameRates(m_kind, ClampedVideoCodec());
}

std::span<const FrameSizeRow> OutputFormat::GetVideoFrameSizeTable() const {
    WriteLog(L"OutputFormat::GetVideoFrameSizeTable - format %d", m_kind);
    return formattables::FrameSizes(m_kind, ClampedVideoCodec());
}

std::span<const AudioCodecRow> OutputFormat::GetAudioCodecTable() const {
    WriteLog(L"OutputFormat::GetAudioCodecTable - format %d", m_kind);
    return formattables::AudioCodecs(m_kind);
}

std::span<const int> OutputFormat::GetAudioBitRateTable() const {
    WriteLog(L"OutputFormat::GetAudioBitRateTable - format %d", m_kind);
    return formattables::AudioBitRates(m_kind, ClampedAudioCodec());
}

const wchar_t* OutputFormat::GetFormatMuxer() const {
    switch (m_kind) {
    case kFormatAVI:
        return L"avi";
    case kFormatMPEG:
        // MPEG codec row 1 (MPEG2) goes into a "vob" container, and row 0 into "mpeg".
        return ClampedVideoCodec() == 1 ? L"vob" : L"mpeg";
    case kFormatWMV:
        return L"asf";
    case kFormatRM:
        return L"rm";
    case kFormatDVD:
        return L"dvd";
    case kFormatVCD:
        return L"vcd";
    case kFormatSVCD:
        return L"svcd";
    default:
        return nullptr;
    }
}

const wchar_t* OutputFormat::GetType() const {
    switch (m_kind) {
    case kFormatDVD:
        return L"dvd";
    case kFormatVCD:
        return L"vcd";
    case kFormatSVCD:
        return L"svcd";
    default:
        return nullptr;
    }
}

const wchar_t* OutputFormat::GetOutputFormat() const {
    static const wchar_t* const kNames[] = {L"AVI", L"MPEG", L"WMV", L"RM", L"DVD", L"VCD", L"SVCD"};
    // A kind outside 0..6 gives an empty name, which UpdateRegistryData would turn into keys with
    // no prefix.
    return m_kind >= 0 && m_kind < kFormatCount ? kNames[m_kind] : L"";
}

int OutputFormat::GetVideoQuality() const {
    return QualityScaleForStep(m_qualityStep);
}

const wchar_t* OutputFormat::GetVideoAspectRatio() const {
    switch (m_sel.aspect) {
    case 1:
        return L"4:3";
    case 2:
        return L"16:9";
    default:
        return nullptr;
    }
}

void OutputFormat::ResetToDefaults() {
    WriteLog(L"OutputFormat::ResetToDefaults - format %d", m_kind);
    // video codec, video bit rate, frame rate, frame size, audio codec, audio bit rate, channels
    struct Defaults {
        int codec, bitRate, frameRate, frameSize, audioCodec, audioBitRate, channels;
    };
    static constexpr Defaults kDefaults[kFormatCount] = {
        {1, 6, 5, 0, 1, 8, 1}, // AVI: DIVX, 1800 kbps, 25 fps, mp3 128 kbps stereo
        {1, 6, 2, 0, 0, 8, 1}, // MPEG: MPEG2, 1800 kbps, 25 fps, mp2 128 kbps
        {0, 6, 5, 0, 0, 8, 1}, // WMV: Windows Media 7, 1800 kbps, 25 fps, wma1 128 kbps
        {1, 3, 5, 0, 0, 8, 1}, // RM: RealVideo 2.0, 600 kbps, 25 fps, AC-3 128 kbps
        {0, 2, 0, 0, 1, 0, 1}, // DVD: NTSC, 8000 kbps, mp2 224 kbps
        {0, 0, 0, 0, 0, 0, 1}, // VCD: NTSC, 1150 kbps, mp2 224 kbps
        {0, 0, 0, 0, 0, 0, 1}, // SVCD: NTSC, 2500 kbps, mp2 224 kbps
    };
    // The kind check comes after the table is defined, so an unknown kind leaves every value,
    // including chapter, disc size and encoding, as it was.
    if (m_kind < 0 || m_kind >= kFormatCount)
        return;
    const Defaults& d = kDefaults[m_kind];
    m_sel.videoCodec = d.codec;
    m_sel.videoBitRate = d.bitRate;
    m_sel.frameRate = d.frameRate;
    m_sel.frameSize = d.frameSize;
    m_sel.audioCodec = d.audioCodec;
    m_sel.audioBitRate = d.audioBitRate;
    m_sel.channels = d.channels;
    // Non-disc kinds keep their aspect and device indices, since their pages do not show those
    // lists.
    if (IsDiscFormat(m_kind)) {
        m_sel.aspect = 0;
        m_sel.device = 0;
    }
    m_chapterMinutes = kDefaultChapterMinutes;
    m_discSize = 0;
    m_encodingMode = 0;
}

EncodingParameters OutputFormat::GetEncodingParameters() {
    WriteLog(L"OutputFormat::GetEncodingParameters");
    // The clamping works on a copy, so m_sel keeps the user's raw indices and the page still sees
    // what was stored.
    FormatSelection s = m_sel;
    // Each table is fetched once and its index clamped right after. The dependent tables use
    // ClampedVideoCodec on m_sel, which equals the clamped s.videoCodec, so rows and tables agree.
    const auto codecs = GetVideoCodecTable();
    s.videoCodec = ClampIndex(s.videoCodec, codecs.size());
    const auto bitRates = GetVideoBitRateTable();
    s.videoBitRate = ClampIndex(s.videoBitRate, bitRates.size());
    const auto frameRates = GetVideoFrameRateTable();
    s.frameRate = ClampIndex(s.frameRate, frameRates.size());
    const auto frameSizes = GetVideoFrameSizeTable();
    s.frameSize = ClampIndex(s.frameSize, frameSizes.size());
    const auto audioCodecs = GetAudioCodecTable();
    s.audioCodec = ClampIndex(s.audioCodec, audioCodecs.size());
    const auto audioBitRates = GetAudioBitRateTable();
    s.audioBitRate = ClampIndex(s.audioBitRate, audioBitRates.size());
    // Aspect is limited to 0..2 and channels to 0..1. The device index is only logged, not
    // clamped.
    s.aspect = std::clamp(s.aspect, 0, 2);
    s.channels = std::clamp(s.channels, 0, 1);

    WriteLog(L"After checking range values: ");
    WriteLog(L"Video Codec: %d", s.videoCodec);
    WriteLog(L"Video Bitrate: %d", s.videoBitRate);
    WriteLog(L"Video Framerate: %d", s.frameRate);
    WriteLog(L"Video Framesize: %d", s.frameSize);
    WriteLog(L"Audio Codec: %d", s.audioCodec);
    WriteLog(L"Audio Bitrate: %d", s.audioBitRate);
    WriteLog(L"Audio Channels: %d", s.channels);
    WriteLog(L"DVD Device: %d", s.device);

    EncodingParameters p;
    // Only an unknown kind has empty codec tables; the bit-rate, rate and size lookups always
    // return a non-empty fallback, so the indexing below stays inside the tables.
    if (codecs.empty() || audioCodecs.empty())
        return p;
    p.format = GetFormatMuxer();
    p.videoCodec = codecs[s.videoCodec].encoderName;
    p.videoTag = codecs[s.videoCodec].tag;
    p.videoBitRate = bitRates[s.videoBitRate];
    p.frameRateNum = frameRates[s.frameRate].num;
    p.frameRateDen = frameRates[s.frameRate].den;
    p.width = frameSizes[s.frameSize].width;
    p.height = frameSizes[s.frameSize].height;
    p.qualityScale = GetVideoQuality();
    // Non-disc kinds leave p.aspect at its default, since their pages do not show an aspect list.
    if (IsDiscFormat(m_kind))
        p.aspect = s.aspect == 1 ? L"4:3" : s.aspect == 2 ? L"16:9" : nullptr;
    p.audioCodec = audioCodecs[s.audioCodec].encoderName;
    // An NTSC DVD-Video carries AC-3 or LPCM sound; players may play MPEG audio on it silent.
    if (m_kind == kFormatDVD && s.videoCodec == 0 && std::wcscmp(p.audioCodec, L"mp2") == 0)
        p.audioCodec = L"ac3";
    p.audioBitRate = audioBitRates[s.audioBitRate];
    // The encoder takes a channel count: index 0 (mono) gives 1 and 1 (stereo) gives 2.
    p.channels = s.channels + 1;
    p.targetKind = GetType();
    return p;
}

int OutputFormat::VideoBitRate() const {
    const auto bitRates = GetVideoBitRateTable();
    // Applies the same clamp as GetEncodingParameters. The DVD audio swap does not affect the
    // table used, so both give the same numbers.
    return bitRates.empty() ? 0 : bitRates[ClampIndex(m_sel.videoBitRate, bitRates.size())];
}

int OutputFormat::AudioBitRate() const {
    const auto bitRates = GetAudioBitRateTable();
    return bitRates.empty() ? 0 : bitRates[ClampIndex(m_sel.audioBitRate, bitRates.size())];
}

void OutputFormat::UpdateRegistryData(CRegistry& registry) {
    WriteLog(L"OutputFormat::UpdateRegistryData");
    // A registry that is not open leaves every value untouched in both directions.
    if (!registry.IsOpen())
        return;
    // Keys take the format's name as prefix, e.g. "AVI Video Bit Rate". Every kind stores "DVD
    // Device", even those without a device list.
    const QString name = QString::fromWCharArray(GetOutputFormat());
    registry.UpdateValue(name + QStringLiteral(" Video Bit Rate"), m_sel.videoBitRate);
    registry.UpdateValue(name + QStringLiteral(" Video Frame Size"), m_sel.frameSize);
    registry.UpdateValue(name + QStringLiteral(" Video Frame Rate"), m_sel.frameRate);
    registry.UpdateValue(name + QStringLiteral(" Video Codec Id"), m_sel.videoCodec);
    registry.UpdateValue(name + QStringLiteral(" Video Aspect Ratio"), m_sel.aspect);
    registry.UpdateValue(name + QStringLiteral(" DVD Device"), m_sel.device);
    registry.UpdateValue(name + QStringLiteral(" Audio Codec Id"), m_sel.audioCodec);
    registry.UpdateValue(name + QStringLiteral(" Audio Bit Rate"), m_sel.audioBitRate);
    registry.UpdateValue(name + QStringLiteral(" Audio Channels"), m_sel.channels);
    // Only DVD stores its chapter, disc size and encoding values. After each value passes through
    // the registry, it is clamped or normalized, so a stored 900 chapter minutes becomes 600 and a
    // disc size of 5 becomes 0.
    if (m_kind == kFormatDVD) {
        registry.UpdateValue(name + QStringLiteral(" Chapter Minutes"), m_chapterMinutes);
        m_chapterMinutes = std::clamp(m_chapterMinutes, 0, kMaxChapterMinutes);
        registry.UpdateValue(name + QStringLiteral(" Disc Size"), m_discSize);
        SetDiscSize(m_discSize);
        registry.UpdateValue(name + QStringLiteral(" Encoding"), m_encodingMode);
        SetEncodingMode(m_encodingMode);
    }
}

std::vector<FormatField> OutputFormat::PageFields() const {
    // A disc kind gets nine fields (aspect after frame size, device last); the others get seven.
    std::vector<FormatField> fields{FormatField::VideoCodec, FormatField::VideoBitRate,
                                    FormatField::FrameRate, FormatField::FrameSize};
    if (IsDiscFormat(m_kind))
        fields.push_back(FormatField::Aspect);
    fields.insert(fields.end(), {FormatField::AudioCodec, FormatField::AudioBitRate, FormatField::Channels});
    if (IsDiscFormat(m_kind))
        fields.push_back(FormatField::Device);
    return fields;
}

QString OutputFormat::FieldLabel(FormatField field) const {
    switch (field) {
    case FormatField::VideoCodec:
        return IsDiscFormat(m_kind) ? QStringLiteral("TV Standard:") : QStringLiteral("Video Codec:");
    case FormatField::VideoBitRate:
        return QStringLiteral("Video Bit Rate:");
    case FormatField::FrameRate:
        return QStringLiteral("Video Frame Rate:");
    case FormatField::FrameSize:
        return QStringLiteral("Frame Size:");
    case FormatField::Aspect:
        return QStringLiteral("Aspect Ratio:");
    case FormatField::AudioCodec:
        return QStringLiteral("Audio Codec:");
    case FormatField::AudioBitRate:
        return QStringLiteral("Audio Bit Rate:");
    case FormatField::Channels:
        return QStringLiteral("Audio Channels:");
    case FormatField::Device:
        // The device label has no colon, unlike the others.
        return QStringLiteral("DVD device");
    }
    return {};
}

QStringList OutputFormat::RowTexts(FormatField field) const {
    QStringList texts;
    switch (field) {
    case FormatField::VideoCodec:
        for (const auto& row : formattables::VideoCodecs(m_kind))
            texts << QString::fromWCharArray(row.displayName);
        break;
    case FormatField::VideoBitRate:
        for (int bits : formattables::VideoBitRates(m_kind, ClampedVideoCodec()))
            texts << formattables::BitRateText(bits);
        break;
    case FormatField::FrameRate:
        for (const auto& row : formattables::FrameRates(m_kind, ClampedVideoCodec()))
            texts << formattables::FrameRateText(row);
        break;
    case FormatField::FrameSize:
        for (const auto& row : formattables::FrameSizes(m_kind, ClampedVideoCodec()))
            texts << formattables::FrameSizeText(row);
        break;
    case FormatField::Aspect:
        texts << QStringLiteral("Auto") << QStringLiteral("4:3") << QStringLiteral("16:9");
        break;
    case FormatField::AudioCodec:
        for (const auto& row : formattables::AudioCodecs(m_kind))
            texts << QString::fromWCharArray(row.displayName);
        break;
    case FormatField::AudioBitRate:
        for (int bits : formattables::AudioBitRates(m_kind, ClampedAudioCodec()))
            texts << formattables::BitRateText(bits);
        break;
    case FormatField::Channels:
        texts << QStringLiteral("Mono") << QStringLiteral("Stereo");
        break;
    case FormatField::Device:
        // The device list is filled by the page from the available burners, so no texts are given
        // here.
        break;
    }
    return texts;
}

// These are the fields that feed a table choice: an AVI codec picks the MJPEG bit rates, and a
// disc TV standard picks rates and sizes. The DVD audio codec picks its bit rates. An MPEG codec
// changes only the muxer, so it returns false.
bool OutputFormat::SelectionChangeRefills(FormatField field) const {
    switch (m_kind) {
    case kFormatAVI:
    case kFormatVCD:
    case kFormatSVCD:
        return field == FormatField::VideoCodec;
    case kFormatDVD:
        return field == FormatField::VideoCodec || field == FormatField::AudioCodec;
    default:
        return false;
    }
}

void OutputFormat::UpdateSettingsValues(bool keepSelection, int deviceCount) {
    WriteLog(L"OutputFormat::UpdateSettingsValues - format %d", m_kind);
    // Without keepSelection the page's own indices stand and nothing is checked.
    if (!keepSelection)
        return;
    // Only indices beyond the end are lowered; a negative index is left as is. Lists are measured
    // with the current codec choices, e.g. DVD bit rate index 5 with four rows becomes 3.
    for (FormatField field : PageFields()) {
        // Device with the default deviceCount of -1 gives rows ≤ 0, so the device index is
        // skipped; an empty list (0 rows) is skipped too.
        const int rows = field == FormatField::Device ? deviceCount : int(RowTexts(field).size());
        if (rows > 0 && m_sel[field] >= rows)
            m_sel[field] = rows - 1;
    }
}
