#pragma once
// The preview player: plays one file at a time into a PlayerSurface of the main window,
// with its sound on the default sound device.
//
// Threads: a demultiplexer thread and a video decode thread per open file, the sound
// device's callback thread, and a timer thread. Pictures are displayed at their
// presentation time (the sound is the master clock) by the refresh step, which the timer
// thread posts to the surface's thread. Every public operation is called on the
// surface's thread.
#include "media/player/PlayerSurface.h"

#include <QImage>
#include <QString>

#include <memory>

struct PlayerState;
class RefreshTimer;

class CVideoPlayer {
public:
    CVideoPlayer();
    ~CVideoPlayer(); // closes the open file and ends all player threads
    CVideoPlayer(const CVideoPlayer&) = delete;
    CVideoPlayer& operator=(const CVideoPlayer&) = delete;

    // Attaches the player to its surface (width x height pixels, 151 x 113 in the main
    // window) and starts the sound and timer services. True when already initialised.
    bool Init(int left, int top, int width, int height, PlayerSurface* surface);

    // Opens `path` and starts showing it: playing at once, or paused on its first picture
    // when `startPaused`. A file still open is closed first. False when the file cannot be
    // opened, analysed or has no usable sound or video decoder; the player is then idle.
    bool Play(const QString& path, bool startPaused = false);

    // Closes the open file (if any) and leaves the player initialised and idle.
    void CloseFile();

    // Toggles between paused and playing; playing resumes without a jump in the timing.
    void Pause();

    // Seeks to `percent` (0 to 100) of the duration; carried out shortly after, on the
    // surface's thread. Seeking to 0 shows a black picture.
    bool Seek(int percent);

    // Rewinds to the start and pauses (the preview's Stop button).
    void Stop();

    // The quit request: closes the open file and the sound and timer services; when the
    // file had started showing, the surface gets OnPlayerQuit and is expected to Init again.
    void Quit();

    // Whole seconds of the container duration; 0 before the file shows or when the
    // duration is not positive.
    double GetTotalDuration() const;
    // Whole seconds played (see GetPlayedTime); 0 before the file shows.
    double GetCurrentPosition() const;
    // Seconds from the start of the file to the master clock: the sound as heard, or the
    // video clock when there is no sound. May be slightly negative right at the start.
    double GetPlayedTime() const;

    bool IsInitialised() const { return m_initialised; }
    bool IsOpen() const { return m_fileOpen; }
    bool IsPlaying() const;
    QString GetFilePath() const { return m_filePath; }

private:
    bool StartServices();
    void StopServices();
    bool OpenStream(bool startPaused);
    void CloseStream();
    void Post(std::function<void()> task);
    void ScheduleRefresh(int milliseconds);

    // Steps that run on the surface's thread, each ignored when `tag` names a file
    // that is no longer open.
    void OnRefresh(int tag);
    void OnSeek(int tag, int percent);
    void OnQuit(int tag);

    double ComputePictureDelay(double pts, bool newRun);
    void TogglePause();
    bool ReportEndIfFinished();
    void Display(const QImage* picture, int tag);
    QImage DrawOscilloscope();
    void ShowBlack();
    double VideoClock() const;
    double MasterClock() const; // in the file's own time, which may not start at 0
    int TotalSeconds() const;

    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    PlayerSurface* m_surface = nullptr;
    QString m_filePath;
    bool m_initialised = false;
    bool m_servicesStarted = false;
    bool m_fileOpen = false;
    bool m_started = false;
    int m_openTag = 0;
    std::unique_ptr<PlayerState> m_state;
    std::unique_ptr<RefreshTimer> m_timer;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // posted steps check it
};
