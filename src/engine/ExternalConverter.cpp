#include "engine/ExternalConverter.h"

#include "engine/ConversionHost.h"
#include "engine/EncoderArguments.h"
#include "engine/FfmpegProcess.h"
#include "engine/MediaDuration.h"
#include "shell/Log.h"

#include <QFile>
#include <QFileInfo>

namespace {
bool PathExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
} // namespace

ExternalConverter::ExternalConverter(const QString& inputPath, const QString& outputPath,
                                     const EncodingParameters& parameters, PingReceiver* receiver)
    : Converter(receiver), m_inputPath(inputPath), m_outputPath(outputPath),
      m_parameters(parameters) {
    WriteLog(L"ExternalConverter constructor");
    m_duration = ProbeDurationSeconds(m_inputPath);
}

ExternalConverter::~ExternalConverter() = default;

QString ExternalConverter::GetCommandLine() const {
    WriteLog(L"ExternalConverter::GetCommandLine");
    return EncoderCommandText(EncoderOptions(m_parameters, m_inputPath, m_outputPath));
}

QStringList ExternalConverter::GetArguments() const {
    WriteLog(L"ExternalConverter::GetArguments");
    return EncoderArgumentVector(EncoderOptions(m_parameters, m_inputPath, m_outputPath));
}

void ExternalConverter::Convert() {
    WriteLog(L"ExternalConverter::Convert");
    const QString arguments = GetCommandLine();
    // The task made the output name unique; a file that is there anyway is not ours to delete.
    const bool outputExisted = PathExists(m_outputPath);
    FfmpegProcess process(arguments, GetArguments(), GetReceiver(), m_duration);
    WriteLog(L"ffmpeg_process.Start();");
    WriteLog(L"Starting process:\n%s\n", process.CommandLine());
    try {
        process.Start();
    } catch (...) {
        process.Close();
        if (!outputExisted)
            RemoveUnfinishedOutput();
        throw;
    }
    if (process.Succeeded())
        return;
    WriteLog(L"Conversion failed! Error #12: Conversion problem");
    process.Close();
    if (!outputExisted)
        RemoveUnfinishedOutput();
    ConversionHost* host = GetConversionHost();
    if (!host) {
        WriteLog(L"ExternalConverter::Convert - no window to hand the job to");
        return;
    }
    host->FFMpegFailed();
    m_secondEngineRan = true;
}

void ExternalConverter::RemoveUnfinishedOutput() const {
    const QFileInfo info(m_outputPath);
    if (!(info.exists() || info.isSymLink()) || info.isDir())
        return;
    WriteLog(L"Delete File: %s", m_outputPath);
    if (!QFile::remove(m_outputPath))
        WriteLog(L"ExternalConverter::Convert - could not delete %s", m_outputPath);
}
