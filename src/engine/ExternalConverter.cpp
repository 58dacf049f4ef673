#include "engine/ExternalConverter.h"

#include "engine/ConversionHost.h"
#include "engine/FfmpegProcess.h"
#include "engine/MediaDuration.h"
#include "engine/OutputCheck.h"
#include "shell/Log.h"
#include "shell/PendingOutput.h"

#include <QFile>
#include <QFileInfo>

#include <cwchar>

namespace {
constexpr int kPathLimit = 259;

QString Text(const wchar_t* text) {
    return text ? QString::fromWCharArray(text) : QString();
}

// The fixed 11-character option piece: a blank, the option, blanks up to 11 characters.
QString Piece(const char* option) {
    return (QStringLiteral(" ") + QLatin1String(option)).leftJustified(11, QLatin1Char(' '));
}

QString Quoted(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}

bool IsDiscMode(const EncodingParameters& p) {
    return p.targetKind != nullptr;
}

bool IsDvd(const EncodingParameters& p) {
    return p.targetKind && std::wcscmp(p.targetKind, L"dvd") == 0;
}

} // namespace

QString EncoderPathArgument(const QString& path) {
    if (path.startsWith(QLatin1Char('/')))
        return path;
    return QStringLiteral("./") + path;
}

ExternalConverter::ExternalConverter(const QString& inputPath, const QString& outputPath,
                                     const EncodingParameters& parameters, PingReceiver* receiver)
    : Converter(receiver), m_inputPath(inputPath.left(kPathLimit)), m_outputPath(outputPath.left(kPathLimit)),
      m_parameters(parameters) {
    WriteLog(L"ExternalConverter constructor");
    m_duration = ProbeDurationSeconds(m_inputPath);
}

ExternalConverter::~ExternalConverter() = default;

QString ExternalConverter::GetCommandLine() const {
    WriteLog(L"ExternalConverter::GetCommandLine");
    return CommandLineFor(m_outputPath);
}

QString ExternalConverter::CommandLineFor(const QString& output) const {
    const EncodingParameters& p = m_parameters;
    QString line = Piece("-i") + Quoted(m_inputPath);
    if (!IsDiscMode(p)) {
        if (p.format)
            line += Piece("-f") + Text(p.format);
        if (p.videoCodec)
            line += Piece("-vcodec") + Text(p.videoCodec);
        if (p.videoTag)
            line += Piece("-vtag") + Text(p.videoTag);
        if (p.videoBitRate != 0)
            line += Piece("-vb") + QString::number(p.videoBitRate);
        if (p.frameRateNum != 0)
            line += Piece("-r") + QString::number(p.frameRateNum) + QLatin1Char('/') +
                    QString::number(p.frameRateDen);
        if (p.qualityScale > 1)
            line += Piece("-qscale") + QString::number(p.qualityScale) + QLatin1Char(' ');
        if (p.audioCodec)
            line += Piece("-acodec") + Text(p.audioCodec);
        if (p.channels != 0)
            line += Piece("-ac") + QString::number(p.channels);
        if (p.audioBitRate != 0)
            line += Piece("-ab") + QString::number(p.audioBitRate);
        if (p.width > 0 && p.height > 0)
            line += Piece("-s") + QString::number(p.width) + QLatin1Char('x') + QString::number(p.height);
    } else {
        line += Piece("-target") + Text(p.videoCodec) + QLatin1Char(' ');
        if (p.width > 0 && p.height > 0)
            line += Piece("-s") + QString::number(p.width) + QLatin1Char('x') + QString::number(p.height) +
                    QLatin1Char(' ');
        if (p.qualityScale > 1)
            line += Piece("-qscale") + QString::number(p.qualityScale) + QLatin1Char(' ');
        if (p.aspect)
            line += Piece("-aspect") + Text(p.aspect) + QLatin1Char(' ');
        if (p.channels != 0)
            line += Piece("-ac") + QString::number(p.channels) + QLatin1Char(' ');
        if (IsDvd(p) && p.videoBitRate != 0)
            line += Piece("-vb") + QString::number(p.videoBitRate) + QLatin1Char(' ');
        if (IsDvd(p) && p.audioCodec)
            line += Piece("-acodec") + Text(p.audioCodec) + QLatin1Char(' ');
        if (IsDvd(p) && p.audioBitRate != 0)
            line += Piece("-ab") + QString::number(p.audioBitRate) + QLatin1Char(' ');
    }
    line += Piece("-y") + Quoted(output);
    return line;
}

