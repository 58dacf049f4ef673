#pragma once
// The preview player as the window model sees it. The program with a window supplies the
// real player (sound and pictures) through SetPreviewPlayerFactory; without one (the
// command-line program) the model gets a player that opens nothing, so the core never
// loads a sound or display library.
//
// Every operation is called on the events' thread (the window model's).
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// What the player tells the window model; the same notices as the player's surface
// (media/player/PlayerSurface.h), with the picture passed on as an opaque value (a QImage
// inside, for the view), so the model needs no picture library.
class PlayerEvents {
public:
    virtual ~PlayerEvents() = default;
    // Runs `task` later on the model's thread. Called from any thread; never runs it at once.
    virtual void PostToSurfaceThread(std::function<void()> task) = 0;
    // A finished picture of the preview's size. On the model's thread.
    virtual void ShowPreviewPicture(const QVariant& picture) = 0;
    // Master clock and duration in whole seconds; see PlayerSurface::OnPlayerPosition.
    virtual void OnPlayerPosition(int elapsedSeconds, int totalSeconds) = 0;
    virtual void OnPlayerQuit() {}
    virtual void ShowPlayerMessage(const QString& text) {}
};

class IPreviewPlayer {
public:
    virtual ~IPreviewPlayer() = default;

    // Attaches the player to `events` (width x height pixels of pictures).
    virtual bool Init(int left, int top, int width, int height, PlayerEvents* events) = 0;
    virtual bool Play(const QString& path, bool startPaused = false) = 0;
    virtual void CloseFile() = 0;
    virtual void Pause() = 0;
    virtual bool Seek(int percent) = 0;
    virtual void Stop() = 0;
    virtual void Quit() = 0;
    virtual double GetTotalDuration() const = 0;
    virtual double GetCurrentPosition() const = 0;
    virtual bool IsInitialised() const = 0;
    virtual bool IsOpen() const = 0;
    virtual bool IsPlaying() const = 0;
    virtual QString GetFilePath() const = 0;
};

using PreviewPlayerFactory = std::function<std::unique_ptr<IPreviewPlayer>()>;

// Sets the factory of the players that window models create from now on (empty: none).
// Called once at start-up, before any model exists.
void SetPreviewPlayerFactory(PreviewPlayerFactory factory);
// A new player from the factory, or the player that opens nothing.
std::unique_ptr<IPreviewPlayer> CreatePreviewPlayer();
