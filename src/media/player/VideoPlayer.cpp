// The preview player's operations: initialising, opening and closing files, pause, seek
// and stop requests, quit, and the clocks and duration the window asks for.
#include "media/player/VideoPlayer.h"

#include "media/player/PlayerState.h"
#include "media/player/RefreshTimer.h"
#include "shell/Log.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/time.h>
}

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

CVideoPlayer::CVideoPlayer() = default;

// Clears the flags, closes the file, then the services; destroying the timer joins its thread.
// Steps already posted check m_alive, which dies with the object.
CVideoPlayer::~CVideoPlayer() {
    WriteLog(L"CVideoPlayer destructor");
    m_initialised = false;
    m_started = false;
    CloseStream();
    StopServices();
}

// An already initialised player returns true and keeps its old geometry and surface.
bool CVideoPlayer::Init(int left, int top, int width, int height, PlayerSurface* surface) {
    WriteLog(L"CVideoPlayer::Init");
    if (m_initialised)
        return true;
    if (!surface || width <= 0 || height <= 0) {
        WriteLog(L"CVideoPlayer::Init: no drawing surface");
        return false;
    }
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    m_surface = surface;
    if (!StartServices())
        return false;
    m_initialised = true;
    return true;
}

bool CVideoPlayer::StartServices() {
    if (m_servicesStarted)
        return true;
    // SIGINT and SIGTERM stay the program's: they close the window, not just the sound.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER) != 0) {
        // No usable sound system: the silent driver keeps the timing of the sound.
        WriteLog(L"SDL audio: %s; using the dummy driver", SDL_GetError());
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER) != 0) {
            WriteLog(L"Could not initialize SDL - %s\n", SDL_GetError());
            return false;
        }
    }
    // The timer thread only posts; the posted step checks the weak pointer, so a refresh queued
    // before the player is destroyed does nothing. The tag goes on to OnRefresh, which compares it
    // with m_openTag.
    std::weak_ptr<int> alive = m_alive;
    PlayerSurface* surface = m_surface;
    m_timer = std::make_unique<RefreshTimer>([this, alive, surface](int tag) {
        surface->PostToSurfaceThread([this, alive, tag] {
            if (alive.lock())
                OnRefresh(tag);
        });
    });
    m_servicesStarted = true;
    return true;
}

// The timer goes first: its destructor joins its thread, so no refresh is posted after the
// services are gone.
void CVideoPlayer::StopServices() {
    if (!m_servicesStarted)
        return;
    m_timer.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER);
    m_servicesStarted = false;
}

bool CVideoPlayer::Play(const QString& path, bool startPaused) {
    WriteLog(L"CVideoPlayer::Play %s", path);
    if (m_state)
        CloseFile();
    m_filePath = path;
    m_fileOpen = true;
    m_started = false;
    // After Quit the player is no longer initialised, so it starts again with the stored geometry;
    // with no surface yet, Init fails and no message can be shown.
    if (!m_initialised && !Init(m_left, m_top, m_width, m_height, m_surface)) {
        if (m_surface)
            m_surface->ShowPlayerMessage(QStringLiteral("Problem loading file"));
        WriteLog(L"SDL not initialized");
        m_fileOpen = false;
        return false;
    }
    if (!OpenStream(startPaused)) {
        m_fileOpen = false;
        return false;
    }
    return true;
}

// The tag is raised before the open, so steps posted for the previous file are ignored. On failure
// the partly opened state is closed and dropped, and m_state stays null.
bool CVideoPlayer::OpenStream(bool startPaused) {
    auto state = std::make_unique<PlayerState>();
    state->filePath = m_filePath;
    state->displaySize = QSize(m_width, m_height);
    state->displayRect = QRect(0, 0, m_width, m_height);
    state->paused = startPaused;
    ++m_openTag;
    if (!OpenPlayerInput(*state)) {
        ClosePlayerStreams(*state);
        return false;
    }
    m_state = std::move(state);
    ScheduleRefresh(40);
    return true;
}

void CVideoPlayer::CloseStream() {
    if (!m_state)
        return;
    // Example: a seek posted with tag 3 reaches OnSeek after the tag became 4 and returns at once.
    ++m_openTag; // steps already posted for this file are ignored
    if (m_timer)
        m_timer->Cancel();
    ClosePlayerStreams(*m_state);
    m_state.reset();
}

void CVideoPlayer::CloseFile() {
    WriteLog(L"CVideoPlayer::CloseFile");
    if (!m_initialised)
        return;
    m_initialised = false;
    m_fileOpen = false;
    CloseStream();
    StopServices();
    // Restarts the sound and timer services, leaving the player initialised with no file.
    Init(m_left, m_top, m_width, m_height, m_surface);
}

void CVideoPlayer::Pause() {
    WriteLog(L"CVideoPlayer::Pause");
    if (!m_initialised || !m_state)
        return;
    TogglePause();
}

bool CVideoPlayer::Seek(int percent) {
    WriteLog(L"CVideoPlayer::Seek %d", percent);
    if (m_state) {
        const int tag = m_openTag;
        // The current tag is captured, so a seek posted before another file opens is dropped; the
        // return is always true.
        Post([this, tag, percent] { OnSeek(tag, percent); });
    }
    return true;
}

