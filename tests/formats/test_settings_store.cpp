/*
 * Checks how settings and per-kind format choices are stored in and read back from a settings file
 * through `CRegistry` and `AppSettings`. A global environment writes a user-dirs file under the
 * test root, so default videos and documents folders resolve inside the private home. Tests set
 * defaults, load with `LoadSettings`/`LoadFormats` or `SetDefaultsAndLoad`, and save with
 * `SaveSettings`/`SaveAll`. Raw `QSettings` reads check the stored value names. Hand-edited,
 * out-of-range, damaged and unreadable files must keep defaults, log an error and be overwritten
 * by the next save.
 */
#include "formats/AppSettings.h"
#include "formats/OutputFormats.h"
#include "formats/Registry.h"
#include "formats/SettingsDefaults.h"
#include "shell/Log.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdlib>

namespace {

// The user's videos and documents folders of this test run, inside its private home, so the
// defaults never create folders in the real home.
class PrivateUserFolders : public ::testing::Environment {
public:
    // Asserts that the config home lies inside the test root before writing, so no real user-dirs
    // file is touched, then points the videos and documents folders at root/home.
    void SetUp() override {
        const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
        ASSERT_TRUE(config.startsWith(testenv::Root()));
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write(
            QStringLiteral("XDG_VIDEOS_DIR=\"%1/home/Videos\"\nXDG_DOCUMENTS_DIR=\"%1/home/Documents\"\n")
                .arg(testenv::Root())
                .toUtf8());
    }
};
// Registered during static initialisation; gtest takes ownership of the environment and runs its
// `SetUp` before any test.
const auto* const g_folders = ::testing::AddGlobalTestEnvironment(new PrivateUserFolders);

// Path of the settings file inside the scratch directory named "store"; every store test reads and
// writes through it.
QString StoreFile() {
    return testenv::ScratchDir(QStringLiteral("store")) + QStringLiteral("/Trovik DVD Creator Pro.conf");
}

// Opens a log with timestamps off so tests can search for exact lines; it uses `EXPECT` because
// `ASSERT` cannot be used in a function that returns a value.
QString OpenScratchLog() {
    const QString path = testenv::ScratchDir(QStringLiteral("store-log")) + QStringLiteral("/log.txt");
    EXPECT_TRUE(OpenLog(path));
    SetLogTimestamps(false);
    return path;
}

// Drops the log's first two bytes and decodes the rest as UTF-16 code units.
QString ReadUtf16(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

// A failed `ASSERT` here returns only from this helper, not from the calling test.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// All stored values of the settings key, as one comparable record.
std::vector<std::string> Values(const AppSettings& s) {
    // `sliderMoved` is stored as 0 or 1 and the two folders go last, so a failed comparison points
    // at the entry that differs.
    std::vector<std::string> v;
    for (int n : {s.outputFormat, s.aviAudioFormat, s.aviChannels,      s.aviFrameRate,     s.aviCodec,
                  s.mpegVersion,  s.mpegFrameRate,  s.mpegVideoBitRate, s.mpegAudioBitRate, s.mpegChannels,
                  s.rmProfile,    s.wmvProfile,     int(s.sliderMoved), s.sliderPos,        s.dvdType,
                  s.dvdDevice,    s.dvdBitrate,     s.vcdType,          s.vcdDevice,        s.vcdBitrate,
                  s.svcdType,     s.svcdDevice,     s.svcdBitrate})
        v.push_back(std::to_string(n));
    v.push_back(s.outputFolder.toStdString());
    v.push_back(s.runOutputFolder.toStdString());
    return v;
}

// Gives the defaults without reading the file. Tests use it as the expected values, and its
// `SaveSettings` writes a first-run store.
AppSettings Defaults(const QString& file) {
    AppSettings s(file);
    s.SetDefaultSettings();
    return s;
}

} // namespace

// Checks the fixed key paths, the native store location under the private config home, and how a
// key path is split into a group.
TEST(SettingsStore, LocationAndKeyPaths) {
    EXPECT_EQ(QStringLiteral("Software\\Trovik Soft\\Trovik DVD Creator Pro"),
              settingsstore::ProductKeyPath());
    EXPECT_EQ(QStringLiteral("Software\\Trovik Soft\\Trovik DVD Creator Pro\\Settings"),
              settingsstore::SettingsKeyPath());
    // The native store under the (private) XDG config home.
    EXPECT_EQ(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
                  QStringLiteral("/Trovik Soft/Trovik DVD Creator Pro.conf"),
              settingsstore::DefaultStoreFile());

    struct Case {
        const char* key;
        bool inside;
        const char* group;
    };
    const Case cases[] = {
        {"Software\\Trovik Soft\\Trovik DVD Creator Pro", true, ""},
        {"Software\\Trovik Soft\\Trovik DVD Creator Pro\\Settings", true, "Settings"},
        {"Software\\Trovik Soft\\Trovik DVD Creator Pro\\Settings\\", true, "Settings"},
        {"Software\\Trovik Soft\\Other Product", false, ""},
        {"Software\\Trovik Soft\\Trovik DVD Creator Professional", false, ""},
    };
    // Inside the product, the bare product key maps to the empty group and the Settings subkey to
    // "Settings", with a trailing backslash ignored. Another product, or a name that only starts
    // with the product's name, is outside.
    for (const auto& c : cases) {
        QString group;
        EXPECT_EQ(c.inside, settingsstore::GroupOfKey(QString::fromLatin1(c.key), group)) << c.key;
        if (c.inside) {
            EXPECT_EQ(QString::fromLatin1(c.group), group) << c.key;
        }
    }
}

// Integers pass straight through. Text is read from its leading number, skipping spaces and
// ignoring trailing characters, and "4294967295" comes back as -1. Overflowing, non-numeric, empty
// and list values fail.
TEST(SettingsStore, StoredNumbers) {
    struct Case {
        QVariant stored;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {QVariant(7), true, 7},
        {QVariant(QStringLiteral("3")), true, 3},        // a number typed in by hand
        {QVariant(QStringLiteral("  12abc")), true, 12}, // read as far as it is a number
        {QVariant(QStringLiteral("-1")), true, -1},
        {QVariant(QStringLiteral("4294967295")), true, -1}, // a full 32-bit value
        {QVariant(QStringLiteral("99999999999")), false, 55},
        {QVariant(QStringLiteral("yes")), false, 55},
        {QVariant(QStringLiteral("")), false, 55},
        {QVariant(QStringList{QStringLiteral("1"), QStringLiteral("2")}), false, 55},
    };
    for (const auto& c : cases) {
        // Starting at 55 shows that a failed read leaves the output untouched.
        int value = 55;
        EXPECT_EQ(c.ok, settingsstore::ReadNumber(c.stored, value)) << c.stored.toString().toStdString();
        EXPECT_EQ(c.value, value) << c.stored.toString().toStdString();
    }
}

// `CRegistry` in reading mode opens only existing keys and never creates the file; in saving mode
// it creates the file and writes values.
TEST(SettingsStore, RegistryReadsOnlyExistingKeys) {
    const QString file = StoreFile();
    {
        CRegistry reading(settingsstore::ProductKeyPath(), file, false);
        EXPECT_FALSE(reading.IsOpen());
        EXPECT_FALSE(reading.IsSaving());
        int v = 5;
        // A key that cannot be opened makes every `UpdateValue` return false and keep the caller's
        // value.
        EXPECT_FALSE(reading.UpdateValue(QStringLiteral("AVI Video Codec Id"), v));
        EXPECT_EQ(5, v);
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    {
        CRegistry saving(settingsstore::ProductKeyPath(), file, true);
        ASSERT_TRUE(saving.IsOpen());
        int v = 4;
        EXPECT_TRUE(saving.UpdateValue(QStringLiteral("AVI Video Codec Id"), v));
    }
    CRegistry reading(settingsstore::ProductKeyPath(), file, false);
    ASSERT_TRUE(reading.IsOpen());
    int v = 0, missing = 9;
    EXPECT_TRUE(reading.UpdateValue(QStringLiteral("AVI Video Codec Id"), v));
    EXPECT_EQ(4, v);
    // A missing value in an open key likewise returns false and keeps 9.
    EXPECT_FALSE(reading.UpdateValue(QStringLiteral("AVI Video Bit Rate"), missing));
    EXPECT_EQ(9, missing);
    // The settings key does not exist yet, only the product key.
    EXPECT_FALSE(CRegistry(settingsstore::SettingsKeyPath(), file, false).IsOpen());
    // Keys outside the product are never opened.
    EXPECT_FALSE(CRegistry(QStringLiteral("Software\\Elsewhere"), file, true).IsOpen());
}

// Saves a value other than the default for every field, then checks that loading gives back the
// same values, under the expected stored names.
TEST(SettingsStore, SaveLoadRoundTripOfEverything) {
    const QString file = StoreFile();
    AppSettings saved(file);
    saved.SetDefaultSettings();
    // Every value other than its default and inside its range.
    int n = 0;
    // Each listed field gets a distinct number: `aviAudioFormat` 100, `aviFrameRate` 101, and so
    // on in list order.
    for (int* field : {&saved.aviAudioFormat, &saved.aviFrameRate, &saved.aviCodec, &saved.mpegFrameRate,
                       &saved.mpegVideoBitRate, &saved.mpegAudioBitRate, &saved.rmProfile, &saved.wmvProfile,
                       &saved.dvdDevice, &saved.vcdDevice, &saved.svcdDevice})
        *field = 100 + n++;
    // `1 - x` swaps 0 and 1, so each two-way field moves off its default whichever it was.
    for (int* field : {&saved.aviChannels, &saved.mpegVersion, &saved.mpegChannels, &saved.dvdType, &saved.vcdType,
                       &saved.svcdType})
        *field = 1 - *field;
    saved.dvdBitrate = 7000;
    saved.vcdBitrate = 800;
    saved.svcdBitrate = 1700;
    saved.outputFormat = 2;
    saved.sliderMoved = false;
    saved.sliderPos = 44;
    // The path has a non-ASCII letter, a comma, spaces and brackets, so the round trip covers
    // those characters in a stored string.
    saved.outputFolder = saved.runOutputFolder = testenv::Root() + QStringLiteral("/Vidéos, mine [1]");
    OutputFormats formats;
    for (int i = 0; i < OutputFormats::Count(); ++i) {
        FormatSelection s;
        // Field k of kind i gets 10 × i + k, so every stored number is unique. For example DVD (i
        // = 4) codec is 41, SVCD (i = 6) device is 69, AVI channels is 8 and RM (i = 3) frame size
        // is 34, as checked below.
        s.videoCodec = 10 * i + 1;
        s.videoBitRate = 10 * i + 2;
        s.frameRate = 10 * i + 3;
        s.frameSize = 10 * i + 4;
        s.aspect = 10 * i + 5;
        s.audioCodec = 10 * i + 6;
        s.audioBitRate = 10 * i + 7;
        s.channels = 10 * i + 8;
        s.device = 10 * i + 9;
        formats.Get(i)->SetSelection(s);
    }
    // Chapter minutes, disc size and encoding mode exist only on the DVD kind and are stored with
    // it.
    formats.Get(kFormatDVD)->SetChapterMinutes(12);
    formats.Get(kFormatDVD)->SetDiscSize(1);
    formats.Get(kFormatDVD)->SetEncodingMode(1);
    saved.SaveAll(formats);

    // Starts from defaults, so any value not read back would show as a default and differ from the
    // saved record.
    AppSettings loaded = Defaults(file);
    EXPECT_TRUE(loaded.LoadSettings());
    EXPECT_EQ(Values(saved), Values(loaded));
    OutputFormats loadedFormats;
    loaded.LoadFormats(loadedFormats);
    for (int i = 0; i < OutputFormats::Count(); ++i)
        EXPECT_EQ(formats.Get(i)->Selection(), loadedFormats.Get(i)->Selection()) << "format " << i;
    EXPECT_EQ(12, loadedFormats.Get(kFormatDVD)->GetChapterMinutes());
    EXPECT_EQ(1, loadedFormats.Get(kFormatDVD)->GetDiscSize());
    EXPECT_EQ(1, loadedFormats.Get(kFormatDVD)->GetEncodingMode());

    // The value names, as other tools and older versions read them.
    QSettings raw(file, QSettings::NativeFormat);
    // Global settings live in the "Settings" group, and `sliderMoved` is stored as the text "no".
    // Per-kind values are stored at the top level under names such as "DVD Video Codec Id".
    EXPECT_EQ(2, raw.value(QStringLiteral("Settings/OutputFormat")).toInt());
    EXPECT_EQ(QStringLiteral("no"), raw.value(QStringLiteral("Settings/SliderMoved")).toString());
    EXPECT_EQ(101, raw.value(QStringLiteral("Settings/AVIFrameRate")).toInt());
    EXPECT_EQ(saved.outputFolder, raw.value(QStringLiteral("Settings/Output Folder")).toString());
    EXPECT_EQ(41, raw.value(QStringLiteral("DVD Video Codec Id")).toInt());
    EXPECT_EQ(69, raw.value(QStringLiteral("SVCD DVD Device")).toInt());
    EXPECT_EQ(8, raw.value(QStringLiteral("AVI Audio Channels")).toInt());
    EXPECT_EQ(34, raw.value(QStringLiteral("RM Video Frame Size")).toInt());
    EXPECT_EQ(12, raw.value(QStringLiteral("DVD Chapter Minutes")).toInt());
    EXPECT_EQ(1, raw.value(QStringLiteral("DVD Disc Size")).toInt());
    EXPECT_EQ(1, raw.value(QStringLiteral("DVD Encoding")).toInt());

    // Saving what is stored already leaves the file as it is; a changed value is written.
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    // `stamp` sets the file's change time a day back, and `modified` tells whether a later save
    // rewrote the file.
    const auto stamp = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadWrite) && f.setFileTime(old, QFileDevice::FileModificationTime);
    };
    const auto modified = [&] { return QFileInfo(file).lastModified() != old; };
    ASSERT_TRUE(stamp());
    loaded.SaveAll(loadedFormats);
    EXPECT_FALSE(modified()) << "unchanged settings were written again";
    loaded.aviCodec = 7;
    loaded.SaveSettings();
    EXPECT_TRUE(modified());
    EXPECT_EQ(7, QSettings(file, QSettings::NativeFormat).value(QStringLiteral("Settings/AVICodec")).toInt());
}

