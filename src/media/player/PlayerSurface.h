#pragma once
// What the preview player needs of the window that shows it: a place for finished
// pictures, the position and quit notices, and a way to run work on the window's thread.
#include <QImage>
#include <QString>

#include <functional>

class PlayerSurface {
public:
    virtual ~PlayerSurface() = default;

    // Runs `task` later on the thread that owns the surface (a posted call). Called from
    // any thread, including the player's timer thread; must not run `task` at once.
    virtual void PostToSurfaceThread(std::function<void()> task) = 0;

    // A finished picture of the surface's size: the video picture fitted into it with
    // black bars, the oscilloscope of a file without pictures, or all black after a
    // seek to the start. On the surface's thread.
    virtual void ShowPicture(const QImage& picture) = 0;

    // The position message: the master clock and the container duration in whole seconds
    // (total 0 when the duration is not positive). Sent while playing at every displayed
    // picture, and once with elapsed == total (at least 1) when the whole file has been
    // played. On the surface's thread; the receiver may call back into the player.
    virtual void OnPlayerPosition(int elapsedSeconds, int totalSeconds) = 0;

    // A quit request ended a stream that had started showing; the window initialises
    // the player again (InitPlayer). On the surface's thread.
    virtual void OnPlayerQuit() {}

    // A message for the user ("Problem loading file"); the window shows it in a message box.
    virtual void ShowPlayerMessage(const QString& text) {}
};