QStringList ExternalConverter::GetArguments() const {
    WriteLog(L"ExternalConverter::GetArguments");
    return ArgumentsFor(m_outputPath);
}

QStringList ExternalConverter::ArgumentsFor(const QString& output) const {
    const EncodingParameters& p = m_parameters;
    QStringList args{QStringLiteral("-i"), EncoderPathArgument(m_inputPath)};
    const auto add = [&args](const char* option, const QString& value) {
        args << QLatin1String(option) << value;
    };
    const QString size = QString::number(p.width) + QLatin1Char('x') + QString::number(p.height);
    if (!IsDiscMode(p)) {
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
            add("-qscale", QString::number(p.qualityScale));
        if (p.audioCodec)
            add("-acodec", Text(p.audioCodec));
        if (p.channels != 0)
            add("-ac", QString::number(p.channels));
        if (p.audioBitRate != 0)
            add("-ab", QString::number(p.audioBitRate));
        if (p.width > 0 && p.height > 0)
            add("-s", size);
    } else {
        add("-target", Text(p.videoCodec));
        if (p.width > 0 && p.height > 0)
            add("-s", size);
        if (p.qualityScale > 1)
            add("-qscale", QString::number(p.qualityScale));
        if (p.aspect)
            add("-aspect", Text(p.aspect));
        if (p.channels != 0)
            add("-ac", QString::number(p.channels));
        if (IsDvd(p) && p.videoBitRate != 0)
            add("-vb", QString::number(p.videoBitRate));
        if (IsDvd(p) && p.audioCodec)
            add("-acodec", Text(p.audioCodec));
        if (IsDvd(p) && p.audioBitRate != 0)
            add("-ab", QString::number(p.audioBitRate));
    }
    add("-y", EncoderPathArgument(output));
    return args;
}

void ExternalConverter::Convert() {
    WriteLog(L"ExternalConverter::Convert");
    // The encoder writes under a temporary name; the output gets its name once it is whole.
    PendingOutput pending(m_outputPath);
    if (!pending.IsValid()) {
        WriteLog(L"Cannot write the output %s: %s", m_outputPath, pending.Error());
        WriteLog(L"Conversion failed! Error #12: Conversion problem");
        HandOver();
        return;
    }
    FfmpegProcess process(CommandLineFor(pending.TempPath()), ArgumentsFor(pending.TempPath()), GetReceiver(),
                          m_duration);
    WriteLog(L"ffmpeg_process.Start();");
    WriteLog(L"Starting process:\n%s\n", process.CommandLine());
    try {
        process.Start();
    } catch (...) {
        process.Close();
        pending.Abandon();
        throw;
    }
    // Exit code 0 is not enough: the output must read back as media. A bad one fails this file
    // only (the encoder did run; the second engine would not do better with the same input).
    const MediaFacts made = process.Succeeded() ? ProbeMediaFacts(pending.TempPath()) : MediaFacts();
    if (process.Succeeded() && !made.readable) {
        WriteLog(L"The encoder reported success but its output has no readable stream: %s", m_outputPath);
        process.Close();
        pending.Abandon();
        if (ConversionHost* host = GetConversionHost())
            host->ShowEngineError(QStringLiteral("Conversion failed!\n\n\"%1\"\ncould not be created.").arg(m_outputPath));
        return;
    }
    if (process.Succeeded()) {
        const QString used = pending.Commit();
        if (!used.isEmpty()) {
            if (used != m_outputPath)
                WriteLog(L"The output name was taken meanwhile; written as %s", used);
            m_outputPath = used;
            const MediaFacts source = ProbeMediaFacts(m_inputPath);
            if (IsClearlyShorter(made.seconds, source.seconds)) {
                const QString text = ShortOutputText(used, made.seconds, source.seconds);
                WriteLog(L"%s", text);
                if (ConversionHost* host = GetConversionHost())
                    host->ShowOutputWarning(text);
            }
            return;
        }
        WriteLog(L"Cannot give the output its name %s: %s", m_outputPath, pending.Error());
    }
    WriteLog(L"Conversion failed! Error #12: Conversion problem");
    process.Close();
    pending.Abandon();
    HandOver();
}

void ExternalConverter::HandOver() {
    ConversionHost* host = GetConversionHost();
    if (!host) {
        WriteLog(L"ExternalConverter::Convert - no window to hand the job to");
        return;
    }
    host->FFMpegFailed();
    m_secondEngineRan = true;
}
