#pragma once
// Small helpers over the FFmpeg C API shared by the library's own files
// (not part of the library's interface).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <QString>

#include <memory>

namespace videolib::av {

// libav's text for an error code, e.g. "Invalid data found when processing input".
QString ErrorText(int code);

// "<what>: <libav text>" for log lines and result texts.
QString Describe(const char* what, int code);

struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;

// A new reference to `src` (shares the buffers), or null on failure.
AVFrame* RefFrame(const AVFrame* src);

// Keeps libav's own console output to errors only; called once by every entry point.
void QuietLibav();

} // namespace videolib::av