// A relative stored output folder is taken from the home folder, not the current one.
TEST(SettingsStore, RelativeOutputFolderIsUnderHome) {
    // A relative path is written straight into the file, to check how loading resolves it.
    const QString file = StoreFile();
    {
        QSettings raw(file, QSettings::NativeFormat);
        raw.setValue(QStringLiteral("Settings/Output Folder"), QStringLiteral("Movies/out"));
    }
    AppSettings loaded = Defaults(file);
    loaded.LoadSettings();
    EXPECT_EQ(QDir::home().absoluteFilePath(QStringLiteral("Movies/out")), loaded.outputFolder);
}

// Checks the values that are rewritten on save, then values edited by hand in the file.
TEST(SettingsStore, ValuesWrittenAndReadAsStored) {
    const QString file = StoreFile();
    struct Case {
        int outputFormat, sliderPos;
        int storedFormat, storedSlider;
    };
    // -1 is written as AVI; the slider is saved by its step, the best step as 100.
    const Case cases[] = {{-1, 44, 0, 44}, {6, 50, 6, 44}, {3, 99, 3, 100}, {5, 100, 5, 100}, {1, 0, 1, 0}};
    // Output format -1 is saved as 0. The slider is saved as its step times 11, with step 9 as
    // 100: 50 gives step 4 and 44, and 99 gives 100. Reading back, `QualityStep` is the stored
    // value over 11, capped at 9.
    for (const auto& c : cases) {
        AppSettings s = Defaults(file);
        s.outputFormat = c.outputFormat;
        s.sliderPos = c.sliderPos;
        s.SaveSettings();
        QSettings raw(file, QSettings::NativeFormat);
        EXPECT_EQ(c.storedFormat, raw.value(QStringLiteral("Settings/OutputFormat")).toInt());
        EXPECT_EQ(c.storedSlider, raw.value(QStringLiteral("Settings/SliderPos")).toInt());
        AppSettings back = Defaults(file);
        EXPECT_TRUE(back.LoadSettings());
        EXPECT_EQ(c.storedSlider, back.sliderPos);
        EXPECT_EQ(c.storedSlider / 11 > 9 ? 9 : c.storedSlider / 11, back.QualityStep());
    }

    // Values edited by hand: a number as text, "SliderMoved" other than "yes", out-of-range values.
    struct Edit {
        const char* key;
        const char* text;
        bool sliderMoved;
        int outputFormat, sliderPos, aviCodec;
    };
    // Only the exact text "yes" sets `sliderMoved`, so "YES" and "1" read as false. Numbers given
    // as text are accepted. An output format of 9 and slider positions 250 and -4 are out of range
    // and keep the defaults 4 and 100.
    const Edit edits[] = {
        {"SliderMoved", "yes", true, 4, 100, 0}, {"SliderMoved", "YES", false, 4, 100, 0},
        {"SliderMoved", "no", false, 4, 100, 0}, {"SliderMoved", "1", false, 4, 100, 0},
        {"AVICodec", "3", true, 4, 100, 3},      {"OutputFormat", "5", true, 5, 100, 0},
        {"OutputFormat", "9", true, 4, 100, 0}, // not a format: the default stays
        {"SliderPos", "250", true, 4, 100, 0},   {"SliderPos", "-4", true, 4, 100, 0}, // outside 0..100: the default
    };
    for (const auto& e : edits) {
        // Each edit starts from a fresh first-run file, so only the one edited value differs from
        // the defaults.
        Defaults(file).SaveSettings();
        {
            QSettings raw(file, QSettings::NativeFormat);
            raw.setValue(QStringLiteral("Settings/") + QString::fromLatin1(e.key),
                         QString::fromLatin1(e.text));
        }
        AppSettings s = Defaults(file);
        s.LoadSettings();
        EXPECT_EQ(e.sliderMoved, s.sliderMoved) << e.key << "=" << e.text;
        EXPECT_EQ(e.outputFormat, s.outputFormat) << e.key << "=" << e.text;
        EXPECT_EQ(e.sliderPos, s.sliderPos) << e.key << "=" << e.text;
        EXPECT_EQ(e.aviCodec, s.aviCodec) << e.key << "=" << e.text;
    }

    // A format's index typed in by hand as text.
    {
        // The stored index 3 is kept as given; building the parameters clamps it to the last TV
        // standard, PAL.
        QSettings raw(file, QSettings::NativeFormat);
        raw.setValue(QStringLiteral("DVD Video Codec Id"), QStringLiteral("3"));
    }
    OutputFormats formats;
    Defaults(file).LoadFormats(formats);
    EXPECT_EQ(3, formats.Get(kFormatDVD)->GetVideoCodecSel());
    EXPECT_EQ(QStringLiteral("pal-dvd"),
              QString::fromWCharArray(formats.Get(kFormatDVD)->GetEncodingParameters().videoCodec));
}

