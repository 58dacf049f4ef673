#include "engine/EncoderArguments.h"

#include <cwchar>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

QString Text(const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); }

bool IsDvd(const EncodingParameters& p) { return p.targetKind && std::wcscmp(p.targetKind, L"dvd") == 0; }

} // namespace

std::vector<EncoderOption> EncoderOptions(const EncodingParameters& p, const QString& inputPath,
                                          const QString& outputPath, const QString& videoFilter) {
    std::vector<EncoderOption> options;
    const auto add = [&options](const char* keyword, const QString& value, bool blankAfter = false) {
        options.push_back({QLatin1String(keyword), value, false, blankAfter});
    };
    options.push_back({QStringLiteral("-i"), inputPath, true, false});
    const QString size = QString::number(p.width) + QLatin1Char('x') + QString::number(p.height);
    const bool hasSize = p.width > 0 && p.height > 0;
    if (!p.targetKind) {
        if (p.format)
            add("-f", Text(p.format));
        if (p.videoCodec)
            add("-vcodec", Text(p.videoCodec));
        if (p.videoTag)
            add("-vtag", Text(p.videoTag));
        if (p.videoBitRate != 0)
            add("-vb", QString::number(p.videoBitRate));
        if (p.frameRateNum != 0)
            add("-r", QString::number(p.frameRateNum) + QLatin1Char('/') + QString::number(p.frameRateDen));
        if (p.qualityScale > 1)
            add("-qscale", QString::number(p.qualityScale), true);
        if (p.audioCodec)
            add("-acodec", Text(p.audioCodec));
        if (p.channels != 0)
            add("-ac", QString::number(p.channels));
        if (p.audioBitRate != 0)
            add("-ab", QString::number(p.audioBitRate));
        if (hasSize)
            add("-s", size);
    } else {
        // A disc target: the encoder's preset does the rest.
        add("-target", Text(p.videoCodec), true);
        if (hasSize)
            add("-s", size, true);
        if (p.qualityScale > 1)
            add("-qscale", QString::number(p.qualityScale), true);
        if (p.aspect)
            add("-aspect", Text(p.aspect), true);
        if (!videoFilter.isEmpty())
            add("-vf", videoFilter, true);
        if (p.channels != 0)
            add("-ac", QString::number(p.channels), true);
        if (IsDvd(p) && p.videoBitRate != 0)
            add("-vb", QString::number(p.videoBitRate), true);
        if (IsDvd(p) && p.audioCodec)
            add("-acodec", Text(p.audioCodec), true);
        if (IsDvd(p) && p.audioBitRate != 0)
            add("-ab", QString::number(p.audioBitRate), true);
    }
    options.push_back({QStringLiteral("-y"), outputPath, true, false});
    return options;
}

QStringList EncoderArgumentVector(const std::vector<EncoderOption>& options) {
    QStringList args;
    for (const EncoderOption& o : options)
        args << o.keyword << (o.isPath ? EncoderPathArgument(o.value) : o.value);
    return args;
}

QString EncoderCommandText(const std::vector<EncoderOption>& options) {
    QString line;
    for (const EncoderOption& o : options) {
        line += (QLatin1Char(' ') + o.keyword).leftJustified(11, QLatin1Char(' '));
        line += o.isPath ? QLatin1Char('"') + o.value + QLatin1Char('"') : o.value;
        if (o.blankAfter)
            line += QLatin1Char(' ');
    }
    return line;
}

QString EncoderPathArgument(const QString& path) {
    if (path.startsWith(QLatin1Char('/')))
        return path;
    return QStringLiteral("./") + path;
}

QString MuxerForFileName(const QString& fileName) {
    const QByteArray name = fileName.toUtf8();
    const AVOutputFormat* format = av_guess_format(nullptr, name.constData(), nullptr);
    if (!format || !format->name)
        return {};
    // Some muxers have several names ("matroska,webm"): the first one is the one to ask for.
    return QString::fromLatin1(format->name).section(QLatin1Char(','), 0, 0);
}

QStringList WithOutputDescriptor(QStringList arguments, const QString& fdPath, const QString& finalPath) {
    const qsizetype output = arguments.lastIndexOf(QStringLiteral("-y"));
    if (output < 0 || output + 1 >= arguments.size())
        return arguments;
    arguments[output + 1] = fdPath;
    if (!arguments.contains(QStringLiteral("-f")) && !arguments.contains(QStringLiteral("-target"))) {
        const QString muxer = MuxerForFileName(finalPath);
        if (!muxer.isEmpty())
            arguments.insert(output, muxer), arguments.insert(output, QStringLiteral("-f"));
    }
    return arguments;
}
