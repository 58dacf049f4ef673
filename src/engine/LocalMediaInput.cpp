/*
 * Opens a local path through FFmpeg with only the file protocol allowed; the options dictionary is
 * freed whether or not opening succeeds.
 */
#include "engine/LocalMediaInput.h"

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

int OpenLocalMediaInput(AVFormatContext** context, const QString& path) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray url = QByteArray("file:") + QFile::encodeName(path);
    const int result = avformat_open_input(context, url.constData(), nullptr, &options);
    av_dict_free(&options);
    return result;
}
