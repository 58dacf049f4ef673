// The output format settings sheet: lists per format, refilling and clamping when a
// choice selects other tables, OK / Cancel, the page it opens on and the device list.
#include "formats/OutputFormats.h"
#include "ui/skin/PngButton.h"
#include "platform/BurnerDevices.h"
#include "ui/view/OutputFormatPage.h"
#include "ui/view/SettingsSheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace {

// Collects the combo's row texts in row order, so a whole list can be compared with one EXPECT_EQ;
// an empty combo gives an empty list.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Copies every format's selection into an array indexed by format number, so the Cancel branch can
// prove that no format changed and the OK branch can prove that an untouched format (WMV) kept its
// values.
std::array<FormatSelection, kFormatCount> Selections(const OutputFormats& formats) {
    std::array<FormatSelection, kFormatCount> all;
    for (int i = 0; i < kFormatCount; ++i)
        all[std::size_t(i)] = formats.Get(i)->Selection();
    return all;
}

// One burner followed by the image-file entry. With this list, device index 0 is the burner and
// index 1 is the image file, which is why the tests below expect a stored device of 1.
const QStringList kOneBurner{QStringLiteral("/dev/sr0"), DiscImageEntryText()};

} // namespace

// Checks that each of the kFormatCount tabs sits at its format's index with the right title. It
// also checks which extra controls each page has and what each list holds when the sheet is built
// from untouched formats.
TEST(SettingsSheet, PagesAndListsOfEachFormat) {
    OutputFormats formats;
    CSettingsSheet sheet;
    sheet.AddFfmpegPages(formats, kOneBurner);
    ASSERT_EQ(sheet.PageCount(), kFormatCount);
    const char* titles[] = {"AVI", "MPEG", "WMV", "RM", "DVD", "VCD", "SVCD"};
    for (int i = 0; i < kFormatCount; ++i) {
        EXPECT_EQ(sheet.Tabs()->tabText(i), QLatin1String(titles[i]));
        COutputFormatPage* page = sheet.FormatPage(i);
        ASSERT_NE(page, nullptr);
        const bool disc = IsDiscFormat(i);
        // Only disc formats get the device and aspect lists. A page without them returns nullptr,
        // so the expectation compares that presence with IsDiscFormat.
        EXPECT_EQ(page->Combo(FormatField::Device) != nullptr, disc) << titles[i];
        EXPECT_EQ(page->Combo(FormatField::Aspect) != nullptr, disc) << titles[i];
        // The chapter spin box exists only on the DVD page.
        EXPECT_EQ(page->ChapterMinutes() != nullptr, i == kFormatDVD) << titles[i];
        // The lists open on the format's defaults.
        for (FormatField field : page->Format().PageFields())
            EXPECT_EQ(page->Combo(field)->currentIndex(), page->Format().GetIndex(field)) << titles[i];
    }
    // AVI defaults as shown: the codec list has five rows, and bit rate, frame rate and size open
    // on the rows whose texts follow.
    const COutputFormatPage* avi = sheet.FormatPage(kFormatAVI);
    EXPECT_EQ(Items(avi->Combo(FormatField::VideoCodec)),
              (QStringList{"MS MPEG4 V2", "DIVX", "MJPEG", "Windows Media 7", "Windows Media 8"}));
    EXPECT_EQ(avi->Combo(FormatField::VideoBitRate)->currentText(), QStringLiteral("1800 kbps"));
    EXPECT_EQ(avi->Combo(FormatField::FrameRate)->currentText(), QStringLiteral("25.00 fps"));
    EXPECT_EQ(avi->Combo(FormatField::FrameSize)->currentText(), QStringLiteral("Original Size"));
    EXPECT_EQ(Items(avi->Combo(FormatField::Channels)), (QStringList{"Mono", "Stereo"}));
    const COutputFormatPage* dvd = sheet.FormatPage(kFormatDVD);
    EXPECT_EQ(Items(dvd->Combo(FormatField::VideoCodec)), (QStringList{"NTSC", "PAL"}));
    EXPECT_EQ(Items(dvd->Combo(FormatField::Aspect)), (QStringList{"Auto", "4:3", "16:9"}));
    EXPECT_EQ(Items(dvd->Combo(FormatField::Device)), kOneBurner);
    // The spin box shows its value with a " min" suffix, and at 0 it shows "None" instead of "0
    // min".
    QSpinBox* chapters = dvd->ChapterMinutes();
    EXPECT_EQ(chapters->text(), QStringLiteral("5 min"));
    chapters->setValue(0);
    EXPECT_EQ(chapters->text(), QStringLiteral("None"));
    EXPECT_EQ(Items(dvd->DiscSize()), (QStringList{"DVD-5 (4.7 GB)", "DVD-9 (8.5 GB, double layer)"}));
    EXPECT_EQ(Items(dvd->Encoding()), (QStringList{"Standard", "Best (two passes)"}));
    EXPECT_EQ(dvd->DiscSize()->currentIndex(), 0);
    // Disc size is a DVD-only list: VCD returns nullptr. VCD's bit-rate list has the single fixed
    // row.
    EXPECT_EQ(sheet.FormatPage(kFormatVCD)->DiscSize(), nullptr);
    EXPECT_EQ(Items(sheet.FormatPage(kFormatVCD)->Combo(FormatField::VideoBitRate)),
              QStringList{"1150 kbps"});
}

