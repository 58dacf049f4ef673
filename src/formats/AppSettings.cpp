/*
 * Holds the program's stored choices with their defaults, reading and writing them through a
 * QSettings store, and passes the output formats' configuration to OutputFormats through
 * CRegistry. SetDefaultsAndLoad sets the defaults first and then loads, so a value that is missing
 * or out of range keeps its default. SaveSettings writes each value through SetIfChanged. The
 * Get...RegistryValue helpers return false for a missing value, which LoadSettings counts against
 * its result without stopping.
 */
#include "formats/AppSettings.h"

#include "formats/FormatTables.h"
#include "formats/OutputFormats.h"
#include "formats/QualitySlider.h"
#include "formats/Registry.h"
#include "formats/SettingsDefaults.h"
#include "shell/Log.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <limits>

AppSettings::AppSettings(const QString& storeFile) : m_storeFile(storeFile) {
    // SetDefaultSettings leaves the disc fields alone, so these stay their defaults until
    // LoadSettings reads stored ones.
    dvdType = vcdType = svcdType = DefaultDiscType();
    dvdDevice = vcdDevice = svcdDevice = 0;
    dvdBitrate = 5000;
    vcdBitrate = 1150;
    svcdBitrate = 2500;
}

int AppSettings::QualityStep() const {
    return QualityStepFromSliderPos(sliderPos);
}

void AppSettings::SetDefaultSettings(bool ffmpegEngine, bool createFolder) {
    WriteLog(L"CTrovikVideoConverter1Dlg::SetDefaultSettings");
    outputFormat = kFormatDVD;
    aviAudioFormat = 1;
    aviChannels = 1;
    aviFrameRate = 4;
    aviCodec = 0;
    mpegVersion = 0;
    mpegFrameRate = 0;
    mpegVideoBitRate = 1;
    mpegAudioBitRate = 1;
    mpegChannels = 1;
    sliderMoved = true;
    // The slider starts at 100 for the FFmpeg engine and 90 otherwise, and wmvProfile is the
    // step's profile less one.
    sliderPos = ffmpegEngine ? 100 : 90;
    wmvProfile = WmvProfileForStep(QualityStep()) - 1;
    rmProfile = 0;
    aviCodecOptions.clear();
    outputFolder = DefaultOutputFolder(createFolder);
    // The run's folder starts as the chosen folder.
    runOutputFolder = outputFolder;
}

bool AppSettings::GetIntRegistryValue(QSettings& key, const QString& name, int& value) {
    WriteLog(L"CTrovikVideoConverter1Dlg::GetIntRegistryValue");
    // A missing name returns false and leaves value untouched.
    if (!key.contains(name))
        return false;
    return settingsstore::ReadNumber(key.value(name), value);
}

bool AppSettings::GetStringRegistryValue(QSettings& key, const QString& name, QString& value) {
    WriteLog(L"CTrovikVideoConverter1Dlg::GetStringRegistryValue");
    if (!key.contains(name))
        return false;
    const QVariant v = key.value(name);
    // QSettings reads an unquoted "a,b" as a list; joining it gives back "a,b".
    if (v.typeId() == QMetaType::QStringList) // an unquoted text with commas, edited by hand
        value = v.toStringList().join(QLatin1Char(','));
    else if (v.canConvert<QString>())
        value = v.toString();
    else
        return false;
    return true;
}

bool AppSettings::GetBoolRegistryValue(QSettings& key, const QString& name, bool& value) {
    WriteLog(L"CTrovikVideoConverter1Dlg::GetBoolRegistryValue");
    QString text;
    if (!GetStringRegistryValue(key, name, text))
        return false;
    // left(10) of a text of ten letters or fewer is the whole text, so only an exact, lowercase
    // "yes" is true. "Yes" or "no" give false but still count as read.
    value = text.left(10) == QLatin1String("yes");
    return true;
}

