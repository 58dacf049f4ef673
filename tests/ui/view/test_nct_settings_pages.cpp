// The second engine's settings pages: their lists, the disc bit rates shown as list
// positions and written back, Cancel, "Configure Codec", and the quality slider after OK.
#include "ui/ModelTestSupport.h"

#include "formats/FormatTables.h"
#include "support/TestEnv.h"
#include "ui/view/NctCodecDlg.h"
#include "ui/view/NctSettingsPages.h"
#include "ui/view/SettingsSheet.h"
#include "workflow/SecondEngineSettings.h"
#include "workflow/videolib/OutputProfiles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace {

// Copies every entry of the combo box in index order, so whole lists can be compared with one
// EXPECT_EQ; an empty combo gives an empty list.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The qobject_cast yields null when the tab at that index is not a CNctSettingsPage, and the calls
// made on the result would then fail.
CNctSettingsPage* Page(const CSettingsSheet& sheet, int index) {
    return qobject_cast<CNctSettingsPage*>(sheet.Page(index));
}

// Both lists go into AddNctPages and are later compared with the device and codec combos, which
// shows that the pages fill those lists verbatim and in this order.
const QStringList kDevices{QStringLiteral("/dev/sr0"), QStringLiteral("Disc image file (ISO)")};
const QStringList kCompressors{QStringLiteral("First codec"), QStringLiteral("Second codec")};

} // namespace

// Checks the mapping from kbit/s to a list position and back, without building any widgets.
TEST(NctSettingsPages, BitRatesAndListPositions) {
    struct Case {
        int format;
        int kbps;
        int position;
        int back; // kbit/s written back from that position
    };
    // The cases fit DVD position p = (p+1)*1000, VCD 700+50p and SVCD 1600+100p, each with ten
    // entries (0 to 9). DVD 4500 falls between entries and gets position 3, which writes back
    // 4000. At position -1 DVD always gives 4000, while VCD and SVCD give back the kbps passed in
    // (600, 9000).
    const Case cases[] = {
        {kFormatDVD, 5000, 4, 5000},  {kFormatDVD, 1000, 0, 1000},   {kFormatDVD, 10000, 9, 10000},
        {kFormatDVD, 4500, 3, 4000},  {kFormatDVD, 20000, -1, 4000}, // off the list: nothing selected
        {kFormatVCD, 1150, 9, 1150},  {kFormatVCD, 700, 0, 700},     {kFormatVCD, 600, -1, 600},
        {kFormatSVCD, 2500, 9, 2500}, {kFormatSVCD, 1600, 0, 1600},  {kFormatSVCD, 9000, -1, 9000},
    };
    // The same case feeds both directions, so c.back is what survives a round trip through the
    // list.
    for (const Case& c : cases) {
        EXPECT_EQ(c.position, NctBitratePosition(c.format, c.kbps)) << c.format << " " << c.kbps;
        EXPECT_EQ(c.back, NctBitrateFromPosition(c.format, c.position, c.kbps)) << c.format << " " << c.kbps;
    }
}

