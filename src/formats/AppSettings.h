#pragma once
// The settings kept between runs: the general settings and those of the second engine
// (the settings key), and the loading and saving of the output formats (the product key).
// Owned by the main window; read at start-up, written at exit, nothing in between.
#include <QMap>
#include <QString>

class CRegistry;
class OutputFormats;
class QSettings;

class AppSettings {
public:
    // `storeFile`: the settings file; empty means this user's store. The disc TV standards
    // start from the system's locale.
    explicit AppSettings(const QString& storeFile = QString());

    // --- general ---
    int outputFormat = 4;    // "OutputFormat": 0 AVI .. 6 SVCD
    int sliderPos = 100;     // "SliderPos": quality slider position 0..100
    QString outputFolder;    // "Output Folder"
    QString runOutputFolder; // the folder of the current run's outputs; loaded with the output folder

    // --- second engine ---
    int aviAudioFormat = 1;
    int aviChannels = 1;
    int aviFrameRate = 4;
    int aviCodec = 0;
    int mpegVersion = 0;
    int mpegFrameRate = 0;
    int mpegVideoBitRate = 1;
    int mpegAudioBitRate = 1;
    int mpegChannels = 1;
    int rmProfile = 0;
    int wmvProfile = 12;
    bool sliderMoved = true; // the second engine takes its quality from the slider
    int dvdType = 1;         // 0 NTSC, 1 PAL
    int dvdDevice = 0;
    int dvdBitrate = 5000; // kbit/s; also the upper limit of the computed DVD bit rate
    int vcdType = 1;
    int vcdDevice = 0;
    int vcdBitrate = 1150;
    int svcdType = 1;
    int svcdDevice = 0;
    int svcdBitrate = 2500;

    // Options of the AVI compressors set with "Configure Codec", by encoder name; stored as
    // "AVICodec <encoder> Bitrate" and "AVICodec <encoder> KeyFrames".
    struct AviCodecOptions {
        int bitRateKbps = 0;       // 0: the compressor's own constant quality
        int keyFrameInterval = 12; // pictures from one key frame to the next
    };
    QMap<QString, AviCodecOptions> aviCodecOptions;
    // The options of `encoder` (the defaults when never configured).
    AviCodecOptions CodecOptions(const QString& encoder) const { return aviCodecOptions.value(encoder); }

    // The quality step of the slider, 0..9.
    int QualityStep() const;
    QString StoreFile() const { return m_storeFile; }

    // Defaults of everything but the disc types, devices and bit rates (set at construction).
    // The output folder is created when missing, unless `createFolder` is false.
    void SetDefaultSettings(bool ffmpegEngine = true, bool createFolder = true);
    // Reads the settings key over the current values. True only when every value was
    // present and usable; values not found keep what they were.
    bool LoadSettings();
    // Writes the settings key. Failures are silent.
    void SaveSettings();

    // Start-up: the defaults, then the stored values; "ERROR loading settings" in the log
    // when the store did not hold them all.
    void SetDefaultsAndLoad(bool ffmpegEngine = true);
    // Loads or saves, as the registry's direction says: when saving, the settings key first;
    // then every format's values.
    void UpdateRegistryData(CRegistry& registry, OutputFormats& formats);
    // Start-up: every format's stored values over its defaults; on a first run (no product
    // key) every format is reset to its defaults.
    void LoadFormats(OutputFormats& formats);
    // Exit: the settings key and every format's values.
    void SaveAll(OutputFormats& formats);

    // Typed readers of one value of an open key; false when the value is missing or unusable.
    static bool GetIntRegistryValue(QSettings& key, const QString& name, int& value);
    static bool GetStringRegistryValue(QSettings& key, const QString& name, QString& value);
    // True exactly when the text is "yes".
    static bool GetBoolRegistryValue(QSettings& key, const QString& name, bool& value);

private:
    QString m_storeFile;
};