bool AppSettings::LoadSettings() {
    WriteLog(L"CTrovikVideoConverter1Dlg::LoadSettings");
    // Opened without creating, so a missing store returns false and every default stays.
    auto key = settingsstore::OpenKey(m_storeFile, settingsstore::SettingsKeyPath(), false);
    if (!key)
        return false;
    // Set false by any missing or rejected value, but reading goes on through every name.
    bool all = true;
    // A number outside its range is treated like a value that is not a number: the field
    // keeps its default (and the default is what is saved back).
    const auto readInt = [&](const char* name, int& field, int lowest, int highest) {
        const QString valueName = QString::fromLatin1(name);
        // Starts from the field, so a failed read leaves it as it was.
        int v = field;
        if (!GetIntRegistryValue(*key, valueName, v)) {
            all = false;
            return;
        }
        if (v < lowest || v > highest) {
            // For example, a stored DVD Type of 2 is logged and the field keeps its value.
            WriteLog(L"Stored %s %d is outside %d..%d; keeping %d", valueName, v, lowest, highest, field);
            all = false;
            return;
        }
        field = v;
    };
    // Accepts any non-negative index.
    constexpr int kAnyIndex = std::numeric_limits<int>::max(); // list indices, clamped when used

    readInt("OutputFormat", outputFormat, 0, kFormatCount - 1);
    readInt("AVIAudioFormat", aviAudioFormat, 0, kAnyIndex);
    readInt("AVIChannels", aviChannels, 0, 1);
    readInt("AVIFrameRate", aviFrameRate, 0, kAnyIndex);
    readInt("AVICodec", aviCodec, 0, kAnyIndex);
    readInt("MPEGVersion", mpegVersion, 0, 1);
    readInt("MPEGFrameRate", mpegFrameRate, 0, kAnyIndex);
    readInt("MPEGVideoBitRate", mpegVideoBitRate, 0, kAnyIndex);
    readInt("MPEGAudioBitRate", mpegAudioBitRate, 0, kAnyIndex);
    readInt("MPEGChannels", mpegChannels, 0, 1);
    readInt("RMProfile", rmProfile, 0, kAnyIndex);
    readInt("WMVProfile", wmvProfile, 0, kAnyIndex);
    if (!GetBoolRegistryValue(*key, QStringLiteral("SliderMoved"), sliderMoved))
        all = false;
    readInt("SliderPos", sliderPos, 0, kQualitySliderMax);
    readInt("DVD Type", dvdType, 0, 1);
    readInt("DVD Device", dvdDevice, 0, kAnyIndex);
    readInt("DVD Bitrate", dvdBitrate, kDvdBitrateRange.lowest, kDvdBitrateRange.highest);
    readInt("VCD Type", vcdType, 0, 1);
    readInt("VCD Device", vcdDevice, 0, kAnyIndex);
    readInt("VCD Bitrate", vcdBitrate, kVcdBitrateRange.lowest, kVcdBitrateRange.highest);
    readInt("SVCD Type", svcdType, 0, 1);
    readInt("SVCD Device", svcdDevice, 0, kAnyIndex);
    readInt("SVCD Bitrate", svcdBitrate, kSvcdBitrateRange.lowest, kSvcdBitrateRange.highest);
    // The compressors' options are optional: a compressor never configured has none.
    static const QRegularExpression codecKey(QStringLiteral("^AVICodec (.+) (Bitrate|KeyFrames)$"));
    for (const QString& name : key->childKeys()) {
        const QRegularExpressionMatch m = codecKey.match(name);
        int v = 0;
        // A key that is not a codec option, or that holds no number, is skipped and does not make
        // the load fail.
        if (!m.hasMatch() || !settingsstore::ReadNumber(key->value(name), v))
            continue;
        // operator[] creates the codec's entry with default options the first time its name is
        // seen.
        AviCodecOptions& options = aviCodecOptions[m.captured(1)];
        (m.captured(2) == QLatin1String("Bitrate") ? options.bitRateKbps : options.keyFrameInterval) = v;
    }
    QString folder;
    // An empty folder counts as missing: the default folder stays and the load reports failure.
    if (GetStringRegistryValue(*key, QStringLiteral("Output Folder"), folder) && !folder.isEmpty()) {
        // A relative folder is taken from the home folder, never from wherever the program runs.
        if (QDir::isRelativePath(folder))
            folder = QDir::home().absoluteFilePath(folder);
        outputFolder = folder;
        runOutputFolder = folder;
    } else {
        all = false;
    }
    return all;
}

