// Pictures keep their shape: the frame resizer, the centring of a picture in a frame
// buffer, and the sizes an output rounds to for encoders with size rules.
#include "VideoLibClips.h"

#include "support/TestEnv.h"
#include "workflow/videolib/ConvertFile.h"
#include "workflow/videolib/FrameGeometry.h"
#include "workflow/videolib/FrameResizer.h"
#include "workflow/videolib/OutputProfiles.h"

#include <gtest/gtest.h>

using namespace videolib;

namespace {

bool IsBlack(Pixel p) {
    return RedOf(p) < 40 && GreenOf(p) < 40 && BlueOf(p) < 40;
}
bool IsWhite(Pixel p) {
    return RedOf(p) > 215 && GreenOf(p) > 215 && BlueOf(p) > 215;
}
constexpr Pixel kWhite = 0xffffffffu;

struct ResizeCase {
    const char* name;
    QSize picture;
    QSize target;
    double targetPixelAspect;
    QSize resized;              // size Resize returns
    QList<QPoint> black, white; // pixels of Fit's frame
};

TEST(FrameResizer, KeepsTheShapeAndFitCentresWithBlackBars) {
    const ResizeCase cases[] = {
        // 16:9 into a square-pixel 4:3 frame: bars above and below.
        {"letterbox",
         {640, 360},
         {640, 480},
         1.0,
         {640, 360},
         {{320, 10}, {320, 470}},
         {{320, 240}, {2, 70}}},
        // 16:9 into a PAL DVD frame (720 x 576 shown as 4:3): 432 picture lines.
        {"dvd_pal",
         {1280, 720},
         {720, 576},
         16.0 / 15.0,
         {720, 432},
         {{360, 71}, {360, 505}},
         {{360, 73}, {360, 502}}},
        // 4:3 into 16:9: bars left and right.
        {"pillarbox",
         {400, 300},
         {640, 360},
         1.0,
         {480, 360},
         {{79, 180}, {561, 180}},
         {{81, 180}, {558, 180}}},
    };
    FrameResizer resizer;
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Picture white(c.picture);
        white.fill(kWhite);
        const Picture resized =
            resizer.Resize(white, c.target.width(), c.target.height(), 1.0, c.targetPixelAspect);
        EXPECT_EQ(resized.size(), c.resized);
        const Picture fitted =
            resizer.Fit(white, c.target.width(), c.target.height(), 1.0, c.targetPixelAspect);
        ASSERT_EQ(fitted.size(), c.target);
        for (const QPoint& p : c.black)
            EXPECT_TRUE(IsBlack(fitted.pixel(p))) << p.x() << "," << p.y();
        for (const QPoint& p : c.white)
            EXPECT_TRUE(IsWhite(fitted.pixel(p))) << p.x() << "," << p.y();
    }
}

TEST(FrameResizer, CentreFrameSplitsOddMarginsLeftAndTopRoundedDown) {
    Picture picture(3, 1);
    picture.fill(kWhite);
    Picture buffer(6, 4);
    buffer.fill(0xffff0000u); // old content must not survive in the margins
    CentreFrame(picture, buffer);
    // width difference 3: left 1, right 2; height difference 3: top 1, bottom 2.
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(buffer.pixel(x, y), (y == 1 && x >= 1 && x <= 3) ? kWhite : 0u)
                << x << "," << y;
}

TEST(FrameGeometry, RoundsUpToTheEncodersMultipleAndScalesDownBeyondItsMaximum) {
    EXPECT_EQ(ValidFrameSize({640, 360}, SizeRuleFor("rv10")), QSize(640, 368));
    EXPECT_EQ(ValidFrameSize({642, 362}, SizeRuleFor("rv20")), QSize(644, 364));
    EXPECT_EQ(ValidFrameSize({641, 361}, SizeRuleFor("wmv2")), QSize(642, 362));
    EXPECT_EQ(ValidFrameSize({720, 576}, SizeRuleFor("mpeg2video")), QSize(720, 576));
    // 1920 x 1080 for RealVideo (at most 1280 x 720): scaled, still a multiple of 16.
    const QSize big = ValidFrameSize({1920, 1080}, SizeRuleFor("rv10"));
    EXPECT_LE(big.width(), 1280);
    EXPECT_LE(big.height(), 720);
    EXPECT_EQ(big.width() % 16, 0);
    EXPECT_EQ(big.height() % 16, 0);
}

TEST(FrameFitting, RealVideo1OriginalSizeOf640x360IsPaddedTo640x368) {
    // The encoder refuses 640 x 360 (not a multiple of 16); the library rounds up and
    // pads instead of failing.
    const QString output = testenv::ScratchDir("rv10") + "/out.rm";
    OutputSettings s = RmOutputSettings(2);
    ASSERT_EQ(s.video.encoder, "rv10");
    ASSERT_EQ(s.video.width, 0); // "Original Size"
    const VideoResult r = ConvertFile(vltest::ClipWhiteVideoOnly(), output, s);
    ASSERT_TRUE(r.Ok()) << r.text.toStdString();
    const QJsonObject video = vltest::StreamOf(vltest::Probe(output), "video");
    EXPECT_EQ(video.value("codec_name").toString(), "rv10");
    EXPECT_EQ(video.value("width").toInt(), 640);
    EXPECT_EQ(video.value("height").toInt(), 368);
    const Picture picture = vltest::PictureAt(output, 1.0);
    ASSERT_EQ(picture.size(), QSize(640, 368));
    EXPECT_TRUE(IsBlack(picture.pixel(320, 1)));
    EXPECT_TRUE(IsBlack(picture.pixel(320, 366)));
    EXPECT_TRUE(IsWhite(picture.pixel(320, 184)));
    EXPECT_TRUE(IsWhite(picture.pixel(2, 184)));
}

TEST(FrameFitting, DiscOutputLetterboxes16By9InThe4By3Frame) {
    const QString output = testenv::ScratchDir("dvd") + "/out.mpg";
    ASSERT_TRUE(
        ConvertFile(vltest::ClipWhiteVideoOnly(), output, DiscOutputSettings(OutputType::Dvd, true, 5000))
            .Ok());
    const Picture picture = vltest::PictureAt(output, 1.0);
    ASSERT_EQ(picture.size(), QSize(720, 576));
    // Shown as 4:3, a 16:9 picture fills 432 of the 576 lines: bars of 72 lines.
    EXPECT_TRUE(IsBlack(picture.pixel(360, 60)));
    EXPECT_TRUE(IsBlack(picture.pixel(360, 516)));
    EXPECT_TRUE(IsWhite(picture.pixel(360, 84)));
    EXPECT_TRUE(IsWhite(picture.pixel(360, 492)));
    EXPECT_TRUE(IsWhite(picture.pixel(4, 288)));
}

} // namespace