// Builds the sheet three times over one AppSettings, so each block starts from whatever the
// previous block left in settings.
TEST(NctSettingsPages, ListsEditedAndWrittenBackOnlyOnOk) {
    AppSettings settings(testenv::ScratchDir() + QStringLiteral("/settings.conf"));
    settings.dvdBitrate = 5000;
    settings.vcdBitrate = 1150;
    settings.svcdBitrate = 2500;
    settings.dvdType = 1;
    // Snapshot used after Cancel to prove the AVI audio format was not touched.
    const AppSettings before = settings;

    // A failed ASSERT_EQ here only returns from the lambda; the enclosing block goes on with the
    // sheet as built.
    auto openSheet = [&](CSettingsSheet& sheet) {
        AddNctPages(sheet, settings, kCompressors, kDevices);
        ASSERT_EQ(7, sheet.PageCount());
        const char* titles[] = {"AVI", "MPEG", "WMV", "Real Media", "DVD", "VCD", "SVCD"};
        const int resources[] = {130, 131, 132, 133, 143, 157, 161};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(QLatin1String(titles[i]), sheet.Tabs()->tabText(i));
            EXPECT_EQ(resources[i], Page(sheet, i)->Resource());
        }
    };
    {
        // The format constants serve directly as tab indices in Page(sheet, ...), matching the
        // title order checked above.
        CSettingsSheet sheet;
        openSheet(sheet);
        const CNctSettingsPage* avi = Page(sheet, kFormatAVI);
        EXPECT_EQ((QStringList{"10.00", "15.00", "20.00", "23.97", "24.00", "25.00", "29.97", "30.00"}),
                  Items(avi->List(QStringLiteral("Frame Rate:"))));
        EXPECT_EQ(QStringLiteral("24.00"), avi->List(QStringLiteral("Frame Rate:"))->currentText());
        EXPECT_EQ(kCompressors, Items(avi->List(QStringLiteral("AVI Codec:"))));
        EXPECT_TRUE(avi->Choice(QStringLiteral("MP3"))->isChecked());
        for (const char* format : {"PCM", "ADPCM", "ALAW", "ULAW", "GSM"})
            EXPECT_FALSE(avi->Choice(QLatin1String(format))->isChecked()) << format;
        EXPECT_EQ(QStringLiteral("Stereo"), avi->List(QStringLiteral("Channels:"))->currentText());
        const CNctSettingsPage* mpeg = Page(sheet, kFormatMPEG);
        EXPECT_EQ((QStringList{"23.97", "24.00", "25.00", "29.97", "30.00"}),
                  Items(mpeg->List(QStringLiteral("Frame Rate: "))));
        EXPECT_EQ((QStringList{"750", "1150", "1950", "2376"}),
                  Items(mpeg->List(QStringLiteral("Video Bit Rate:"))));
        EXPECT_EQ(QStringLiteral("1150"), mpeg->List(QStringLiteral("Video Bit Rate:"))->currentText());
        EXPECT_TRUE(mpeg->Choice(QStringLiteral("MPEG1"))->isChecked());
        EXPECT_EQ(int(videolib::WmvProfiles().size()),
                  Page(sheet, kFormatWMV)->List(QStringLiteral("Output Video Format: "))->count());
        EXPECT_EQ(12, Page(sheet, kFormatWMV)->List(QStringLiteral("Output Video Format: "))->currentIndex());
        EXPECT_EQ(int(videolib::RmProfiles().size()),
                  Page(sheet, kFormatRM)->List(QStringLiteral("Output Video Format: "))->count());

        // dvdType 1 set earlier shows up as PAL being checked, and dvdBitrate 5000 as position 4.
        const CNctSettingsPage* dvd = Page(sheet, kFormatDVD);
        EXPECT_EQ(10, dvd->List(QStringLiteral("Video Bitrate:"))->count());
        EXPECT_EQ(QStringLiteral("5000"), dvd->List(QStringLiteral("Video Bitrate:"))->currentText());
        EXPECT_TRUE(dvd->Choice(QStringLiteral("PAL"))->isChecked());
        EXPECT_EQ(kDevices, Items(dvd->List(QStringLiteral("DVD device"))));
        const CNctSettingsPage* vcd = Page(sheet, kFormatVCD);
        EXPECT_EQ(QStringLiteral("700"), vcd->List(QStringLiteral("Video Bitrate:"))->itemText(0));
        EXPECT_EQ(QStringLiteral("1150"), vcd->List(QStringLiteral("Video Bitrate:"))->currentText());
        EXPECT_EQ(kDevices, Items(vcd->List(QStringLiteral("CD device"))));
        EXPECT_EQ(QStringLiteral("2500"),
                  Page(sheet, kFormatSVCD)->List(QStringLiteral("Video Bitrate:"))->currentText());

        // Changes, then Cancel: nothing is written.
        dvd->List(QStringLiteral("Video Bitrate:"))->setCurrentIndex(1);
        avi->Choice(QStringLiteral("PCM"))->setChecked(true);
        // Edits made in the widgets stay in the widgets until accept, so reject leaves settings as
        // they were.
        sheet.reject();
        EXPECT_EQ(5000, settings.dvdBitrate);
        EXPECT_EQ(before.aviAudioFormat, settings.aviAudioFormat);
    }
    {
        // A fresh sheet again loads from settings, which Cancel left unchanged, so the edits below
        // start from the same values.
        CSettingsSheet sheet;
        openSheet(sheet);
        Page(sheet, kFormatAVI)->Choice(QStringLiteral("PCM"))->setChecked(true);
        Page(sheet, kFormatAVI)->List(QStringLiteral("AVI Codec:"))->setCurrentIndex(1);
        Page(sheet, kFormatMPEG)->Choice(QStringLiteral("MPEG2"))->setChecked(true);
        Page(sheet, kFormatMPEG)->List(QStringLiteral("Video Bit Rate:"))->setCurrentIndex(3);
        Page(sheet, kFormatRM)->List(QStringLiteral("Output Video Format: "))->setCurrentIndex(2);
        Page(sheet, kFormatDVD)->List(QStringLiteral("Video Bitrate:"))->setCurrentIndex(1);
        Page(sheet, kFormatDVD)->Choice(QStringLiteral("NTSC"))->setChecked(true);
        Page(sheet, kFormatVCD)->List(QStringLiteral("Video Bitrate:"))->setCurrentIndex(2);
        Page(sheet, kFormatSVCD)->List(QStringLiteral("CD device"))->setCurrentIndex(1);
        // Most values are stored as list indices or radio positions: mpegVideoBitRate is 3, not a
        // kbit/s figure, and NTSC gives dvdType 0. The disc bit rates are turned back into kbit/s
        // instead.
        sheet.accept();
        EXPECT_EQ(0, settings.aviAudioFormat);
        EXPECT_EQ(1, settings.aviCodec);
        EXPECT_EQ(1, settings.mpegVersion);
        EXPECT_EQ(3, settings.mpegVideoBitRate);
        EXPECT_EQ(2, settings.rmProfile);
        // DVD position 1 is (1+1)*1000 = 2000.
        EXPECT_EQ(2000, settings.dvdBitrate);
        EXPECT_EQ(0, settings.dvdType);
        // VCD position 2 is 700 + 2*50 = 800.
        EXPECT_EQ(800, settings.vcdBitrate);
        EXPECT_EQ(1, settings.svcdDevice);
        // Only the SVCD device was changed, so the bit rate round trips unchanged through position
        // 9.
        EXPECT_EQ(2500, settings.svcdBitrate);
    }
    {
        // A DVD bit rate off the list shows no entry and comes back as 4000.
        settings.dvdBitrate = 20000;
        // The second block's accept left dvdBitrate at 2000, so the value is overwritten here
        // before the sheet is built.
        CSettingsSheet sheet;
        openSheet(sheet);
        // With no matching entry the combo has no selection, and accept then writes DVD's fallback
        // of 4000.
        EXPECT_EQ(-1, Page(sheet, kFormatDVD)->List(QStringLiteral("Video Bitrate:"))->currentIndex());
        sheet.accept();
        EXPECT_EQ(4000, settings.dvdBitrate);
    }
}

