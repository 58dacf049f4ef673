#pragma once
// One input file to one output file: the unit of a conversion run.
#include "engine/EncodingParameters.h"
#include "engine/Pinger.h"
#include "engine/TitleEncoding.h"
#include "platform/ChildProcess.h"

#include <QString>
#include <QStringList>

class ConvertFileTask : public Pinger {
public:
    enum class Outcome {
        Done,          // the file was handled (converted, or it failed and the list goes on)
        ListTakenOver, // the encoder failed and the second engine takes the list over from here
    };

    // Paths are taken whole, whatever their length; a name the file system refuses makes
    // the conversion fail with the encoder's error.
    // `cancel` (null: none) stops the encoder; it must outlive the task.
    ConvertFileTask(PingReceiver* receiver, const QString& inputPath, const QString& outputPath,
                    const EncodingParameters& parameters, const platform::CancelToken* cancel = nullptr);
    // With the title's encoding as the plan made it (the picture is not probed again).
    ConvertFileTask(PingReceiver* receiver, const QString& inputPath, const QString& outputPath,
                    const TitleEncoding& encoding, const platform::CancelToken* cancel = nullptr);

    // Converts the file, between the pings begin_converting and end_converting (the
    // latter also when an exception leaves). The output path is first made unique; the
    // encoder writes under a temporary name and the file is renamed into place when complete,
    // to "name(n).ext" when the name was taken meanwhile (OutputPath() then tells).
    // Exceptions of the conversion propagate.
    Outcome operator()();

    const QString& InputPath() const { return m_inputPath; }
    const QString& OutputPath() const { return m_outputPath; }
    const EncodingParameters& Parameters() const { return m_encoding.parameters; }

private:
    QString m_inputPath;
    QString m_outputPath;
    TitleEncoding m_encoding;
    bool m_planned = false; // m_encoding is the plan's (else fitted when the task runs)
    const platform::CancelToken* m_cancel = nullptr;
};

// `path` itself when nothing exists there; otherwise "base(n).ext" with the smallest free
// n from 1 (the extension is the file name's part from its last dot). Nothing is ever cut
// off: a name too long for the file system stays so and fails where it is created.
// Names in `taken` (outputs already planned for the same run) count as existing.
QString MakeUniqueOutputPath(const QString& path, const QStringList& taken = {});
