#include "engine/TitleEncoding.h"

#include "engine/DvdPicture.h"
#include "engine/SourcePicture.h"

TitleEncoding FitTitleEncoding(const EncodingParameters& parameters, const QString& inputPath) {
    TitleEncoding encoding;
    encoding.parameters = parameters;
    // A DVD title states the picture's shape; a source of another shape gets black bars.
    if (parameters.targetKind && QString::fromWCharArray(parameters.targetKind) == QLatin1String("dvd")) {
        const SourceFacts facts = ProbeSourceFacts(inputPath);
        const DvdPictureFit fit = FitDvdPicture(parameters, facts.displayAspect);
        encoding.parameters.aspect = fit.aspect;
        // Interlaced stays interlaced; film and double-rate pictures become fields.
        const DvdMotionFit motion = FitDvdMotion(encoding.parameters, fit.filter, facts.fieldOrder, facts.frameRate);
        encoding.parameters.fieldOrder = motion.fieldOrder;
        encoding.videoFilter = motion.filter;
    }
    return encoding;
}

QString PassLogPrefix(const QString& outputPath) { return outputPath + QStringLiteral(".pass"); }

std::vector<EncoderOption> TitleEncoderOptions(const TitleEncoding& encoding, const QString& inputPath,
                                               const QString& outputPath, const EncoderPass& pass) {
    std::vector<EncoderOption> options =
        EncoderOptions(encoding.parameters, inputPath, outputPath, encoding.videoFilter, pass);
    options.insert(options.end() - 1, encoding.extraOptions.begin(), encoding.extraOptions.end());
    return options;
}
