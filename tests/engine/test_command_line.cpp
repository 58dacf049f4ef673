// The encoder's arguments: the logged text and the argument vector the encoder gets.
#include "EngineTestSupport.h"

#include "engine/ConversionProgress.h"
#include "engine/DvdPicture.h"
#include "engine/EncoderArguments.h"
#include "engine/ExternalConverter.h"
#include "engine/FfmpegProcess.h"
#include "engine/TitleEncoding.h"

#include <cstdlib>

using namespace enginetest;

namespace {

// Parameters for a PAL DVD target at 720x576 with a 16:9 picture, AC3 audio and explicit bit
// rates; PalVcd and PalSvcdNoSize start from a copy of it, so they keep its channel count and
// rates unless they change them.
EncodingParameters PalDvd() {
    EncodingParameters p;
    p.targetKind = L"dvd";
    p.videoCodec = L"pal-dvd";
    p.width = 720;
    p.height = 576;
    p.aspect = L"16:9";
    p.channels = 2;
    p.videoBitRate = 5000000;
    p.audioCodec = L"ac3";
    p.audioBitRate = 192000;
    return p;
}

// The rates copied from PalDvd are still set here, yet the expected VCD text and vector below
// carry no -vb, -acodec or -ab: with a VCD target those options are left out of the line.
EncodingParameters PalVcd() {
    EncodingParameters p = PalDvd();
    p.targetKind = L"vcd";
    p.videoCodec = L"pal-vcd";
    p.width = 352;
    p.height = 288;
    p.aspect = L"4:3";
    return p;
}

EncodingParameters PalSvcdNoSize() {
    EncodingParameters p = PalDvd();
    p.targetKind = L"svcd";
    p.videoCodec = L"pal-svcd";
    // A zero size and a null aspect leave both to the target; the DvdPicture cases show the
    // standard SVCD frame then being 480x576.
    p.width = p.height = 0;
    p.aspect = nullptr;
    return p;
}

// One row of the table: a name for SCOPED_TRACE, the parameters, the expected logged text and the
// expected argument vector.
struct CommandCase {
    const char* name;
    EncodingParameters parameters;
    const char* text;
    QStringList arguments;
};

} // namespace

TEST(CommandLine, TextAndArgumentVectorPerFormat) {
    // Width and height 0 mean the source's size: the expected output simply has no "-s".
    EncodingParameters originalSize = AviParameters();
    originalSize.width = originalSize.height = 0;
    EncodingParameters bestQuality = AviParameters();
    // With a quality scale of 1 the expected output has no "-qscale" at all.
    bestQuality.qualityScale = 1;

    // In the logged text each option name is padded to ten columns ("-i" plus eight blanks) and
    // paths are quoted; the vector holds the bare tokens with no padding or quotes.
    const QStringList aviHead{"-i",    "/v/in.mp4", "-f",  "avi",     "-vcodec", "mpeg4",
                              "-vtag", "DIVX",      "-vb", "1000000", "-r",      "25/1"};
    const QStringList aviAudio{"-acodec", "libmp3lame", "-ac", "2", "-ab", "128000"};
    // The output comes last in every case, after "-y".
    const QStringList out{"-y", "/v/out.avi"};
    const CommandCase cases[] = {
        {"AVI DIVX", AviParameters(),
         " -i        \"/v/in.mp4\" -f        avi -vcodec   mpeg4 -vtag     DIVX -vb       1000000 -r        "
         "25/1"
         " -qscale   7  -acodec   libmp3lame -ac       2 -ab       128000 -s        640x480 -y        "
         "\"/v/out.avi\"",
         aviHead + QStringList{"-qscale", "7"} + aviAudio + QStringList{"-s", "640x480"} + out},
        {"original size", originalSize,
         " -i        \"/v/in.mp4\" -f        avi -vcodec   mpeg4 -vtag     DIVX -vb       1000000 -r        "
         "25/1"
         " -qscale   7  -acodec   libmp3lame -ac       2 -ab       128000 -y        \"/v/out.avi\"",
         aviHead + QStringList{"-qscale", "7"} + aviAudio + out},
        {"quality scale 1", bestQuality,
         " -i        \"/v/in.mp4\" -f        avi -vcodec   mpeg4 -vtag     DIVX -vb       1000000 -r        "
         "25/1"
         " -acodec   libmp3lame -ac       2 -ab       128000 -s        640x480 -y        \"/v/out.avi\"",
         aviHead + aviAudio + QStringList{"-s", "640x480"} + out},
        {"PAL DVD", PalDvd(),
         " -i        \"/v/in.mp4\" -target   pal-dvd  -s        720x576  -aspect   16:9  -ac       2 "
         " -vb       5000000  -acodec   ac3  -ab       192000  -y        \"/v/out.avi\"",
         QStringList{"-i", "/v/in.mp4", "-target", "pal-dvd", "-s", "720x576", "-aspect", "16:9", "-ac", "2",
                     "-b:v", "5000000", "-acodec", "ac3", "-ab", "192000"} +
             out},
        {"PAL VCD", PalVcd(),
         " -i        \"/v/in.mp4\" -target   pal-vcd  -s        352x288  -aspect   4:3  -ac       2 "
         " -y        \"/v/out.avi\"",
         QStringList{"-i", "/v/in.mp4", "-target", "pal-vcd", "-s", "352x288", "-aspect", "4:3", "-ac", "2"} +
             out},
    };
    // The DVD target sets the video stream's rate, which "-vb" would not override: the vector
    // gives "-b:v" for the text's "-vb".
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No receiver is given; only the two renderings of the arguments are compared.
        const ExternalConverter converter("/v/in.mp4", "/v/out.avi", c.parameters, nullptr);
        EXPECT_EQ(c.text, S(converter.GetCommandLine()));
        EXPECT_EQ(c.arguments, converter.GetArguments());
    }
}

