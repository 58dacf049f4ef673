#include "engine/ConvertFileTask.h"

#include "engine/ConversionHost.h"
#include "engine/ExternalConverter.h"
#include "shell/Log.h"
#include "shell/TemporaryFiles.h"

#include <QFileInfo>

namespace {
bool PathExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
} // namespace

QString MakeUniqueOutputPath(const QString& path, const QStringList& taken) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > slash;
    const QString extension = hasExtension ? path.mid(dot) : QString();
    const QString base = hasExtension ? path.left(dot) : path;
    QString unique = path;
    for (int n = 1; PathExists(unique) || taken.contains(unique); ++n)
        unique = base + QStringLiteral("(%1)").arg(n) + extension;
    return unique;
}

ConvertFileTask::ConvertFileTask(PingReceiver* receiver, const QString& inputPath, const QString& outputPath,
                                 const EncodingParameters& parameters)
    : Pinger(receiver), m_inputPath(inputPath), m_outputPath(outputPath),
      m_parameters(parameters) {}

ConvertFileTask::Outcome ConvertFileTask::operator()() {
    WriteLog(L"ConvertFileTask::operator()()");
    ConversionHost* host = GetConversionHost();
    WriteLog(L"ScopedPing scope(*this, begin_converting, end_converting);");
    ScopedPing scope(*this, begin_converting, end_converting);

    m_outputPath = MakeUniqueOutputPath(m_outputPath);
    const bool extracting = host && host->IsExtractInProgress();
    // Disc targets produce intermediate files that are deleted after authoring.
    if (m_parameters.targetKind && !extracting)
        CTemporaryFiles::AddTempFile(m_outputPath);
    if (extracting)
        host->SetLastProducedFile(m_outputPath);

    ExternalConverter converter(m_inputPath, m_outputPath, m_parameters, GetReceiver());
    converter.Convert();
    return converter.SecondEngineRan() ? Outcome::ListTakenOver : Outcome::Done;
}
