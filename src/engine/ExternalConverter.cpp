#include "engine/ExternalConverter.h"

#include "engine/ConversionHost.h"
#include "engine/EncoderArguments.h"
#include "engine/FfmpegProcess.h"
#include "engine/MediaDuration.h"
#include "engine/OutputCheck.h"
#include "engine/TitleEncoding.h"
#include "shell/Log.h"
#include "shell/PendingOutput.h"
#include "shell/ProbeMemo.h"

#include <QFile>
#include <QFileInfo>

ExternalConverter::ExternalConverter(const QString& inputPath, const QString& outputPath,
                                     const EncodingParameters& parameters, PingReceiver* receiver,
                                     const platform::CancelToken* cancel)
    : ExternalConverter(inputPath, outputPath, FitTitleEncoding(parameters, inputPath), receiver, cancel) {}

ExternalConverter::ExternalConverter(const QString& inputPath, const QString& outputPath,
                                     const TitleEncoding& encoding, PingReceiver* receiver,
                                     const platform::CancelToken* cancel)
    : Converter(receiver), m_inputPath(inputPath), m_outputPath(outputPath), m_encoding(encoding),
      m_cancel(cancel) {
    WriteLog(L"ExternalConverter constructor");
    m_duration = ProbeDurationSeconds(m_inputPath);
    m_passLog = PassLogPrefix(m_outputPath);
}

ExternalConverter::~ExternalConverter() = default;

QString ExternalConverter::GetCommandLine() const { return CommandLineFor(m_outputPath, EncoderPassNumbers(m_encoding.parameters).back()); }

QString ExternalConverter::CommandLineFor(const QString& output, int pass) const {
    // Every rendering of the command line, the one the encoder is started with included.
    WriteLog(L"ExternalConverter::GetCommandLine");
    return EncoderCommandText(TitleEncoderOptions(m_encoding, m_inputPath, output, {pass, m_passLog}));
}

QStringList ExternalConverter::GetCommandLines() const {
    QStringList lines;
    for (int pass : EncoderPassNumbers(m_encoding.parameters))
        lines << CommandLineFor(m_outputPath, pass);
    return lines;
}

QStringList ExternalConverter::GetArguments() const {
    WriteLog(L"ExternalConverter::GetArguments");
    return ArgumentsFor(m_outputPath, EncoderPassNumbers(m_encoding.parameters).back());
}

QStringList ExternalConverter::ArgumentsFor(const QString& output, int pass) const {
    return EncoderArgumentVector(TitleEncoderOptions(m_encoding, m_inputPath, output, {pass, m_passLog}));
}

bool ExternalConverter::RunFirstPass() {
    // The first pass writes its log beside the output, in the run's own folder; no file.
    FfmpegProcess process(CommandLineFor(m_outputPath, 1), ArgumentsFor(m_outputPath, 1), GetReceiver(), m_duration,
                          m_cancel);
    process.SetProgressShare(0, 50);
    WriteLog(L"ffmpeg_process.Start(); (first of two passes)");
    WriteLog(L"Starting process:\n%s\n", process.CommandLine());
    process.Start(); // a stop passes through
    process.Close();
    return process.Succeeded();
}

void ExternalConverter::RemovePassLogs() const {
    for (const QString& file : PassLogFiles(m_passLog))
        QFile::remove(file);
}

void ExternalConverter::Convert() {
    WriteLog(L"ExternalConverter::Convert");
    const std::vector<int> passes = EncoderPassNumbers(m_encoding.parameters);
    struct LogCleanup {
        const ExternalConverter* self;
        bool active;
        ~LogCleanup() {
            if (active)
                self->RemovePassLogs();
        }
    } cleanup{this, passes.size() > 1};
    if (passes.size() > 1 && !RunFirstPass()) {
        WriteLog(L"The first pass failed");
        WriteLog(L"Conversion failed! Error #12: Conversion problem");
        HandOver();
        return;
    }
    const int pass = passes.back();
    // The encoder writes under a temporary name; the output gets its name once it is whole.
    PendingOutput pending(m_outputPath);
    if (!pending.IsValid()) {
        WriteLog(L"Cannot write the output %s: %s", m_outputPath, pending.Error());
        WriteLog(L"Conversion failed! Error #12: Conversion problem");
        HandOver();
        return;
    }
    // The encoder writes through our descriptor of the temporary file, never by its name: a
    // name in a folder others can write could be swapped for a link meanwhile.
    FfmpegProcess process(CommandLineFor(pending.TempPath(), pass),
                          WithOutputDescriptor(ArgumentsFor(pending.TempPath(), pass), pending.FdPath(), m_outputPath),
                          GetReceiver(), m_duration, m_cancel);
    if (pass == 2)
        process.SetProgressShare(50, 50);
    process.SetPassFds({pending.Fd()});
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
    const MediaFacts made = process.Succeeded() ? ProbeMediaFacts(pending.FdPath()) : MediaFacts();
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
            // The source's length as the input list found it, unless the file changed since.
            const auto probed = ProbedDuration(m_inputPath);
            const double sourceSeconds = probed ? double(*probed) / 1e6 : ProbeMediaFacts(m_inputPath).seconds;
            if (IsClearlyShorter(made.seconds, sourceSeconds)) {
                const QString text = ShortOutputText(used, made.seconds, sourceSeconds);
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
