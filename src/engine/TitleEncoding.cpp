/*
 * Builds the encoder settings of one title. FitTitleEncoding probes the source and adjusts aspect,
 * video filter, field order and audio maps for the target. SetAudioMaps rewrites the -map options.
 * TitleEncoderOptions splices the extra options into the list that EncoderOptions makes.
 */
#include "engine/TitleEncoding.h"

#include "engine/DvdPicture.h"
#include "engine/SourcePicture.h"
#include "engine/SourceTracks.h"
#include "shell/Log.h"

#include <algorithm>

TitleEncoding FitTitleEncoding(const EncodingParameters& parameters, const QString& inputPath) {
    TitleEncoding encoding;
    encoding.parameters = parameters;
    // A DVD title states the picture's shape, a video CD's is 4:3; a source of another shape
    // gets black bars.
    const QString kind = parameters.targetKind ? QString::fromWCharArray(parameters.targetKind) : QString();
    // A null target kind gives an empty kind: no probing, and the parameters stay unchanged.
    const bool disc = kind == QLatin1String("dvd") || kind == QLatin1String("vcd") || kind == QLatin1String("svcd");
    const SourceFacts facts = disc ? ProbeSourceFacts(inputPath) : SourceFacts{};
    if (disc) {
        const DvdPictureFit fit = FitDvdPicture(parameters, facts.displayAspect);
        encoding.parameters.aspect = fit.aspect;
        encoding.videoFilter = fit.filter;
    }
    if (kind == QLatin1String("dvd")) {
        // Interlaced stays interlaced; film and double-rate pictures become fields.
        const DvdMotionFit motion =
            FitDvdMotion(encoding.parameters, encoding.videoFilter, facts.fieldOrder, facts.frameRate);
        encoding.parameters.fieldOrder = motion.fieldOrder;
        encoding.videoFilter = motion.filter;
        // Every audio stream that can be decoded (at most eight) is a track of the title.
        const SourceTracks tracks = ProbeSourceTracks(inputPath);
        // With an unreadable source or no audio, no -map option is added.
        if (tracks.readable && !tracks.audio.empty()) {
            SetAudioMaps(encoding, DefaultAudioStreams(tracks));
            for (const SourceStream& s : tracks.audio)
                if (!s.usable)
                    WriteLog(L"Audio stream %d (%s) of %s cannot be decoded; it is left out.", s.index, s.codec, inputPath);
            if (int(tracks.audio.size()) > kDvdMaxAudioTracks)
                WriteLog(L"%s has %d audio streams; the first %d are kept.", inputPath, int(tracks.audio.size()),
                         kDvdMaxAudioTracks);
        }
    }
    return encoding;
}

void SetAudioMaps(TitleEncoding& encoding, const std::vector<int>& audioStreams) {
    auto& extra = encoding.extraOptions;
    // Every earlier -map is removed, so calling again replaces the choice rather than adding to
    // it.
    extra.erase(std::remove_if(extra.begin(), extra.end(), [](const EncoderOption& o) { return o.keyword == QLatin1String("-map"); }),
                extra.end());
    // Streams {1, 3} give -map 0:v:0 -map 0:1 -map 0:3, placed at the front of the extra options.
    std::vector<EncoderOption> maps{{QStringLiteral("-map"), QStringLiteral("0:v:0"), false, true}};
    for (int stream : audioStreams)
        maps.push_back({QStringLiteral("-map"), QStringLiteral("0:%1").arg(stream), false, true});
    extra.insert(extra.begin(), maps.begin(), maps.end());
}

QString PassLogPrefix(const QString& outputPath) { return outputPath + QStringLiteral(".pass"); }

std::vector<EncoderOption> TitleEncoderOptions(const TitleEncoding& encoding, const QString& inputPath,
                                               const QString& outputPath, const EncoderPass& pass) {
    std::vector<EncoderOption> options =
        EncoderOptions(encoding.parameters, inputPath, outputPath, encoding.videoFilter, pass);
    // The extras go before the last entry, which the header calls the output, so that list must
    // not be empty.
    options.insert(options.end() - 1, encoding.extraOptions.begin(), encoding.extraOptions.end());
    return options;
}
