#pragma once
// Converts one file by running the external encoder. When the encoder fails, the main
// window's second engine takes over the whole input list (ConversionHost::FFMpegFailed).
#include "engine/Converter.h"
#include "engine/EncoderArguments.h"
#include "engine/EncodingParameters.h"

#include <QString>
#include <QStringList>

class ExternalConverter : public Converter {
public:
    // Probes the input's duration (whole seconds, 0 when probing fails). Never fails.
    ExternalConverter(const QString& inputPath, const QString& outputPath,
                      const EncodingParameters& parameters, PingReceiver* receiver);
    ~ExternalConverter() override;

    // The encoder's arguments as the log shows them and as the vector the encoder gets;
    // both rendered from the one option list (EncoderOptions).
    QString GetCommandLine() const;
    QStringList GetArguments() const;

    // Runs the encoder. On failure deletes the unfinished output and calls FFMpegFailed.
    // A stop_by_user_exception passes through (the unfinished output is deleted first).
    void Convert() override;

    // True when the encoder failed and the second engine converted the input list.
    bool SecondEngineRan() const { return m_secondEngineRan; }
    double Duration() const { return m_duration; }

private:
    void RemoveUnfinishedOutput() const;

    QString m_inputPath;
    QString m_outputPath;
    EncodingParameters m_parameters;
    double m_duration = 0;
    bool m_secondEngineRan = false;
};