// Changing a list that selects other tables refills the page and brings each choice
// inside its new list; the format itself is untouched until OK.
TEST(SettingsSheet, RefillsAndClampsWhenTablesChange) {
    // One case per refill. The `start` selection is stored in the format before the sheet is
    // built, `changed` is set to `row`, and then the `checked` list must hold `count` rows showing
    // `current`.
    struct Case {
        const char* name;
        int format;
        FormatSelection start;
        FormatField changed;
        int row;
        FormatField checked;
        QStringList rows; // empty: only the count and the current text are checked
        int count;
        QString current;
    };
    // Codec row 1 with bit-rate row 10. Switching the codec to row 2 must bring the bit rate into
    // a list of only 7 rows.
    FormatSelection aviFast; // DIVX at 9000 kbps
    aviFast.videoCodec = 1;
    aviFast.videoBitRate = 10;
    // NTSC page with the second frame size and the second audio bit rate chosen. Switching to PAL
    // or mp2 leaves one- or two-row lists, so the stored row must be clamped into them.
    FormatSelection dvdNtsc; // NTSC, 720 x 480, ac3 at 448 kbps
    dvdNtsc.frameSize = 1;
    dvdNtsc.audioBitRate = 1;
    // clang-format off
    const Case cases[] = {
        {"AVI MJPEG bit rate", kFormatAVI, aviFast, FormatField::VideoCodec, 2, FormatField::VideoBitRate,
         {}, 7, "2500 kbps"},
        {"DVD PAL sizes", kFormatDVD, dvdNtsc, FormatField::VideoCodec, 1, FormatField::FrameSize,
         {"Original Size", "720 x 576"}, 2, "720 x 576"},
        {"DVD PAL rate", kFormatDVD, dvdNtsc, FormatField::VideoCodec, 1, FormatField::FrameRate,
         {"25.00 fps"}, 1, "25.00 fps"},
        {"DVD mp2 audio", kFormatDVD, dvdNtsc, FormatField::AudioCodec, 1, FormatField::AudioBitRate,
         {"224 kbps"}, 1, "224 kbps"},
        {"VCD SECAM sizes", kFormatVCD, {}, FormatField::VideoCodec, 2, FormatField::FrameSize,
         {"Original Size", "352 x 288", "704 x 576"}, 3, "Original Size"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputFormats formats;
        formats.Get(c.format)->SetSelection(c.start);
        CSettingsSheet sheet;
        sheet.AddFfmpegPages(formats, kOneBurner);
        COutputFormatPage* page = sheet.FormatPage(c.format);
        // The refill happens inside setCurrentIndex's signal, because the checks below run at once
        // with no event processing in between.
        page->Combo(c.changed)->setCurrentIndex(c.row);
        const QComboBox* checked = page->Combo(c.checked);
        if (!c.rows.isEmpty()) {
            EXPECT_EQ(Items(checked), c.rows);
        }
        EXPECT_EQ(checked->count(), c.count);
        EXPECT_EQ(checked->currentText(), c.current);
        // The page's own selection follows the refilled, clamped combo row.
        EXPECT_EQ(page->Selection()[c.checked], checked->currentIndex());
        // Only the page changed: the stored format still holds the start selection until OK.
        EXPECT_EQ(formats.Get(c.format)->Selection(), c.start);
    }
}

// A fresh DVD format opens on NTSC (codec row 0), so the first lists are the NTSC ones. Choosing
// row 1 refills them with the PAL ones.
TEST(SettingsSheet, DvdNtscToPalShowsPalLists) {
    OutputFormats formats;
    CSettingsSheet sheet;
    sheet.AddFfmpegPages(formats, kOneBurner);
    COutputFormatPage* dvd = sheet.FormatPage(kFormatDVD);
    EXPECT_EQ(Items(dvd->Combo(FormatField::FrameSize)), (QStringList{"Original Size", "720 x 480"}));
    EXPECT_EQ(Items(dvd->Combo(FormatField::FrameRate)), QStringList{"29.97 fps"});
    dvd->Combo(FormatField::VideoCodec)->setCurrentIndex(1);
    EXPECT_EQ(Items(dvd->Combo(FormatField::FrameSize)), (QStringList{"Original Size", "720 x 576"}));
    EXPECT_EQ(Items(dvd->Combo(FormatField::FrameRate)), QStringList{"25.00 fps"});
    // The choices of the other lists survive the refill.
    EXPECT_EQ(dvd->Combo(FormatField::VideoBitRate)->currentText(), QStringLiteral("8000 kbps"));
    EXPECT_EQ(dvd->Combo(FormatField::AudioCodec)->currentText(), QStringLiteral("mp2"));
}

// Runs the same edits on nine controls across three pages twice on fresh formats: once closed with
// OK, once with Cancel.
TEST(SettingsSheet, OkAppliesEveryPageCancelChangesNothing) {
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        OutputFormats formats;
        const auto before = Selections(formats);
        CSettingsSheet sheet;
        sheet.AddFfmpegPages(formats, kOneBurner);
        sheet.FormatPage(kFormatAVI)->Combo(FormatField::VideoCodec)->setCurrentIndex(2);
        sheet.FormatPage(kFormatAVI)->Combo(FormatField::Channels)->setCurrentIndex(0);
        sheet.FormatPage(kFormatMPEG)->Combo(FormatField::FrameRate)->setCurrentIndex(4);
        sheet.FormatPage(kFormatDVD)->Combo(FormatField::VideoCodec)->setCurrentIndex(1);
        sheet.FormatPage(kFormatDVD)->Combo(FormatField::Aspect)->setCurrentIndex(2);
        // Row 1 of kOneBurner is the image-file entry.
        sheet.FormatPage(kFormatDVD)->Combo(FormatField::Device)->setCurrentIndex(1);
        sheet.FormatPage(kFormatDVD)->ChapterMinutes()->setValue(12);
        sheet.FormatPage(kFormatDVD)->DiscSize()->setCurrentIndex(1);
        sheet.FormatPage(kFormatDVD)->Encoding()->setCurrentIndex(1);
        (confirm ? sheet.OkButton() : sheet.CancelButton())->click();
        EXPECT_EQ(sheet.result(), confirm ? QDialog::Accepted : QDialog::Rejected);
        // Chapter minutes, disc size and encoding are stored outside the selection, so they are
        // checked on their own for both branches.
        EXPECT_EQ(formats.Get(kFormatDVD)->GetChapterMinutes(), confirm ? 12 : OutputFormat::kDefaultChapterMinutes);
        EXPECT_EQ(formats.Get(kFormatDVD)->GetDiscSize(), confirm ? 1 : 0);
        EXPECT_EQ(formats.Get(kFormatDVD)->GetEncodingMode(), confirm ? 1 : 0);
        // Cancel must leave every format's selection exactly as it was before the sheet opened.
        if (!confirm) {
            EXPECT_EQ(Selections(formats), before);
            continue;
        }
        const FormatSelection& avi = formats.Get(kFormatAVI)->Selection();
        EXPECT_EQ(avi.videoCodec, 2);
        EXPECT_EQ(avi.videoBitRate, 6); // 1800 kbps in the MJPEG list is its last row
        EXPECT_EQ(avi.channels, 0);
        // MPEG's frame rate was the only edit on that page.
        EXPECT_EQ(formats.Get(kFormatMPEG)->Selection().frameRate, 4);
        const FormatSelection& dvd = formats.Get(kFormatDVD)->Selection();
        EXPECT_EQ(dvd.videoCodec, 1);
        EXPECT_EQ(dvd.aspect, 2);
        EXPECT_EQ(dvd.device, 1);
        // WMV was not touched, so even OK must write back its old selection.
        EXPECT_EQ(Selections(formats)[kFormatWMV], before[kFormatWMV]);
    }
}

