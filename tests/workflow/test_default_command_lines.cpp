// What a user gets on first run: every format's defaults, through the command-line builder.
#include "engine/ExternalConverter.h"
#include "formats/OutputFormats.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
QString CommandLineOf(OutputFormats& formats, int index, const char* out) {
    ExternalConverter c(QStringLiteral("/in/clip.mp4"), QString::fromLatin1(out),
                        formats.Get(index)->GetEncodingParameters(), nullptr);
    return c.GetCommandLine();
}
} // namespace

TEST(DefaultCommandLines, FirstRunTextsOfAviAndPalDvd) {
    OutputFormats formats;
    formats.SetVideoQuality(9); // the slider's default: best quality, no -qscale
    EXPECT_EQ(QStringLiteral(" -i        \"/in/clip.mp4\" -f        avi -vcodec   mpeg4 -vtag     DIVX -vb       1800000"
                             " -r        25/1 -acodec   libmp3lame -ac       2 -ab       128000"
                             " -y        \"/out/clip_new.avi\""),
              CommandLineOf(formats, 0, "/out/clip_new.avi"));
    formats.Get(4)->SetIndex(FormatField::VideoCodec, 1); // the TV standard: PAL
    // Disc pieces each end with a blank, so two blanks stand between them.
    EXPECT_EQ(QStringLiteral(" -i        \"/in/clip.mp4\" -target   pal-dvd  -ac       2  -vb       8000000 "
                             " -acodec   mp2  -ab       224000  -y        \"/tmp/0.mpg\""),
              CommandLineOf(formats, 4, "/tmp/0.mpg"));
}

// An NTSC DVD carries AC-3 sound: the first run's MP2 becomes AC-3 at the chosen bit rate;
// PAL keeps MP2 (above).
TEST(DefaultCommandLines, NtscDvdSoundIsAc3) {
    OutputFormats formats;
    formats.SetVideoQuality(9);
    EXPECT_EQ(formats.Get(4)->GetVideoCodecSel(), 0); // first run: NTSC
    EXPECT_EQ(QStringLiteral(" -i        \"/in/clip.mp4\" -target   ntsc-dvd  -ac       2  -vb       8000000 "
                             " -acodec   ac3  -ab       224000  -y        \"/tmp/0.mpg\""),
              CommandLineOf(formats, 4, "/tmp/0.mpg"));
}

TEST(DefaultCommandLines, QualityStepGivesQscale) {
    OutputFormats formats;
    formats.SetVideoQuality(0);
    EXPECT_TRUE(CommandLineOf(formats, 1, "/o.mpg").contains(QStringLiteral(" -qscale   31 ")));
    formats.SetVideoQuality(9);
    EXPECT_FALSE(CommandLineOf(formats, 1, "/o.mpg").contains(QStringLiteral("-qscale")));
}
