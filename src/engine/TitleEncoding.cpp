#include "engine/TitleEncoding.h"

#include "engine/DvdPicture.h"
#include "engine/SourcePicture.h"

TitleEncoding FitTitleEncoding(const EncodingParameters& parameters, const QString& inputPath) {
    TitleEncoding encoding;
    encoding.parameters = parameters;
    // A DVD title states the picture's shape; a source of another shape gets black bars.
    if (parameters.targetKind && QString::fromWCharArray(parameters.targetKind) == QLatin1String("dvd")) {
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