// The window's entry point: modal, opened on the current format's page, true only for OK.
TEST(SettingsSheet, ShowOpensOnCurrentFormatPage) {
    // `current` is the format passed to ShowSettingsSheet and `expectedPage` the tab it must open
    // on. The value 9 lies past the last format and must fall back to the AVI page.
    struct Case {
        int current;
        bool ok;
        int expectedPage;
    } cases[] = {{kFormatVCD, true, kFormatVCD}, {kFormatMPEG, false, kFormatMPEG}, {9, false, kFormatAVI}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        OutputFormats formats;
        int shownPage = -1;
        QString lastDevice;
        // ShowSettingsSheet runs the sheet modally and blocks. This zero-delay timer fires inside
        // that modal loop, once the sheet is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* sheet = qobject_cast<CSettingsSheet*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            shownPage = sheet->GetActiveIndex();
            const QComboBox* devices = sheet->FormatPage(kFormatDVD)->Combo(FormatField::Device);
            // Reads the last row of the DVD device list, which comes from this machine's real
            // burners rather than kOneBurner.
            lastDevice = devices->itemText(devices->count() - 1);
            // A VCD codec change that only OK stores, so the stored value tells which button
            // closed the sheet.
            sheet->FormatPage(kFormatVCD)->Combo(FormatField::VideoCodec)->setCurrentIndex(1);
            (c.ok ? sheet->OkButton() : sheet->CancelButton())->click();
        });
        // Returns true only when OK closed the sheet.
        EXPECT_EQ(ShowSettingsSheet(nullptr, formats, c.current), c.ok);
        EXPECT_EQ(shownPage, c.expectedPage);
        EXPECT_EQ(formats.Get(kFormatVCD)->GetVideoCodecSel(), c.ok ? 1 : 0);
        // This machine's burners, whatever they are, then the image file.
        EXPECT_EQ(lastDevice, DiscImageEntryText());
    }
}