TEST(CommandLine, FullCommandLineStartsWithQuotedEncoder) {
    // This is a plain TEST with no fixture TearDown, so the override is cleared by hand right
    // after the process is built.
    SetEncoderPath("/opt/enc/ffmpeg");
    const ExternalConverter converter("/v/in.mp4", "/v/out.avi", AviParameters(), nullptr);
    const FfmpegProcess process(converter.GetCommandLine(), converter.GetArguments(), nullptr, 0);
    SetEncoderPath(QString());
    // Two blanks follow the quoted encoder because the converter's text already begins with a
    // blank of its own.
    EXPECT_EQ("\"/opt/enc/ffmpeg\"  -i        \"/v/in.mp4\" -f        avi -vcodec   mpeg4",
              S(process.CommandLine().left(70)));
    EXPECT_EQ(S("\"/opt/enc/ffmpeg\" " + converter.GetCommandLine()), S(process.CommandLine()));
}

// An absolute path passes through unchanged, quotes and "$" included. Every relative one gets
// "./", even the harmless "clip.mp4", so a leading "-" can never read as an option and "http:"
// never as a protocol.
TEST(CommandLine, PathsCannotBecomeOptionsOrProtocols) {
    const struct {
        const char* path;
        const char* argument;
    } cases[] = {
        {"/v/-i x \"q\" $HOME.mp4", "/v/-i x \"q\" $HOME.mp4"}, // absolute: passed as it is
        {"-y.mp4", "./-y.mp4"},
        {"http:evil.mp4", "./http:evil.mp4"},
        {"clip.mp4", "./clip.mp4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.argument, S(EncoderPathArgument(c.path))) << c.path;
}

// Lookup order: the SetEncoderPath override first, then the TROVIK_FFMPEG variable, then the
// ffmpeg found on PATH.
TEST(EncoderLocation, OverrideEnvironmentThenPath) {
    SetEncoderPath("/x/fake");
    EXPECT_EQ("/x/fake", S(GetEncoderPath()));
    SetEncoderPath(QString());
    // The last argument 1 overwrites any value already in the environment.
    setenv("TROVIK_FFMPEG", "/y/other", 1);
    EXPECT_EQ("/y/other", S(GetEncoderPath()));
    // Removed before the last check, since a variable left set would hide the PATH lookup.
    unsetenv("TROVIK_FFMPEG");
    // Nothing beside the test program: the one on PATH.
    EXPECT_EQ(S(testenv::FfmpegPath()), S(GetEncoderPath()));
}

// The text and the vector are two renderings of one option list: a relative path with a
// blank is quoted as it is in the text and made safe ("./") in the vector.
TEST(CommandLine, TextAndVectorRenderTheSameOptions) {
    // One option list from which both renderings below are produced, so they cannot name different
    // options.
    const auto options = EncoderOptions(PalVcd(), "-in put.mp4", "out dir/x.mpg");
    EXPECT_EQ(S(" -i        \"-in put.mp4\" -target   pal-vcd  -s        352x288  -aspect   4:3  -ac       2 "
                " -y        \"out dir/x.mpg\""),
              S(EncoderCommandText(options)));
    // The input is made safe with "./" even though it sits after "-i"; the output gets the same
    // treatment.
    EXPECT_EQ((QStringList{"-i", "./-in put.mp4", "-target", "pal-vcd", "-s", "352x288", "-aspect", "4:3", "-ac",
                           "2", "-y", "./out dir/x.mpg"}),
              EncoderArgumentVector(options));
}

// A DVD title states its picture's shape; a source of another shape is fitted in with black
// bars, never stretched.
TEST(DvdPicture, AspectAndBarsFollowTheSourceShape) {
    // A null aspect and zero size mean "Auto": the aspect and any bars come from the source's
    // shape.
    EncodingParameters autoPal = PalDvd();
    autoPal.aspect = nullptr;
    autoPal.width = autoPal.height = 0;
    EncodingParameters autoNtsc = autoPal;
    // Same as autoPal with an NTSC target, whose frame is 720x480.
    autoNtsc.videoCodec = L"ntsc-dvd";
    EncodingParameters wide = autoPal;
    wide.aspect = L"16:9";
    EncodingParameters narrow = autoPal;
    narrow.aspect = L"4:3";
    const struct {
        const char* name;
        EncodingParameters p;
        double source;
        const char* aspect; // nullptr: not given
        const char* filter;
    } cases[] = {
        {"auto 4:3", autoPal, 4.0 / 3, nullptr, ""},
        {"auto 4:3 within 3 %", autoPal, 1.37, nullptr, ""},
        {"auto unknown shape", autoPal, 0, nullptr, ""},
        {"auto 16:9", autoPal, 1280.0 / 720, "16:9", ""},
        {"auto 16:10 is wide", autoPal, 1.6, "16:9", "scale=648:576,pad=720:576:36:0"},
        {"auto 2.35:1", autoPal, 2.35, "16:9", "scale=720:436,pad=720:576:0:70"},
        {"auto 1:1", autoPal, 1.0, "4:3", "scale=540:576,pad=720:576:90:0"},
        {"auto 1:1 NTSC", autoNtsc, 1.0, "4:3", "scale=540:480,pad=720:480:90:0"},
        {"auto portrait 9:16", autoNtsc, 9.0 / 16, "4:3", "scale=304:480,pad=720:480:208:0"},
        {"16:9 chosen, 4:3 source", wide, 4.0 / 3, "16:9", "scale=540:576,pad=720:576:90:0"},
        {"4:3 chosen, 16:9 source", narrow, 16.0 / 9, "4:3", "scale=720:432,pad=720:576:0:72"},
        {"VCD of a 4:3 source", PalVcd(), 4.0 / 3, "4:3", ""},
        {"VCD of a 16:9 source", PalVcd(), 16.0 / 9, "4:3", "scale=352:216,pad=352:288:0:36"},
        {"VCD of a square source", PalVcd(), 1.0, "4:3", "scale=264:288,pad=352:288:44:0"},
        {"SVCD of a portrait source, standard frame", PalSvcdNoSize(), 9.0 / 16, "4:3",
         "scale=202:576,pad=480:576:138:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DvdPictureFit fit = FitDvdPicture(c.p, c.source);
        EXPECT_EQ(c.aspect ? QString::fromLatin1(c.aspect) : QString(),
                  fit.aspect ? QString::fromWCharArray(fit.aspect) : QString());
        EXPECT_EQ(QString::fromLatin1(c.filter), fit.filter);
    }
}

// The same, from real sources through the command line: a 4:3 source on "Auto" keeps the
// line exactly as it was, a wide one gets -aspect 16:9, a square one bars after -aspect.
TEST(DvdPicture, CommandLineOfSourcesOfEachShape) {
    // Builds a one-second test clip of the given size at 5 frames per second, named after that
    // size.
    const auto clip = [](const char* size) {
        return testenv::MakeClip(QStringLiteral("shape_%1.mp4").arg(QLatin1String(size)),
                                 {"-f", "lavfi", "-i", QStringLiteral("testsrc=size=%1:rate=5:duration=1").arg(QLatin1String(size))});
    };
    EncodingParameters p = PalDvd();
    p.aspect = nullptr;
    p.width = p.height = 0;
    // The part of the line after the aspect and filter, the same for every shape.
    const QString tail = " -ac       2  -vb       5000000  -acodec   ac3  -ab       192000  -y        \"/v/o.mpg\"";
    const struct {
        const char* size;
        QString middle;
    } cases[] = {
        {"640x480", ""},
        {"1280x720", " -aspect   16:9 "},
        {"200x200", " -aspect   4:3  -vf       scale=540:576,pad=720:576:90:0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const QString in = clip(c.size);
        const ExternalConverter converter(in, "/v/o.mpg", p, nullptr);
        // Each middle brings its own blanks; when it is empty the blank after "pal-dvd" and the
        // one starting the tail give two in a row.
        EXPECT_EQ(S(" -i        \"" + in + "\" -target   pal-dvd " + c.middle + tail), S(converter.GetCommandLine()));
    }
}

// An output handed over as "/dev/fd/N" has no extension to pick the format by: the format of
// the final name's extension is named, unless the arguments name one already.
TEST(CommandLine, OutputThroughADescriptorKeepsItsFormat) {
    const struct {
        QStringList arguments;
        const char* finalName;
        QStringList expected;
    } cases[] = {
        {{"-i", "/in.mp4", "-y", "/o/.part.clip.mpg"}, "/o/clip.mpg", {"-i", "/in.mp4", "-f", "mpeg", "-y", "/dev/fd/7"}},
        {{"-i", "/in.mp4", "-y", "/o/x.avi"}, "/o/x.avi", {"-i", "/in.mp4", "-f", "avi", "-y", "/dev/fd/7"}},
        {{"-i", "/in.mp4", "-y", "/o/x.wmv"}, "/o/x.wmv", {"-i", "/in.mp4", "-f", "asf", "-y", "/dev/fd/7"}},
        {{"-i", "/in.mp4", "-f", "rm", "-y", "/o/x.rm"}, "/o/x.rm", {"-i", "/in.mp4", "-f", "rm", "-y", "/dev/fd/7"}},
        {{"-i", "/in.mp4", "-target", "pal-dvd", "-y", "/o/x.mpg"}, "/o/x.mpg",
         {"-i", "/in.mp4", "-target", "pal-dvd", "-y", "/dev/fd/7"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, WithOutputDescriptor(c.arguments, QStringLiteral("/dev/fd/7"), QLatin1String(c.finalName)))
            << c.finalName;
}

// A DVD title keeps every audio stream of its source, each a track of its own, in order.
TEST(DvdPicture, EveryAudioStreamOfTheSourceIsMapped) {
    // Three lavfi inputs mapped in order give a source whose stream 0 is video and whose streams 1
    // and 2 are two separate audio tracks.
    const QString in = testenv::MakeClip("two_audio.mkv", {"-f", "lavfi", "-i", "testsrc=size=640x480:rate=5:duration=1", "-f", "lavfi",
                                                           "-i", "sine=duration=1", "-f", "lavfi", "-i", "sine=frequency=880:duration=1",
                                                           "-map", "0", "-map", "1", "-map", "2", "-c:v", "mpeg4", "-c:a", "mp2"});
    EncodingParameters p = PalDvd();
    p.aspect = nullptr;
    const ExternalConverter converter(in, "/v/o.mpg", p, nullptr);
    // The first video stream is mapped, then each audio stream by its index in the source, all
    // placed just before "-y".
    EXPECT_TRUE(converter.GetCommandLine().contains(" -map      0:v:0  -map      0:1  -map      0:2  -y "))
        << converter.GetCommandLine().toStdString();
    // Chosen for the title: only the second one, in place of the others.
    TitleEncoding chosen = FitTitleEncoding(p, in);
    // Setting the list to {2} replaces the default maps, so only stream 0:2 follows the video.
    SetAudioMaps(chosen, {2});
    EXPECT_TRUE(EncoderCommandText(TitleEncoderOptions(chosen, in, "/v/o.mpg")).contains(" -map      0:v:0  -map      0:2  -y "));
}
