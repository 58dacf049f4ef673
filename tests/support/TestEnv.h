#pragma once
#include <sys/types.h>
// Shared helpers of the test executables: a private home for settings and data,
// generated media clips, and scratch folders.
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace testenv {

// Called once by the test main before anything else: points XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME and TMPDIR at a private folder of this run,
// so no test ever touches the user's own settings, log or temporary files.
void Init();

// The private root folder of this test run.
QString Root();

// A new empty folder for one test.
QString ScratchDir(const QString& hint = QString());

// A media clip made once per build by ffmpeg from lavfi sources and kept in the
// build's test-media folder. `args` are ffmpeg's arguments between "-y" and the
// output path, for example {"-f","lavfi","-i","testsrc=size=320x240:rate=25:duration=2", ...}.
// Fails the current test (and returns an empty string) when ffmpeg cannot make it.
QString MakeClip(const QString& fileName, const QStringList& args);

// Common clips: a few seconds of h264 + aac in MP4 (320x240, 25 fps).
QString ClipMp4();

// Path of the ffmpeg program found on PATH, or empty.
QString FfmpegPath();

// Children of this process still alive (zombies not counted): none may stay after a job.
int LiveChildren();

// Waits up to `waitMs` for `pid` to be gone, or a zombie about to be collected by its parent.
bool ProcessGone(pid_t pid, int waitMs = 3000);

// The entries of the temporary folder (TMPDIR), hidden ones too: what a run leaves there.
QStringList TempEntries();

// Runs `check` with TMPDIR naming each kind of unusable temporary folder in turn (a folder
// that is not there, a plain file), given that name; TMPDIR is then set back.
void ForEachUnusableTmpdir(const std::function<void(const QString& tmpdir)>& check);

} // namespace testenv
