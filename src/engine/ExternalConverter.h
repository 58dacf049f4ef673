#pragma once
// Converts one file by running the external encoder. When the encoder fails, the main
// window's second engine takes the list over from this file (ConversionHost::FFMpegFailed).
#include "engine/Converter.h"
#include "engine/EncoderArguments.h"
#include "engine/EncodingParameters.h"
#include "engine/TitleEncoding.h"
#include "platform/ChildProcess.h"

#include <QString>
#include <QStringList>

class ExternalConverter : public Converter {
public:
    // Probes the input's duration (whole seconds, 0 when probing fails) and, for a DVD, the
    // shape of its picture (FitDvdPicture: the aspect and black bars). Never fails.
    // `cancel` (null: none) stops the encoder (stop_by_user_exception); it must outlive Convert.
    ExternalConverter(const QString& inputPath, const QString& outputPath,
                      const EncodingParameters& parameters, PingReceiver* receiver,
                      const platform::CancelToken* cancel = nullptr);
    // With the title's encoding as planned (nothing probed but the duration).
    ExternalConverter(const QString& inputPath, const QString& outputPath, const TitleEncoding& encoding,
                      PingReceiver* receiver, const platform::CancelToken* cancel = nullptr);
    ~ExternalConverter() override;

    // The encoder's arguments as the log shows them and as the vector the encoder gets;
    // both rendered from the one option list (EncoderOptions).
    // A two-pass DVD: the second pass's line (GetCommandLines has both).
    QString GetCommandLine() const;
    QStringList GetArguments() const;
    QStringList GetCommandLines() const;

    // Runs the encoder; a two-pass DVD first runs the pass that only writes its log (the
    // progress counts both passes; a stop ends either; the logs are deleted after). It writes under a temporary name beside the output (PendingOutput)
    // and the file is renamed into place only when the encoder succeeded, never replacing a
    // file: a name taken meanwhile gives "name(n).ext" (see OutputPath()). On failure the
    // temporary file is deleted and FFMpegFailed is called. A stop_by_user_exception passes
    // through (the temporary file is deleted first). Nothing is ever written to, or deleted
    // at, the output path itself before the rename. An encoder that exits with success but
    // whose output has no readable stream fails this file only: it is deleted and the host
    // shows "could not be created" (no second engine). An output clearly shorter than the
    // source (IsClearlyShorter) is kept and the host shows ShortOutputText.
    void Convert() override;

    // The output path: as given, or after a successful Convert the name the file was given.
    const QString& OutputPath() const { return m_outputPath; }

    // True when the encoder failed and the second engine converted the input list.
    bool SecondEngineRan() const { return m_secondEngineRan; }
    double Duration() const { return m_duration; }

private:
    QString CommandLineFor(const QString& output, int pass = 0) const;
    QStringList ArgumentsFor(const QString& output, int pass = 0) const;
    // The first of two passes (progress 0..50); false when the encoder failed.
    bool RunFirstPass();
    void RemovePassLogs() const;
    void HandOver();

    QString m_inputPath;
    QString m_outputPath;
    TitleEncoding m_encoding;
    QString m_passLog; // -passlogfile of two passes: beside the output, in the run's folder
    double m_duration = 0;
    bool m_secondEngineRan = false;
    const platform::CancelToken* m_cancel = nullptr;
};
