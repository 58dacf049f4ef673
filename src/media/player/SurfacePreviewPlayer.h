#pragma once
// The preview player as the window model gets it in the program with a window: the
// player with sound and pictures, its pictures handed on as QImage values in a QVariant.
// Threads as CVideoPlayer's (every call on the model's thread).
#include "media/PreviewPlayer.h"
#include "media/player/PlayerSurface.h"
#include "media/player/VideoPlayer.h"

class SurfacePreviewPlayer final : public IPreviewPlayer, private PlayerSurface {
public:
    SurfacePreviewPlayer() = default;
    ~SurfacePreviewPlayer() override = default;

    bool Init(int left, int top, int width, int height, PlayerEvents* events) override {
        m_events = events;
        return m_player.Init(left, top, width, height, this);
    }
    bool Play(const QString& path, bool startPaused) override { return m_player.Play(path, startPaused); }
    void CloseFile() override { m_player.CloseFile(); }
    void Pause() override { m_player.Pause(); }
    bool Seek(int percent) override { return m_player.Seek(percent); }
    void Stop() override { m_player.Stop(); }
    void Quit() override { m_player.Quit(); }
    double GetTotalDuration() const override { return m_player.GetTotalDuration(); }
    double GetCurrentPosition() const override { return m_player.GetCurrentPosition(); }
    bool IsInitialised() const override { return m_player.IsInitialised(); }
    bool IsOpen() const override { return m_player.IsOpen(); }
    bool IsPlaying() const override { return m_player.IsPlaying(); }
    QString GetFilePath() const override { return m_player.GetFilePath(); }

private:
    void PostToSurfaceThread(std::function<void()> task) override {
        m_events->PostToSurfaceThread(std::move(task));
    }
    void ShowPicture(const QImage& picture) override { m_events->ShowPreviewPicture(QVariant::fromValue(picture)); }
    void OnPlayerPosition(int elapsed, int total) override { m_events->OnPlayerPosition(elapsed, total); }
    void OnPlayerQuit() override { m_events->OnPlayerQuit(); }
    void ShowPlayerMessage(const QString& text) override { m_events->ShowPlayerMessage(text); }

    PlayerEvents* m_events = nullptr;
    CVideoPlayer m_player; // destroyed first: its threads end before m_events is dropped
};
