// The demultiplexer thread: reads the preview file's packets into the bounded audio and
// video queues, carries out seek requests and marks the end of the input.
#include "media/player/PlayerState.h"
#include "shell/Log.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

void Wait(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CarryOutSeek(PlayerState& s) {
    AVFormatContext* ic = s.format;
    int index = s.videoStream >= 0 ? s.videoStream : s.audioStream >= 0 ? s.audioStream : s.subtitleStream;
    const int64_t targetUs = s.seekTarget;
    int64_t target = targetUs;
    if (index >= 0)
        target = av_rescale_q(targetUs, AV_TIME_BASE_Q, ic->streams[index]->time_base);
    if (av_seek_frame(ic, index, target, s.seekFlags) < 0) {
        WriteLog(L"%s: error while seeking", QString::fromUtf8(ic->url));
        return;
    }
    // A new run starts: pictures and end marks of the old one no longer count.
    s.seekDoneTarget = targetUs;
    s.audioSkipBefore = double(targetUs) / AV_TIME_BASE;
    ++s.serial;
    if (s.audioStream >= 0) {
        s.audioq.DropPackets();
        s.audioq.PutFlush();
        // The position is the target at once, also while paused; the first packet
        // after the flush sets it exactly.
        std::lock_guard lock(s.audioClockMutex);
        s.audioClock = double(targetUs) / AV_TIME_BASE;
    }
    if (s.videoStream >= 0) {
        s.videoq.DropPackets();
        s.videoq.PutFlush();
    }
}

// A seek lands on the key frame before its target. The sound between the two is left
// out, so the sound (the master clock) starts where the pictures do, and a paused seek
// does not fill the sound queue (which nothing takes from while paused) before the
// picture decoder has reached the target.
bool BeforeSeekTarget(const PlayerState& s, const AVPacket* packet) {
    if (packet->pts == AV_NOPTS_VALUE)
        return false;
    const double timeBase = av_q2d(s.format->streams[packet->stream_index]->time_base);
    return timeBase * double(packet->pts + std::max<int64_t>(packet->duration, 0)) < s.audioSkipBefore;
}

bool QueuesFull(const PlayerState& s) {
    return s.audioq.ByteSize() > PlayerState::kAudioQueueLimit ||
           s.videoq.ByteSize() > PlayerState::kVideoQueueLimit ||
           s.subtitleq.ByteSize() > PlayerState::kSubtitleQueueLimit;
}

} // namespace

void RunDemuxer(PlayerState& s) {
    WriteLog(L"RunDemuxer %s", s.filePath);
    AVFormatContext* ic = s.format;
    const bool isRtsp = ic->iformat && std::strcmp(ic->iformat->name, "rtsp") == 0;
    AVPacket* packet = av_packet_alloc();
    bool lastPaused = false;
    int endPacketsRun = -1;
    while (!s.abort) {
        if (s.paused != lastPaused) {
            lastPaused = s.paused;
            if (lastPaused)
                av_read_pause(ic);
            else
                av_read_play(ic);
        }
        if (lastPaused && isRtsp) {
            Wait(10);
            continue;
        }
        if (s.seekRequested) {
            CarryOutSeek(s);
            s.seekRequested = false;
        }
        if (QueuesFull(s)) {
            Wait(10);
            continue;
        }
        if (s.inputEndSerial == s.serial) {
            // Empty packets make the decoders give up the pictures and sound they still hold.
            if (endPacketsRun != s.serial) {
                endPacketsRun = s.serial;
                if (s.videoStream >= 0)
                    s.videoq.PutEnd();
                if (s.audioStream >= 0)
                    s.audioq.PutEnd();
            }
            Wait(10);
            continue;
        }
        const int ret = av_read_frame(ic, packet);
        if (ret < 0) {
            if (ret == AVERROR_EOF || (ic->pb && (avio_feof(ic->pb) || ic->pb->error)))
                s.inputEndSerial = s.serial.load();
            else
                Wait(100);
            continue;
        }
        if (packet->stream_index == s.audioStream && !BeforeSeekTarget(s, packet))
            s.audioq.Put(packet);
        else if (packet->stream_index == s.videoStream)
            s.videoq.Put(packet);
        else
            av_packet_unref(packet);
    }
    av_packet_free(&packet);
}