// Follows codec options from the modal dialog through the sheet's OK, into the output settings and
// through a save and load of the store.
TEST(NctSettingsPages, ConfigureCodecOptionsReachTheOutputAndTheStore) {
    const QString store = testenv::ScratchDir() + QStringLiteral("/settings.conf");
    AppSettings settings(store);
    settings.SetDefaultSettings();
    settings.aviCodec = 0;
    // aviCodec 0 selects the first compressor, and its encoder name is the key that CodecOptions
    // reads back.
    const QString encoder = videolib::AviCompressors().value(0).encoder;
    ASSERT_FALSE(encoder.isEmpty());

    CSettingsSheet sheet;
    AddNctPages(sheet, settings, kCompressors, kDevices);
    auto* avi = qobject_cast<CNctAviPage*>(sheet.Page(kFormatAVI));
    ASSERT_NE(nullptr, avi);
    // The zero-delay timer only fires once OnConfigureCodec has entered the dialog's modal loop,
    // so the lambda drives the dialog from inside that call.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CNctCodecDlg*>(QApplication::activeModalWidget());
        // If another modal widget is up, it is closed so that OnConfigureCodec can return and the
        // test does not hang.
        if (!dialog) {
            ADD_FAILURE() << "no codec dialog";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        EXPECT_EQ(0, dialog->BitRate()->value()); // never configured: constant quality
        EXPECT_EQ(12, dialog->KeyFrames()->value());
        dialog->BitRate()->setValue(1500);
        dialog->KeyFrames()->setValue(50);
        dialog->accept();
    });
    avi->OnConfigureCodec();
    // The dialog's values are held by the page until the sheet itself is accepted.
    EXPECT_TRUE(settings.aviCodecOptions.isEmpty()); // not before OK
    sheet.accept();
    EXPECT_EQ(1500, settings.CodecOptions(encoder).bitRateKbps);
    EXPECT_EQ(50, settings.CodecOptions(encoder).keyFrameInterval);

    // The output for the AVI format takes bit rate and key-frame interval from the stored
    // per-encoder options.
    const videolib::OutputSettings out = NctOutputSettings(kFormatAVI, settings);
    EXPECT_EQ(1500, out.video.bitRateKbps);
    EXPECT_EQ(50, out.video.keyFrameInterval);

    // A second AppSettings on the same file proves that the options survive a save and a load, not
    // only memory.
    settings.SaveSettings();
    AppSettings again(store);
    again.LoadSettings();
    EXPECT_EQ(1500, again.CodecOptions(encoder).bitRateKbps);
    EXPECT_EQ(50, again.CodecOptions(encoder).keyFrameInterval);
}

