#pragma once
// Disc material of the disc tests, made with ffmpeg and dvdauthor, and a recorder of the
// burning library's events.
#include "disc/BurnerLibrary.h"

#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace discfixtures {

// A DVD MPEG (PAL) of `seconds`, cached per build.
QString DvdMpeg(int seconds);
// A VCD MPEG (PAL), cached per build.
QString VcdMpeg(int seconds);
// A new folder holding VIDEO_TS with `titles` titles of a `seconds` clip each.
QString MakeVideoTs(int titles, int seconds);

// Registers itself with a library and records every event; waits for burn done and scan done.
class EventLog {
public:
    explicit EventLog(disc::BurnerLibrary& library);
    ~EventLog();
    // Waits up to `ms` for the burn-done event; false on timeout.
    bool WaitBurnDone(int ms = 120000);
    bool WaitScanDone(int ms = 120000);

    std::mutex lock;
    std::condition_variable changed;
    std::vector<float> process;
    std::vector<float> scan;
    int finalize = 0;
    int scanDone = 0;
    int burnDone = 0;
    std::optional<QString> burnDoneText; // set when the event carried a failure text
    // Called on the library's thread from the process event, outside the lock.
    std::function<void(float)> onProcess;

private:
    disc::BurnerLibrary& m_library;
};

} // namespace discfixtures
