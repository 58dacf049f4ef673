#pragma once
// The state of the one open preview file, shared by the window's thread (display,
// pause, seek requests), the demultiplexer thread, the video decode thread and the
// sound device's callback thread. Allocated when a file is opened, freed when it closes.
#include "media/player/PacketQueue.h"
#include "media/player/PictureFit.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <SDL2/SDL_audio.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct SwrContext;
struct AVPacket;

// The one-slot picture queue: a finished picture of the display size.
struct PictureSlot {
    QImage image;
    QRect rect;     // where the video picture sits in `image`
    double pts = 0; // presentation time, seconds
    int serial = 0; // seeks the decoder had seen when it made the picture
    bool full = false;
};

struct PlayerState {
    static constexpr int kAudioBufferBytes = 288000;
    static constexpr int kSampleRingSize = 0x20000;
    static constexpr int kAudioQueueLimit = 81920;
    static constexpr int kVideoQueueLimit = 1310720;
    static constexpr int kSubtitleQueueLimit = 81920;

    QString filePath;
    QSize displaySize; // the surface: 151 x 113
    AVFormatContext* format = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    int subtitleStream = -1; // never chosen
    AVCodecContext* videoCodec = nullptr;
    AVCodecContext* audioCodec = nullptr;

    PacketQueue audioq;
    PacketQueue videoq;
    PacketQueue subtitleq;

    // picture queue
    std::mutex pictureMutex;
    std::condition_variable pictureCond;
    PictureSlot slot;
    PictureConverter converter; // video decode thread only
    std::atomic<bool> firstPictureQueued{false};

    std::atomic<bool> paused{false};
    std::atomic<bool> abort{false};

    // seek request, carried out by the demultiplexer thread
    std::atomic<bool> seekRequested{false};
    std::atomic<int64_t> seekTarget{0}; // microseconds
    std::atomic<int> seekFlags{0};

    // Seeks carried out so far; each one puts a flush packet into every open queue, and a
    // decoder counts the flush packets it has taken, so equal numbers mean "same position run".
    std::atomic<int> serial{0};
    std::atomic<int64_t> seekDoneTarget{0}; // target of the last seek carried out, microseconds
    double audioSkipBefore = -1e300;        // demultiplexer: sound before this time (seconds) is dropped
    int clockSerial = 0;                    // window thread: run the video clock belongs to
    std::atomic<int> inputEndSerial{-1};    // the input was read to its end in this run
    std::atomic<int> videoEndSerial{-1};    // the video decoder gave up its last picture
    std::atomic<int> audioEndSerial{-1};    // the audio decoder gave up its last samples
    int endReportedSerial = -1;             // window thread

    // video clocks
    double videoClock = 0;           // decode thread: predicted time of the next picture
    double videoCurrentPts = 0;      // window thread: time of the picture on show
    int64_t videoCurrentPtsTime = 0; // window thread: system time it was shown, microseconds
    double frameTimer = 0;           // window thread: system time the next picture is due, seconds
    double frameLastPts = 0;
    double frameLastDelay = 0.04;
    int displaySerial = 0; // window thread: run of the picture on show

    // audio (sound device callback thread unless noted)
    SDL_AudioDeviceID audioDevice = 0;
    int audioRate = 0;
    int audioChannels = 0;
    int audioDeviceBufferBytes = 0;
    std::vector<uint8_t> audioBuffer = std::vector<uint8_t>(kAudioBufferBytes);
    AVFrame* audioFrame = nullptr;
    bool audioPacketPending = false; // a packet was sent; frames may still come out
    int audioSerial = 0;
    SwrContext* resampler = nullptr;
    int resamplerFormat = -1;
    int resamplerRate = 0;
    int resamplerChannels = 0;
    uint64_t resamplerLayoutMask = 0;
    std::mutex audioClockMutex; // guards the four below
    double audioClock = 0;
    int audioBufferSize = 0;
    int audioBufferIndex = 0;
    bool audioBufferHasSound = false; // false while silence is being played
    std::atomic<int64_t> audioCallbackTime{0};
    AVPacket* audioPacket = nullptr;

    // oscilloscope
    std::atomic<bool> showAudio{false};
    std::mutex sampleMutex;
    std::vector<int16_t> sampleRing = std::vector<int16_t>(kSampleRingSize);
    int sampleRingIndex = 0;
    int lastScopeStart = 0; // window thread

    QRect displayRect;

    std::thread demuxThread;
    std::thread videoThread;
};

// Opening and closing (window thread).
bool OpenPlayerInput(PlayerState& s);    // open, analyse, choose and open the streams
void ClosePlayerStreams(PlayerState& s); // stop the threads and the sound device, free all

// Thread bodies.
void RunDemuxer(PlayerState& s);
void RunVideoDecoder(PlayerState& s);
void PlayerAudioCallback(void* opaque, Uint8* stream, int len);

// The audio clock as heard: the time reached by the decoded audio minus what of it has
// not yet gone to the device.
double AudioClockHeard(PlayerState& s);