// Confirming the settings sets the quality slider from the disc format's bit-rate position and
// clears sliderMoved.
TEST(NctSettingsPages, ConfirmingMovesTheSliderForDiscFormats) {
    TestPrompt prompt;
    CTrovikVideoConverter1Dlg model(prompt, testenv::ScratchDir() + QStringLiteral("/settings.conf"));
    model.SetDefaultSettings();
    struct Case {
        int format;
        int expected;
    };
    // VCD 1150 is position 9 -> 99; DVD 5000 -> 44; SVCD 1800 -> 22; AVI leaves the slider.
    model.Settings().vcdBitrate = 1150;
    model.Settings().dvdBitrate = 5000;
    model.Settings().svcdBitrate = 1800;
    // The expected values are the list position times 11: 9 gives 99, 4 gives 44, and SVCD 1800 is
    // position 2, giving 22.
    const Case cases[] = {{kFormatVCD, 99}, {kFormatDVD, 44}, {kFormatSVCD, 22}, {kFormatAVI, 33}};
    // Each pass resets the slider to 33 and raises sliderMoved, so every case is checked from the
    // same start.
    for (const Case& c : cases) {
        model.SetOutputFormat(c.format);
        model.SetQualitySliderPos(33);
        model.Settings().sliderMoved = true;
        // For AVI the slider keeps 33, yet sliderMoved is still expected to be cleared.
        OnNctSettingsConfirmed(model);
        EXPECT_EQ(c.expected, model.QualitySliderPos()) << c.format;
        EXPECT_FALSE(model.Settings().sliderMoved);
    }
}
