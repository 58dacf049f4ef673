#pragma once
// Converts decoded audio of any layout, rate and sample format to what one encoder
// takes, and cuts it into frames of the encoder's frame size through a FIFO.
// Internal to the library.
extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

struct SwrContext;

namespace videolib {

class AudioResampler {
public:
    AudioResampler() = default;
    ~AudioResampler();
    AudioResampler(const AudioResampler&) = delete;
    AudioResampler& operator=(const AudioResampler&) = delete;

    // The target: sample format, rate, layout, and samples per frame (> 0).
    bool Init(AVSampleFormat format, int sampleRate, const AVChannelLayout& layout, int frameSize);

    // Converts one block and queues it. False when the conversion fails.
    bool Push(const AVFrame* in);
    // Queues `samples` samples of silence (at the target rate).
    bool PushSilence(int samples);
    // Drains the converter's delayed samples into the queue (end of input).
    bool Drain();

    // Samples queued so far and not yet taken.
    int Queued() const;
    // The next frame of exactly the frame size, or null when fewer samples are
    // queued. With `final`, a shorter rest is returned too: padded with silence to
    // the frame size when `padLast` (encoders with a fixed frame size), else short.
    AVFrame* Pull(bool final, bool padLast = true);

    int SampleRate() const { return m_rate; }

private:
    bool Configure(const AVFrame* in);
    bool Write(uint8_t** data, int samples);

    SwrContext* m_swr = nullptr;
    AVAudioFifo* m_fifo = nullptr;
    AVSampleFormat m_format = AV_SAMPLE_FMT_NONE;
    AVChannelLayout m_layout{};
    int m_rate = 0;
    int m_frameSize = 0;
    // The input format the converter is set up for.
    AVChannelLayout m_inLayout{};
    int m_inRate = 0;
    int m_inFormat = -1;
    uint8_t** m_buffer = nullptr;
    int m_bufferSamples = 0;
};

} // namespace videolib
