// videolib-convert: converts one file with the in-process video library, for timing
// it against the ffmpeg program (bench/videolib_vs_ffmpeg.sh) and for trying formats
// by hand.
//
//   videolib-convert [options] INPUT OUTPUT
//     --type avi|mpeg1|mpeg2|wmv|rm|dvd|vcd|svcd   (default mpeg2)
//     --pal | --ntsc            disc standard (default pal)
//     --vbitrate KBPS           video bit rate of MPEG and disc outputs (default 5000 for DVD, else 1150)
//     --abitrate KBPS           MPEG audio bit rate (default 224)
//     --fps F                   AVI and MPEG frame rate (default 25)
//     --channels 1|2            AVI and MPEG channels (default 2)
//     --compressor N            AVI compressor index (default 0)
//     --audio N                 AVI audio format index (default 1, MP3)
//     --profile N               WMV/RM profile index (default 0)
//     --part MS                 VCD/SVCD part length
//     --list                    prints the compressor and profile lists
#include "workflow/videolib/ConvertFile.h"
#include "workflow/videolib/OutputProfiles.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstring>

using namespace videolib;

namespace {
void List() {
    std::printf("AVI compressors:\n");
    for (int i = 0; i < AviCompressors().size(); ++i)
        std::printf("  %d  %s (%s)\n", i, qPrintable(AviCompressors()[i].name),
                    qPrintable(AviCompressors()[i].encoder));
    std::printf("AVI audio formats:\n");
    for (int i = 0; i < AviAudioFormatNames().size(); ++i)
        std::printf("  %d  %s%s\n", i, qPrintable(AviAudioFormatNames()[i]),
                    IsAviAudioAvailable(i) ? "" : " (missing)");
    std::printf("WMV profiles:\n");
    for (int i = 0; i < WmvProfiles().size(); ++i)
        std::printf("  %d  %s\n", i, WmvProfiles()[i].name.toUtf8().constData());
    std::printf("RM profiles:\n");
    for (int i = 0; i < RmProfiles().size(); ++i)
        std::printf("  %d  %s\n", i, RmProfiles()[i].name.toUtf8().constData());
}
} // namespace

int main(int argc, char** argv) {
    QString type = QStringLiteral("mpeg2");
    bool pal = true;
    int vbitrate = 0, abitrate = 224, channels = 2, compressor = 0, audio = 1, profile = 0;
    double fps = 25;
    qint64 part = 0;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool more = i + 1 < argc;
        if (!std::strcmp(a, "--list")) {
            List();
            return 0;
        } else if (!std::strcmp(a, "--pal")) {
            pal = true;
        } else if (!std::strcmp(a, "--ntsc")) {
            pal = false;
        } else if (!std::strcmp(a, "--type") && more) {
            type = QString::fromLocal8Bit(argv[++i]);
        } else if (!std::strcmp(a, "--vbitrate") && more) {
            vbitrate = std::atoi(argv[++i]);
        } else if (!std::strcmp(a, "--abitrate") && more) {
            abitrate = std::atoi(argv[++i]);
        } else if (!std::strcmp(a, "--fps") && more) {
            fps = std::atof(argv[++i]);
        } else if (!std::strcmp(a, "--channels") && more) {
            channels = std::atoi(argv[++i]);
        } else if (!std::strcmp(a, "--compressor") && more) {
            compressor = std::atoi(argv[++i]);
        } else if (!std::strcmp(a, "--audio") && more) {
            audio = std::atoi(argv[++i]);
        } else if (!std::strcmp(a, "--profile") && more) {
            profile = std::atoi(argv[++i]);
        } else if (!std::strcmp(a, "--part") && more) {
            part = std::atoll(argv[++i]);
        } else {
            files << QString::fromLocal8Bit(a);
        }
    }
    if (files.size() != 2) {
        std::fprintf(stderr,
                     "usage: videolib-convert [--type T] [options] INPUT OUTPUT (--list for the lists)\n");
        return 2;
    }
    OutputSettings s;
    if (type == QLatin1String("avi"))
        s = AviOutputSettings(compressor, fps, audio, channels);
    else if (type == QLatin1String("mpeg1") || type == QLatin1String("mpeg2"))
        s = MpegOutputSettings(type == QLatin1String("mpeg2") ? 1 : 0, fps, vbitrate > 0 ? vbitrate : 1150,
                               abitrate, channels);
    else if (type == QLatin1String("wmv"))
        s = WmvOutputSettings(profile);
    else if (type == QLatin1String("rm"))
        s = RmOutputSettings(profile);
    else if (type == QLatin1String("dvd"))
        s = DiscOutputSettings(OutputType::Dvd, pal, vbitrate > 0 ? vbitrate : 5000);
    else if (type == QLatin1String("vcd"))
        s = DiscOutputSettings(OutputType::Vcd, pal, vbitrate > 0 ? vbitrate : 1150);
    else if (type == QLatin1String("svcd"))
        s = DiscOutputSettings(OutputType::Svcd, pal, vbitrate > 0 ? vbitrate : 2500);
    else {
        std::fprintf(stderr, "unknown type %s\n", qPrintable(type));
        return 2;
    }
    s.partDurationMs = part;
    QStringList created;
    const VideoResult r = ConvertFile(files[0], files[1], s, {}, {}, &created);
    if (!r) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(StatusName(r.status)), qPrintable(r.text));
        return 1;
    }
    for (const QString& f : created)
        std::printf("%s\n", qPrintable(f));
    return 0;
}