void CVideoPlayer::Stop() {
    WriteLog(L"CVideoPlayer::Stop");
    if (!m_state)
        return;
    // Read before seeking; the seek is posted for later, while the pause toggles at once.
    const bool playing = !m_state->paused;
    Seek(0);
    if (playing)
        Pause();
}

void CVideoPlayer::Quit() {
    WriteLog(L"CVideoPlayer::Quit");
    if (!m_initialised)
        return;
    const int tag = m_openTag;
    // Posted like a seek, so it runs after the steps queued before it.
    Post([this, tag] { OnQuit(tag); });
}

void CVideoPlayer::OnQuit(int tag) {
    if (tag != m_openTag || !m_initialised)
        return;
    // Taken before CloseStream resets m_state.
    const bool hadStarted = m_started && m_state;
    CloseStream();
    StopServices();
    m_initialised = false;
    m_fileOpen = false;
    if (hadStarted)
        m_surface->OnPlayerQuit();
}

void CVideoPlayer::Post(std::function<void()> task) {
    std::weak_ptr<int> alive = m_alive;
    m_surface->PostToSurfaceThread([alive, task = std::move(task)] {
        if (alive.lock())
            task();
    });
}

void CVideoPlayer::ScheduleRefresh(int milliseconds) {
    if (m_timer)
        m_timer->Schedule(milliseconds, m_openTag);
}

void CVideoPlayer::OnSeek(int tag, int percent) {
    if (tag != m_openTag || !m_state)
        return;
    PlayerState& s = *m_state;
    percent = std::clamp(percent, 0, 100);
    const bool known = s.format->duration > 0;
    // Example: a duration of 120000000 microseconds at 25 percent gives total 120 and target 30,
    // and seekTarget becomes the start time plus 30000000.
    const double duration = known ? double(s.format->duration) / AV_TIME_BASE : 0.0;
    const int total = int(duration);
    const int target = int(duration * percent / 100);
    WriteLog(L"Seek to %2.0f%% (%2d:%02d:%02d) of total duration (%2d:%02d:%02d) ", double(percent),
             target / 3600, target % 3600 / 60, target % 60, total / 3600, total % 3600 / 60, total % 60);
    // Without a duration only the start can be found.
    if ((known || percent == 0) && !s.seekRequested) {
        const int64_t start = s.format->start_time != AV_NOPTS_VALUE ? s.format->start_time : 0;
        const double span = known ? double(s.format->duration) : 0.0;
        s.seekTarget = start + int64_t(span * percent / 100.0);
        // To the key frame at or before the target (a later one may not exist); the
        // decoders leave out what lies before the target.
        s.seekFlags = AVSEEK_FLAG_BACKWARD;
        s.seekRequested = true;
    }
    if (percent == 0)
        ShowBlack();
}

void CVideoPlayer::TogglePause() {
    PlayerState& s = *m_state;
    const int64_t now = av_gettime();
    // Read before paused flips, because VideoClock depends on it.
    const double clock = VideoClock();
    s.paused = !s.paused;
    if (!s.paused)
        s.frameTimer += double(now - s.videoCurrentPtsTime) / 1000000.0;
    // The video clock stands still while paused and goes on from the same value.
    s.videoCurrentPts = clock;
    s.videoCurrentPtsTime = now;
}

double CVideoPlayer::VideoClock() const {
    const PlayerState& s = *m_state;
    if (s.paused)
        return s.videoCurrentPts;
    // Playing: the last set video time plus the wall time since it was set.
    return s.videoCurrentPts + double(av_gettime() - s.videoCurrentPtsTime) / 1000000.0;
}

double CVideoPlayer::MasterClock() const {
    if (m_state->audioStream >= 0)
        return AudioClockHeard(*m_state);
    return VideoClock();
}

// Positions count from the container's start time: a transport stream may start its
// clock at 1.4 s or at hours, and its first picture is still at the slider's start.
double CVideoPlayer::GetPlayedTime() const {
    if (!m_state)
        return 0;
    const int64_t start = m_state->format->start_time;
    // Example: start_time 1400000 and a master clock of 3.9 s give 2.5 s played.
    return MasterClock() - (start != AV_NOPTS_VALUE ? double(start) / AV_TIME_BASE : 0.0);
}

int CVideoPlayer::TotalSeconds() const {
    if (!m_state || !m_state->format || m_state->format->duration <= 0)
        return 0;
    // Truncates: a duration of 90.9 s reports 90.
    return int(m_state->format->duration / AV_TIME_BASE);
}

double CVideoPlayer::GetTotalDuration() const {
    return m_started ? TotalSeconds() : 0;
}

double CVideoPlayer::GetCurrentPosition() const {
    if (!m_started || !m_state)
        return 0;
    // A slightly negative time at the start, such as -0.02, reports 0.
    return std::floor(std::max(0.0, GetPlayedTime()));
}

bool CVideoPlayer::IsPlaying() const {
    return m_state && !m_state->paused;
}
