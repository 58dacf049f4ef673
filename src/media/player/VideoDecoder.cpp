// The video decode thread: turns video packets into finished pictures of the display
// size and hands each to the one-slot picture queue.
#include "media/player/PictureFit.h"
#include "media/player/PlayerState.h"
#include "shell/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>

namespace {

double SampleAspect(const PlayerState& s, const AVFrame* frame) {
    const AVRational streamAspect = s.format->streams[s.videoStream]->sample_aspect_ratio;
    if (streamAspect.num > 0 && streamAspect.den > 0)
        return av_q2d(streamAspect);
    if (frame->sample_aspect_ratio.num > 0 && frame->sample_aspect_ratio.den > 0)
        return av_q2d(frame->sample_aspect_ratio);
    if (s.videoCodec->sample_aspect_ratio.num > 0 && s.videoCodec->sample_aspect_ratio.den > 0)
        return av_q2d(s.videoCodec->sample_aspect_ratio);
    return 1.0;
}

// False when the queue was aborted while waiting for the slot.
bool QueuePicture(PlayerState& s, const AVFrame* frame, double pts, int serial) {
    {
        std::unique_lock lock(s.pictureMutex);
        s.pictureCond.wait(lock, [&] { return !s.slot.full || s.abort || s.videoq.IsAborted(); });
        if (s.abort || s.videoq.IsAborted())
            return false;
    }
    // The slot is this thread's until it is marked full again.
    PictureSlot& slot = s.slot;
    const QRect rect = FitPictureRect(frame->width, frame->height, SampleAspect(s, frame),
                                      s.displaySize.width(), s.displaySize.height());
    if (slot.image.size() != s.displaySize || rect != slot.rect) {
        slot.image = QImage(s.displaySize, QImage::Format_RGB32);
        slot.image.fill(Qt::black);
        slot.rect = rect;
    }
    if (!s.converter.Convert(frame, slot.image, rect)) {
        WriteLog(L"Cannot create img_resample_ctx in queue_picture");
        return true;
    }
    {
        std::lock_guard lock(s.pictureMutex);
        slot.pts = pts;
        slot.serial = serial;
        slot.full = true;
    }
    s.firstPictureQueued = true;
    return true;
}

} // namespace

void RunVideoDecoder(PlayerState& s) {
    WriteLog(L"RunVideoDecoder");
    AVStream* stream = s.format->streams[s.videoStream];
    const double timeBase = av_q2d(stream->time_base);
    const AVRational rate = av_guess_frame_rate(s.format, stream, nullptr);
    const double frameDuration = rate.num > 0 && rate.den > 0 ? double(rate.den) / rate.num : 0.04;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    int serial = 0;
    int shownSerial = -1;   // the run of which a picture has been queued
    double skipBefore = -1; // pictures of this run before this time (seconds) are dropped
    bool running = true;
    while (running) {
        // While paused nothing is decoded, except the first picture of each run: the one
        // a paused file opens on, and the one at the target of a seek made while paused.
        while (s.paused && shownSerial == serial && s.serial == serial && !s.abort && !s.videoq.IsAborted())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PacketQueue::Kind kind;
        if (s.videoq.Get(packet, &kind, true) < 0)
            break;
        if (kind == PacketQueue::Kind::Flush) {
            avcodec_flush_buffers(s.videoCodec);
            ++serial;
            // The seek landed on the key frame before its target; the pictures between
            // are decoded (they are needed for the next ones) but not shown, so the
            // picture after a seek is the one of the chosen point.
            skipBefore = double(s.seekDoneTarget) / AV_TIME_BASE - frameDuration / 2;
            continue;
        }
        const int sent = avcodec_send_packet(s.videoCodec, kind == PacketQueue::Kind::End ? nullptr : packet);
        av_packet_unref(packet);
        if (sent < 0 && sent != AVERROR_EOF)
            continue; // an undecodable packet is skipped
        for (;;) {
            const int ret = avcodec_receive_frame(s.videoCodec, frame);
            if (ret == AVERROR_EOF) {
                s.videoEndSerial = serial;
                break;
            }
            if (ret < 0)
                break;
            // The time of the packet that brought the picture out, else the decoder's
            // reordered time; a picture without either continues from the video clock.
            // (A time of 0 is a real time: the first picture after a seek to the start.)
            const int64_t stamp = frame->pkt_dts != AV_NOPTS_VALUE ? frame->pkt_dts : frame->pts;
            double pts;
            if (stamp == AV_NOPTS_VALUE) {
                pts = s.videoClock;
            } else {
                pts = double(stamp) * timeBase;
                s.videoClock = pts;
            }
            s.videoClock += frameDuration + frame->repeat_pict * frameDuration * 0.5;
            if (pts < skipBefore && stamp != AV_NOPTS_VALUE) {
                av_frame_unref(frame);
                continue;
            }
            const bool queued = QueuePicture(s, frame, pts, serial);
            if (queued)
                shownSerial = serial;
            av_frame_unref(frame);
            if (!queued) {
                running = false;
                break;
            }
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
}
