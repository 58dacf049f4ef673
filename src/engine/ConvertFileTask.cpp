/*
 * Gives each output a free name and runs one file's conversion through ExternalConverter, telling
 * the host which outputs are disc intermediates to delete later or the product of an Extract run.
 * operator() sends begin and end pings around the work, fits the encoding now unless the plan
 * supplied it, and registers the output again when the converter finished under another name.
 */
#include "engine/ConvertFileTask.h"

#include "engine/ConversionHost.h"
#include "engine/ExternalConverter.h"
#include "shell/Log.h"
#include "shell/PendingOutput.h"
#include "shell/TemporaryFiles.h"

#include <QFileInfo>

namespace {
// A dangling symbolic link counts as taken: QFileInfo::exists follows the link and reports false
// for it, so isSymLink covers that case.
bool PathExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
} // namespace

QString MakeUniqueOutputPath(const QString& path, const QStringList& taken) {
    QString unique = path;
    // Numbering starts at 1, so a clash on out.mp4 first tries NumberedOutputPath(out.mp4, 1), and
    // each number is checked against both the disk and `taken`.
    for (int n = 1; PathExists(unique) || taken.contains(unique); ++n)
        unique = NumberedOutputPath(path, n);
    return unique;
}

ConvertFileTask::ConvertFileTask(PingReceiver* receiver, const QString& inputPath, const QString& outputPath,
                                 const EncodingParameters& parameters, const platform::CancelToken* cancel)
    : Pinger(receiver), m_inputPath(inputPath), m_outputPath(outputPath), m_cancel(cancel) {
    m_encoding.parameters = parameters;
}

ConvertFileTask::ConvertFileTask(PingReceiver* receiver, const QString& inputPath, const QString& outputPath,
                                 const TitleEncoding& encoding, const platform::CancelToken* cancel)
    : Pinger(receiver), m_inputPath(inputPath), m_outputPath(outputPath), m_encoding(encoding), m_planned(true),
      m_cancel(cancel) {}

ConvertFileTask::Outcome ConvertFileTask::operator()() {
    WriteLog(L"ConvertFileTask::operator()()");
    ConversionHost* host = GetConversionHost();
    WriteLog(L"ScopedPing scope(*this, begin_converting, end_converting);");
    ScopedPing scope(*this, begin_converting, end_converting);

    // The name is made unique when the task runs rather than when the run was planned, so files
    // written in between are not overwritten.
    m_outputPath = MakeUniqueOutputPath(m_outputPath);
    // Read once, so the registrations here and after a rename follow the same decision.
    const bool extracting = host && host->IsExtractInProgress();
    // Disc targets produce intermediate files that are deleted after authoring.
    if (m_encoding.parameters.targetKind && !extracting)
        CTemporaryFiles::AddTempFile(m_outputPath);
    if (extracting)
        host->SetLastProducedFile(m_outputPath);

    // A planned task keeps its encoding; otherwise FitTitleEncoding probes the input at this
    // point.
    const TitleEncoding encoding = m_planned ? m_encoding : FitTitleEncoding(m_encoding.parameters, m_inputPath);
    ExternalConverter converter(m_inputPath, m_outputPath, encoding, GetReceiver(), m_cancel);
    converter.Convert();
    // The registrations above named the old path, so the renamed output is registered as a
    // temporary file or as the Extract run's product again.
    if (converter.OutputPath() != m_outputPath) { // the name was taken while the encoder ran
        m_outputPath = converter.OutputPath();
        if (m_encoding.parameters.targetKind && !extracting)
            CTemporaryFiles::AddTempFile(m_outputPath);
        if (extracting)
            host->SetLastProducedFile(m_outputPath);
    }
    return converter.SecondEngineRan() ? Outcome::ListTakenOver : Outcome::Done;
}