// Checks the device-list builder and the image-entry test, then how out-of-range stored values are
// clamped on a page.
TEST(SettingsSheet, DeviceListEndsWithImageFileAndClampsStoredDevice) {
    const QStringList texts =
        DeviceListTexts({QStringLiteral("/dev/no-such-sr0"), QStringLiteral("/dev/no-such-sr1")});
    // The image-file entry is always appended last, and an empty burner list yields just that
    // entry.
    EXPECT_EQ(texts, (QStringList{"/dev/no-such-sr0", "/dev/no-such-sr1", DiscImageEntryText()}));
    EXPECT_EQ(DeviceListTexts({}), QStringList{DiscImageEntryText()});
    // The second argument is the burner count. As the cases show, index 1 of 2 is a burner, while
    // index 2 of 2 and index 0 of 0 are the image entry.
    EXPECT_FALSE(IsDiscImageDevice(1, 2));
    EXPECT_TRUE(IsDiscImageDevice(2, 2));
    EXPECT_TRUE(IsDiscImageDevice(0, 0));

    // A stored burner that is no longer there: the list shows the last entry, the image file,
    // and OK stores that. A damaged negative index shows the first entry.
    OutputFormats formats;
    // Stores a device past the end of the two-row kOneBurner list and a negative aspect.
    FormatSelection svcd = formats.Get(kFormatSVCD)->Selection();
    svcd.device = 5;
    svcd.aspect = -4;
    formats.Get(kFormatSVCD)->SetSelection(svcd);
    CSettingsSheet sheet;
    sheet.AddFfmpegPages(formats, kOneBurner);
    const COutputFormatPage* page = sheet.FormatPage(kFormatSVCD);
    // The device past the end shows the last entry, the image file, and the negative aspect shows
    // the first row.
    EXPECT_EQ(page->Combo(FormatField::Device)->currentText(), DiscImageEntryText());
    EXPECT_EQ(page->Combo(FormatField::Aspect)->currentText(), QStringLiteral("Auto"));
    sheet.OkButton()->click();
    // OK stores the clamped rows: 1 is the image file in kOneBurner, and 0 is "Auto".
    EXPECT_EQ(formats.Get(kFormatSVCD)->GetDevice(), 1);
    EXPECT_EQ(formats.Get(kFormatSVCD)->Selection().aspect, 0);
}
