#include "engine/TitleEncoding.h"

#include "engine/DvdPicture.h"
#include "engine/SourcePicture.h"

TitleEncoding FitTitleEncoding(const EncodingParameters& parameters, const QString& inputPath) {
    TitleEncoding encoding;
    encoding.parameters = parameters;
    // A DVD title states the picture's shape, a video CD's is 4:3; a source of another shape
    // gets black bars.
    const QString kind = parameters.targetKind ? QString::fromWCharArray(parameters.targetKind) : QString();
    if (kind == QLatin1String("dvd") || kind == QLatin1String("vcd") || kind == QLatin1String("svcd")) {
        const DvdPictureFit fit = FitDvdPicture(parameters, ProbeSourceFacts(inputPath).displayAspect);
        encoding.parameters.aspect = fit.aspect;
        encoding.videoFilter = fit.filter;
    }
    return encoding;
}

std::vector<EncoderOption> TitleEncoderOptions(const TitleEncoding& encoding, const QString& inputPath,
                                               const QString& outputPath) {
    std::vector<EncoderOption> options = EncoderOptions(encoding.parameters, inputPath, outputPath, encoding.videoFilter);
    options.insert(options.end() - 1, encoding.extraOptions.begin(), encoding.extraOptions.end());
    return options;
}
