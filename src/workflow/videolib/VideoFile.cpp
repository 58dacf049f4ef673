/*
 * Implements VideoFile as a thin front over two owned helpers: a MediaReader in m_in for the input
 * role and a MediaWriter in m_out for the output role. Each helper is created on open or Create
 * and destroyed on close or discard. When its helper is absent, every query returns a neutral
 * value (0, 1 for pixel aspect, an empty size) and every read or write returns a NotOpen result,
 * so callers need not check IsOpen or IsCreated first. The setters only store output settings;
 * Create copies them into a fresh writer, so they must be set before it and are kept for later
 * outputs. The Picture and PCM overloads wrap the frame and block readers with one conversion
 * step.
 */
#include "workflow/videolib/VideoFile.h"

#include "shell/Log.h"
#include "workflow/videolib/MediaReader.h"
#include "workflow/videolib/MediaWriter.h"
#include "workflow/videolib/OutputProfiles.h"

namespace videolib {

namespace {
// Shared result for any call made in a role the object is not open in; the output calls return it
// too when no writer exists, including Close.
VideoResult NotOpen() {
    return VideoResult::Error(VideoStatus::NotOpen, QStringLiteral("The file is not open"));
}
} // namespace

// Maps each enumerator to its fixed name; a value outside the enum matches no case, falls out of
// the switch and gets Unknown, since the switch has no default.
QString StatusName(VideoStatus status) {
    switch (status) {
    case VideoStatus::Ok:
        return QStringLiteral("Ok");
    case VideoStatus::FileNotFound:
        return QStringLiteral("FileNotFound");
    case VideoStatus::OpenFailed:
        return QStringLiteral("OpenFailed");
    case VideoStatus::NoStreams:
        return QStringLiteral("NoStreams");
    case VideoStatus::NotOpen:
        return QStringLiteral("NotOpen");
    case VideoStatus::BadSettings:
        return QStringLiteral("BadSettings");
    case VideoStatus::EncoderMissing:
        return QStringLiteral("EncoderMissing");
    case VideoStatus::CreateFailed:
        return QStringLiteral("CreateFailed");
    case VideoStatus::ReadVideoError:
        return QStringLiteral("ReadVideoError");
    case VideoStatus::WriteVideoError:
        return QStringLiteral("WriteVideoError");
    case VideoStatus::ReadAudioError:
        return QStringLiteral("ReadAudioError");
    case VideoStatus::WriteAudioError:
        return QStringLiteral("WriteAudioError");
    case VideoStatus::CloseError:
        return QStringLiteral("CloseError");
    case VideoStatus::Stopped:
        return QStringLiteral("Stopped");
    }
    return QStringLiteral("Unknown");
}

VideoFile::VideoFile() = default;
VideoFile::~VideoFile() = default;

// ------------------------------------------------------------------------ input role

VideoResult VideoFile::OpenFiles(const QString& path) {
    WriteLog(L"VideoFile::OpenFiles: %s", path);
    // Assigning a new reader destroys any previous one first, which is how an open input is closed
    // before another is opened.
    m_in = std::make_unique<MediaReader>();
    VideoResult r = m_in->Open(path);
    if (!r) {
        WriteLog(L"VideoFile::OpenFiles: %s: %s", StatusName(r.status), r.text);
        // A failed open leaves no reader, so IsOpen turns false and every input query falls back
        // to its neutral value.
        m_in.reset();
    }
    return r;
}

bool VideoFile::IsOpen() const {
    return m_in != nullptr;
}
qint64 VideoFile::GetDuration() const {
    return m_in ? m_in->DurationMs() : 0;
}
bool VideoFile::HasVideo() const {
    return m_in && m_in->HasVideo();
}
bool VideoFile::HasAudio() const {
    return m_in && m_in->HasAudio();
}
qint64 VideoFile::GetVideoPosition() const {
    return m_in ? m_in->VideoPositionMs() : 0;
}
qint64 VideoFile::GetAudioPosition() const {
    return m_in ? m_in->AudioPositionMs() : 0;
}
double VideoFile::GetFrameRate() const {
    return m_in ? m_in->FrameRate() : 0;
}
int VideoFile::GetWidth() const {
    return m_in ? m_in->Width() : 0;
}
int VideoFile::GetHeight() const {
    return m_in ? m_in->Height() : 0;
}
double VideoFile::GetPixelAspect() const {
    // Returns one rather than zero when closed, so callers that multiply or divide by the aspect
    // still get square pixels.
    return m_in ? m_in->PixelAspect() : 1;
}
int VideoFile::GetSampleRate() const {
    return m_in ? m_in->SampleRate() : 0;
}
int VideoFile::GetChannels() const {
    return m_in ? m_in->Channels() : 0;
}

// Only the video fields are filled; without a video stream the result keeps its defaults of 0 size
// and rate and aspect 1.
SourceInfo VideoFile::GetSourceInfo() const {
    SourceInfo s;
    if (HasVideo()) {
        s.width = GetWidth();
        s.height = GetHeight();
        s.pixelAspect = GetPixelAspect();
        s.frameRate = GetFrameRate();
    }
    return s;
}

VideoResult VideoFile::ReadVideo(VideoFrame& frame) {
    if (!m_in) {
        // Clears the caller's frame so that a stale picture is not mistaken for a new one when the
        // result is NotOpen.
        frame = VideoFrame();
        return NotOpen();
    }
    return m_in->ReadVideo(frame);
}

VideoResult VideoFile::ReadVideo(Picture& image) {
    // Reset first, so a null picture is what the caller sees at the end of the video and after any
    // failed read.
    image = Picture();
    VideoFrame frame;
    VideoResult r = ReadVideo(frame);
    // The end of the video is a success with an empty frame; it is returned as is, with the null
    // picture.
    if (!r || frame.IsEmpty())
        return r;
    image = frame.ToImage();
    // A conversion that yields a null picture becomes ReadVideoError, so a null picture with an Ok
    // result can only mean the end of the video.
    if (image.isNull())
        return VideoResult::Error(VideoStatus::ReadVideoError, QStringLiteral("Cannot convert the picture"));
    return r;
}

VideoResult VideoFile::ReadAudio(AudioBlock& block) {
    if (!m_in) {
        block = AudioBlock();
        return NotOpen();
    }
    return m_in->ReadAudio(block);
}

VideoResult VideoFile::ReadAudio(QByteArray& pcm, int& sampleRate, int& channels) {
    // sampleRate and channels are written only once a block has been read; at the end or on a
    // failed read they keep the caller's values.
    pcm.clear();
    AudioBlock block;
    VideoResult r = ReadAudio(block);
    if (!r || block.IsEmpty())
        return r;
    pcm = block.ToPcm16();
    sampleRate = block.SampleRate();
    channels = block.Channels();
    // Rate and channels are already set when this fails, so on this error they describe the block
    // that could not be converted.
    if (pcm.isEmpty())
        return VideoResult::Error(VideoStatus::ReadAudioError, QStringLiteral("Cannot convert the audio"));
    return r;
}

void VideoFile::CloseFile() {
    WriteLog(L"VideoFile::CloseFile");
    // Drops only the reader; the output role and its stored settings are untouched.
    m_in.reset();
}

// ------------------------------------------------------------------------ output role

void VideoFile::SetOutputType(OutputType type) {
    m_type = type;
}
void VideoFile::SetFileName(const QString& path) {
    m_fileName = path;
}
void VideoFile::SetVideoFormat(const VideoFormat& format) {
    m_video = format;
}
void VideoFile::SetAudioFormat(const AudioFormat& format) {
    m_audio = format;
}
void VideoFile::SetStreams(bool video, bool audio) {
    m_wantVideo = video;
    m_wantAudio = audio;
}
void VideoFile::SetSource(const SourceInfo& source) {
    m_source = source;
}
void VideoFile::SetStartTime(qint64 ms) {
    m_startMs = ms;
}

VideoResult VideoFile::Create() {
    WriteLog(L"VideoFile::Create: %s", m_fileName);
    // A created but unfinished writer is discarded, which deletes its file, before the new writer
    // replaces it.
    if (m_out && m_out->IsCreated())
        m_out->Discard();
    // The writer receives copies of the stored settings, so later setter calls do not change an
    // output that is already created.
    m_out = std::make_unique<MediaWriter>();
    m_out->type = m_type;
    m_out->path = m_fileName;
    m_out->video = m_video;
    // For AVI with no encoder named, the selected compressor supplies encoder, container tag and
    // quality; m_compressor is 1-based, so selection 2 reads list entry 1. An encoder set through
    // SetVideoFormat takes precedence over the selection.
    if (m_type == OutputType::Avi && m_video.encoder.isEmpty() && m_compressor <= AviCompressors().size()) {
        const VideoCompressor& c = AviCompressors()[m_compressor - 1]; // the selected compressor
        m_out->video.encoder = c.encoder;
        m_out->video.fourcc = c.fourcc;
        m_out->video.quality = c.quality;
    }
    m_out->audio = m_audio;
    m_out->wantVideo = m_wantVideo;
    m_out->wantAudio = m_wantAudio;
    m_out->source = m_source;
    m_out->startMs = m_startMs;
    VideoResult r = m_out->Create();
    if (!r)
        m_out.reset();
    return r;
}

// Sets every output field except the start time and the AVI compressor, which keep the values
// stored by earlier calls.
VideoResult VideoFile::CreateOutput(const QString& path, const OutputSettings& settings,
                                    const SourceInfo& source, bool video, bool audio) {
    SetOutputType(settings.type);
    SetFileName(path);
    SetVideoFormat(settings.video);
    SetAudioFormat(settings.audio);
    SetStreams(video, audio);
    SetSource(source);
    return Create();
}

bool VideoFile::IsCreated() const {
    return m_out && m_out->IsCreated();
}
QSize VideoFile::GetOutputSize() const {
    return m_out ? m_out->OutputSize() : QSize();
}
double VideoFile::GetOutputFrameRate() const {
    return m_out ? m_out->OutputFrameRate() : 0;
}
int VideoFile::GetOutputSampleRate() const {
    return m_out ? m_out->OutputSampleRate() : 0;
}
int VideoFile::GetOutputChannels() const {
    return m_out ? m_out->OutputChannels() : 0;
}

VideoResult VideoFile::WriteVideo(const VideoFrame& frame) {
    // Each write forwards to the writer; without one it returns NotOpen and does not create an
    // output.
    return m_out ? m_out->WriteVideo(frame) : NotOpen();
}
VideoResult VideoFile::WriteVideo(const Picture& image, double pixelAspect, int frames) {
    return m_out ? m_out->WriteVideo(image, pixelAspect, frames) : NotOpen();
}
VideoResult VideoFile::PadVideoTo(qint64 ms) {
    return m_out ? m_out->PadVideoTo(ms) : NotOpen();
}
VideoResult VideoFile::WriteAudio(const AudioBlock& block) {
    return m_out ? m_out->WriteAudio(block) : NotOpen();
}
VideoResult VideoFile::WriteAudio(const QByteArray& pcm, int sampleRate, int channels) {
    return m_out ? m_out->WriteAudio(pcm, sampleRate, channels) : NotOpen();
}
VideoResult VideoFile::PadAudioTo(qint64 ms) {
    return m_out ? m_out->PadAudioTo(ms) : NotOpen();
}
qint64 VideoFile::GetWrittenVideoMs() const {
    return m_out ? m_out->WrittenVideoMs() : 0;
}
qint64 VideoFile::GetWrittenAudioMs() const {
    return m_out ? m_out->WrittenAudioMs() : 0;
}

// The writer is destroyed whether or not closing succeeded, so a second Close returns NotOpen.
VideoResult VideoFile::Close() {
    WriteLog(L"VideoFile::Close");
    if (!m_out)
        return NotOpen();
    VideoResult r = m_out->Close();
    m_out.reset();
    return r;
}

// With no output this only logs; the writer pointer is empty afterwards either way.
void VideoFile::Discard() {
    WriteLog(L"VideoFile::Discard");
    if (m_out)
        m_out->Discard();
    m_out.reset();
}

// ------------------------------------------------------------------------ AVI compressors

int VideoFile::GetVideoCompressorCount() const {
    return int(AviCompressors().size());
}

// Indexes run from 1 to the count of AviCompressors(); anything else leaves the selection
// unchanged and returns false. With three compressors, 0 and 4 are refused while 1 to 3 are
// accepted.
bool VideoFile::SelectVideoCompressor(int index) {
    if (index < 1 || index > GetVideoCompressorCount())
        return false;
    m_compressor = index;
    return true;
}

int VideoFile::GetVideoCompressor() const {
    return m_compressor;
}

// Gives an empty name when the stored index is outside the list, for example the default index 1
// with an empty list.
QString VideoFile::GetVideoCompressorName() const {
    const auto& list = AviCompressors();
    return m_compressor >= 1 && m_compressor <= list.size() ? list[m_compressor - 1].name : QString();
}

} // namespace videolib