void AppSettings::SaveSettings() {
    WriteLog(L"CTrovikVideoConverter1Dlg::SaveSettings - save NCT settings in registry");
    // Opened with the last argument true, where LoadSettings passes false.
    auto key = settingsstore::OpenKey(m_storeFile, settingsstore::SettingsKeyPath(), true);
    if (!key)
        return;
    const auto writeInt = [&](const char* name, int value) {
        settingsstore::SetIfChanged(*key, QString::fromLatin1(name), value);
    };
    // A negative format is saved as 0.
    writeInt("OutputFormat", outputFormat < 0 ? 0 : outputFormat);
    writeInt("AVIFrameRate", aviFrameRate);
    writeInt("AVIAudioFormat", aviAudioFormat);
    writeInt("AVIChannels", aviChannels);
    writeInt("AVICodec", aviCodec);
    writeInt("MPEGVersion", mpegVersion);
    writeInt("MPEGFrameRate", mpegFrameRate);
    writeInt("MPEGVideoBitRate", mpegVideoBitRate);
    writeInt("MPEGAudioBitRate", mpegAudioBitRate);
    writeInt("MPEGChannels", mpegChannels);
    writeInt("RMProfile", rmProfile);
    writeInt("WMVProfile", wmvProfile);
    settingsstore::SetIfChanged(*key, QStringLiteral("SliderMoved"), sliderMoved ? QStringLiteral("yes") : QStringLiteral("no"));
    // Saved as the position of its quality step, so a position between steps is stored as its
    // step's position.
    writeInt("SliderPos", SliderPosFromQualityStep(QualityStep()));
    writeInt("DVD Type", dvdType);
    writeInt("DVD Device", dvdDevice);
    writeInt("DVD Bitrate", dvdBitrate);
    writeInt("VCD Type", vcdType);
    writeInt("VCD Device", vcdDevice);
    writeInt("VCD Bitrate", vcdBitrate);
    writeInt("SVCD Type", svcdType);
    writeInt("SVCD Device", svcdDevice);
    writeInt("SVCD Bitrate", svcdBitrate);
    settingsstore::SetIfChanged(*key, QStringLiteral("Output Folder"), outputFolder);
    // Each codec writes both of its keys, in the names that LoadSettings' pattern reads back.
    for (auto it = aviCodecOptions.cbegin(); it != aviCodecOptions.cend(); ++it) {
        settingsstore::SetIfChanged(*key, QStringLiteral("AVICodec %1 Bitrate").arg(it.key()), it.value().bitRateKbps);
        settingsstore::SetIfChanged(*key, QStringLiteral("AVICodec %1 KeyFrames").arg(it.key()),
                                    it.value().keyFrameInterval);
    }
    key->sync();
    // A failed write is only logged; the caller is not told.
    if (key->status() != QSettings::NoError)
        WriteLog(L"Could not write the settings to %s", key->fileName());
}

// Defaults come before loading, so anything the store lacks keeps them; createFolder takes its
// default argument.
void AppSettings::SetDefaultsAndLoad(bool ffmpegEngine) {
    WriteLog(L"Set default settings for the NCT Video Library");
    SetDefaultSettings(ffmpegEngine);
    WriteLog(L"Load settings from the registry for the NCT Video Library");
    if (!LoadSettings())
        WriteLog(L"ERROR loading settings");
}

void AppSettings::UpdateRegistryData(CRegistry& registry, OutputFormats& formats) {
    WriteLog(L"CTrovikVideoConverter1Dlg::UpdateRegistryData - Uptate settings values for the FFMPEG "
             L"property pages");
    // Nothing happens when the registry is not open.
    if (!registry.IsOpen())
        return;
    // The settings are saved only when the registry saves; the formats are passed the registry
    // either way.
    if (registry.IsSaving())
        SaveSettings();
    formats.UpdateRegistryData(registry);
}

void AppSettings::LoadFormats(OutputFormats& formats) {
    WriteLog(L"load configuration from registry for FFMPEG");
    CRegistry registry(settingsstore::ProductKeyPath(), m_storeFile, false);
    // A store that cannot be opened resets the formats to their defaults.
    if (registry.IsOpen())
        UpdateRegistryData(registry, formats);
    else
        formats.ResetToDefaults();
}

void AppSettings::SaveAll(OutputFormats& formats) {
    // The same product key as LoadFormats, opened with the last argument true.
    CRegistry registry(settingsstore::ProductKeyPath(), m_storeFile, true);
    UpdateRegistryData(registry, formats);
}