// With no file, loading fails and every field takes its first-run value, even `sliderPos`, which
// was set beforehand.
TEST(SettingsStore, FirstRunGivesDefaults) {
    const QString log = OpenScratchLog();
    const QString file = StoreFile();
    AppSettings s(file);
    s.sliderPos = 3; // whatever was there before, the defaults replace it
    s.SetDefaultsAndLoad();
    EXPECT_EQ(4, s.outputFormat);
    EXPECT_EQ(100, s.sliderPos);
    EXPECT_EQ(12, s.wmvProfile);
    EXPECT_TRUE(s.sliderMoved);
    EXPECT_EQ(5000, s.dvdBitrate);
    EXPECT_EQ(1150, s.vcdBitrate);
    EXPECT_EQ(2500, s.svcdBitrate);
    EXPECT_EQ(DefaultDiscType(), s.dvdType);
    EXPECT_EQ(DefaultDiscType(), s.svcdType);
    // The default output folder is the videos folder from the environment's user-dirs file, and
    // loading creates it as a directory.
    EXPECT_EQ(testenv::Root() + QStringLiteral("/home/Videos"), s.outputFolder);
    EXPECT_EQ(s.outputFolder, s.runOutputFolder);
    EXPECT_TRUE(QFileInfo(s.outputFolder).isDir());

    OutputFormats formats;
    // The AVI codec is changed before loading, to show that a failed load puts every kind back to
    // its fresh choices rather than leaving it.
    formats.Get(kFormatAVI)->SetIndex(FormatField::VideoCodec, 4);
    s.LoadFormats(formats);
    OutputFormats fresh;
    for (int i = 0; i < OutputFormats::Count(); ++i)
        EXPECT_EQ(fresh.Get(i)->Selection(), formats.Get(i)->Selection()) << "format " << i;
    EXPECT_EQ(5, formats.Get(kFormatDVD)->GetChapterMinutes());
    EXPECT_EQ(0, formats.Get(kFormatDVD)->GetDiscSize());
    EXPECT_EQ(0, formats.Get(kFormatDVD)->GetEncodingMode());

    // The log shows the failed load, and the file still does not exist afterwards.
    const QString text = ReadUtf16(log);
    EXPECT_TRUE(text.contains(QLatin1String("Load settings from the registry for the NCT Video Library\r\n"
                                            "CTrovikVideoConverter1Dlg::LoadSettings\r\n"
                                            "ERROR loading settings\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("load configuration from registry for FFMPEG")));
    EXPECT_FALSE(QFileInfo::exists(file)); // reading never creates the store

    // Without the external encoder, the slider starts one step lower.
    AppSettings other(file);
    // 90 is step 8 (90/11), one below the best step, and the WMV profile is likewise one lower, 11
    // instead of 12.
    other.SetDefaultSettings(false);
    EXPECT_EQ(90, other.sliderPos);
    EXPECT_EQ(11, other.wmvProfile);
}

TEST(SettingsStore, DamagedStoreKeepsDefaultsAndIsRepairedOnSave) {
    // Three bad inputs: bytes that do not form a usable settings file, a readable file whose
    // values are of the wrong kind or empty, and an empty file.
    const QByteArray garbage[] = {
        QByteArray("\xff\xfe\x00\x01[[Settings\n\x01\x02=\x03\n", 17),
        QByteArray("[Settings]\nOutputFormat=banana\nSliderPos=@Rect(1 2 3 4)\nSliderMoved=@Invalid()\n"
                   "AVICodec=\nOutput Folder=\n[General]\nAVI%20Video%20Codec%20Id=zz\n"),
        QByteArray(),
    };
    // Each input must leave every value at its default, log the error and give fresh format
    // choices. A save must then replace the file so it loads cleanly with the new values.
    for (const QByteArray& bytes : garbage) {
        const QString log = OpenScratchLog();
        const QString file = StoreFile();
        WriteFile(file, bytes);
        AppSettings s(file);
        s.SetDefaultsAndLoad();
        EXPECT_EQ(Values(Defaults(file)), Values(s));
        EXPECT_TRUE(ReadUtf16(log).contains(QLatin1String("ERROR loading settings")));
        OutputFormats formats;
        s.LoadFormats(formats);
        OutputFormats fresh;
        for (int i = 0; i < OutputFormats::Count(); ++i)
            EXPECT_EQ(fresh.Get(i)->Selection(), formats.Get(i)->Selection()) << "format " << i;

        // Saving at exit replaces the damage.
        s.outputFormat = 1;
        formats.Get(kFormatVCD)->SetIndex(FormatField::VideoCodec, 2);
        s.SaveAll(formats);
        AppSettings back(file);
        back.SetDefaultSettings();
        EXPECT_TRUE(back.LoadSettings());
        EXPECT_EQ(1, back.outputFormat);
        OutputFormats backFormats;
        back.LoadFormats(backFormats);
        EXPECT_EQ(2, backFormats.Get(kFormatVCD)->GetVideoCodecSel());
    }
}

TEST(SettingsStore, UnreadableStoreKeepsDefaults) {
    const QString log = OpenScratchLog();
    const QString file = StoreFile();
    WriteFile(file, "[General]\nDVD%20Video%20Codec%20Id=1\n[Settings]\nOutputFormat=1\n");
    // An empty permission set clears every permission bit, so an ordinary user can no longer open
    // the file.
    QFile::setPermissions(file, QFile::Permissions());
    QFile probe(file);
    // Users such as root can still read it, and then the test is skipped, since no read failure
    // could happen.
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "this user reads files without read permission";
    AppSettings s(file);
    s.SetDefaultsAndLoad();
    EXPECT_EQ(4, s.outputFormat);
    EXPECT_TRUE(ReadUtf16(log).contains(QLatin1String("ERROR loading settings")));
    OutputFormats formats;
    s.LoadFormats(formats);
    EXPECT_EQ(OutputFormats().Get(kFormatDVD)->Selection(), formats.Get(kFormatDVD)->Selection());
}

// United States and Canada give disc type 0; every other territory listed, including
// `AnyTerritory`, gives 1.
TEST(SettingsDefaults, DiscTypeByCountry) {
    struct Case {
        QLocale::Territory territory;
        int type;
    };
    const Case cases[] = {{QLocale::UnitedStates, 0},  {QLocale::Canada, 0}, {QLocale::Germany, 1},
                          {QLocale::UnitedKingdom, 1}, {QLocale::Japan, 1},  {QLocale::AnyTerritory, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.type, DiscTypeForTerritory(c.territory)) << int(c.territory);
}

// A stored number outside its range is not used: the default stays, the load says so in the
// log, and saving writes the default instead of the bad number. Numbers at the ends are kept.
TEST(SettingsStore, OutOfRangeNumbersKeepTheirDefaults) {
    // The cases pair values just inside and just outside each range. DVD bit rates 1000 and 10000
    // are kept while 1 and 10001 are rejected, and "4294967295" reads as -1, so it is rejected
    // too.
    struct Case {
        const char* name;
        const char* stored;
        int AppSettings::*field;
        int expected; // -1: the default
    };
    const Case cases[] = {
        {"DVD Bitrate", "0", &AppSettings::dvdBitrate, -1},
        {"DVD Bitrate", "-5", &AppSettings::dvdBitrate, -1},
        {"DVD Bitrate", "1", &AppSettings::dvdBitrate, -1},
        {"DVD Bitrate", "4294967295", &AppSettings::dvdBitrate, -1},
        {"DVD Bitrate", "1000", &AppSettings::dvdBitrate, 1000},
        {"DVD Bitrate", "10000", &AppSettings::dvdBitrate, 10000},
        {"DVD Bitrate", "10001", &AppSettings::dvdBitrate, -1},
        {"VCD Bitrate", "699", &AppSettings::vcdBitrate, -1},
        {"VCD Bitrate", "700", &AppSettings::vcdBitrate, 700},
        {"SVCD Bitrate", "2600", &AppSettings::svcdBitrate, -1},
        {"SVCD Bitrate", "1600", &AppSettings::svcdBitrate, 1600},
        {"DVD Type", "2", &AppSettings::dvdType, -1},
        {"VCD Device", "-1", &AppSettings::vcdDevice, -1},
        {"SliderPos", "101", &AppSettings::sliderPos, -1},
        {"OutputFormat", "7", &AppSettings::outputFormat, -1},
        {"MPEGChannels", "2", &AppSettings::mpegChannels, -1},
        {"AVIFrameRate", "-3", &AppSettings::aviFrameRate, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.stored);
        const QString log = OpenScratchLog();
        const QString file = StoreFile();
        // Every other value is stored as a first run would save it, so only this one is off.
        Defaults(file).SaveSettings();
        {
            // Written with `IniFormat` while other tests use `NativeFormat`; on Unix `QSettings`'
            // native format is an INI file, so both reach the same contents.
            QSettings raw(file, QSettings::IniFormat);
            raw.setValue(QStringLiteral("Settings/") + QString::fromLatin1(c.name), QString::fromLatin1(c.stored));
        }

        AppSettings s(file);
        s.SetDefaultsAndLoad();
        // Resolves -1 to the field's default by reading the same member of a fresh defaults
        // object.
        const int expected = c.expected < 0 ? Defaults(file).*c.field : c.expected;
        EXPECT_EQ(expected, s.*c.field);
        // The error line is logged exactly when the stored number was rejected; values at the ends
        // of a range log nothing.
        EXPECT_EQ(c.expected < 0, ReadUtf16(log).contains(QLatin1String("ERROR loading settings")));

        // Saving writes the value in use, the default for a rejected number, so the reload
        // succeeds and matches.
        s.SaveSettings();
        AppSettings back(file);
        back.SetDefaultSettings();
        EXPECT_TRUE(back.LoadSettings());
        EXPECT_EQ(expected, back.*c.field);
    }
}
