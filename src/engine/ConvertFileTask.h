#pragma once
// One input file to one output file: the unit of a conversion run.
#include "engine/EncodingParameters.h"
#include "engine/Pinger.h"

#include <QString>
#include <QStringList>

class ConvertFileTask : public Pinger {
public:
    enum class Outcome {
        Done,          // the file was handled (converted, or it failed and the list goes on)
        ListTakenOver, // the encoder failed and the second engine converted the whole list
    };

    // Paths are taken whole, whatever their length; a name the file system refuses makes
    // the conversion fail with the encoder's error.
    ConvertFileTask(PingReceiver* receiver, const QString& inputPath, const QString& outputPath,
                    const EncodingParameters& parameters);

    // Converts the file, between the pings begin_converting and end_converting (the
    // latter also when an exception leaves). The output path is first made unique.
    // Exceptions of the conversion propagate.
    Outcome operator()();

    const QString& InputPath() const { return m_inputPath; }
    const QString& OutputPath() const { return m_outputPath; }
    const EncodingParameters& Parameters() const { return m_parameters; }

private:
    QString m_inputPath;
    QString m_outputPath;
    EncodingParameters m_parameters;
};

// `path` itself when nothing exists there; otherwise "base(n).ext" with the smallest free
// n from 1 (the extension is the file name's part from its last dot). Nothing is ever cut
// off: a name too long for the file system stays so and fails where it is created.
// Names in `taken` (outputs already planned for the same run) count as existing.
QString MakeUniqueOutputPath(const QString& path, const QStringList& taken = {});
