/*
 * Builds disc material for the disc tests and records the burning library's events. DvdMpeg and
 * VcdMpeg ask testenv::MakeClip for a PAL test pattern with a sine tone, in DVD or VCD form;
 * MakeVideoTs runs dvdauthor over such a clip to make a VIDEO_TS folder. EventLog registers five
 * free callbacks, each taking the log through its context pointer and appending under its mutex;
 * the burn-done and scan-done events also wake the waiters. The callbacks stay registered from
 * construction until the destructor resets them.
 */
#include "DiscFixtures.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace discfixtures {

QString DvdMpeg(int seconds) {
    // The file name carries the length, so clips of different lengths get different names.
    return testenv::MakeClip(QStringLiteral("dvd_%1s.mpg").arg(seconds),
                             {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc=size=720x576:rate=25:duration=%1").arg(seconds),
                              QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("sine=duration=%1").arg(seconds), QStringLiteral("-target"),
                              QStringLiteral("pal-dvd")});
}

QString VcdMpeg(int seconds) {
    return testenv::MakeClip(QStringLiteral("vcd_%1s.mpg").arg(seconds),
                             {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc=size=352x288:rate=25:duration=%1").arg(seconds),
                              QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("sine=duration=%1").arg(seconds), QStringLiteral("-target"),
                              QStringLiteral("pal-vcd")});
}

QString MakeVideoTs(int titles, int seconds) {
    const QString mpeg = DvdMpeg(seconds);
    if (mpeg.isEmpty())
        return {};
    // dvdauthor's first run adds one title per -t argument, each using the same clip.
    const QString folder = testenv::ScratchDir(QStringLiteral("dvd"));
    QStringList arguments{QStringLiteral("-o"), folder};
    for (int i = 0; i < titles; ++i)
        arguments << QStringLiteral("-t") << mpeg;
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // dvdauthor reads VIDEO_FORMAT from its environment; it is set to PAL to match the clips.
    environment.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("PAL"));
    run.setProcessEnvironment(environment);
    run.start(QStringLiteral("dvdauthor"), arguments);
    run.waitForFinished(120000);
    // The second run, with -T, writes the table of contents that produces VIDEO_TS.IFO; the folder
    // is returned even when that check fails.
    run.start(QStringLiteral("dvdauthor"), {QStringLiteral("-o"), folder, QStringLiteral("-T")});
    run.waitForFinished(60000);
    EXPECT_TRUE(QDir(folder).exists(QStringLiteral("VIDEO_TS/VIDEO_TS.IFO"))) << run.readAll().toStdString();
    return folder;
}

namespace {
void OnProcess(float percent, void* context) {
    auto* log = static_cast<EventLog*>(context);
    {
        std::lock_guard<std::mutex> guard(log->lock);
        log->process.push_back(percent);
    }
    // onProcess is called after the guard is released, so it can take the log's lock itself
    // without deadlocking on the mutex, which is not recursive.
    if (log->onProcess)
        log->onProcess(percent);
}
void OnFinalize(void* context) {
    auto* log = static_cast<EventLog*>(context);
    std::lock_guard<std::mutex> guard(log->lock);
    ++log->finalize;
}
void OnBurnDone(const QString* text, void* context) {
    auto* log = static_cast<EventLog*>(context);
    std::lock_guard<std::mutex> guard(log->lock);
    ++log->burnDone;
    // A null text means the burn carried no failure text, so burnDoneText stays unset.
    if (text)
        log->burnDoneText = *text;
    log->changed.notify_all();
}
void OnScan(float percent, void* context) {
    auto* log = static_cast<EventLog*>(context);
    std::lock_guard<std::mutex> guard(log->lock);
    log->scan.push_back(percent);
}
void OnScanDone(void* context) {
    auto* log = static_cast<EventLog*>(context);
    std::lock_guard<std::mutex> guard(log->lock);
    ++log->scanDone;
    log->changed.notify_all();
}
} // namespace

EventLog::EventLog(disc::BurnerLibrary& library) : m_library(library) {
    library.SetProcessEventCallback(OnProcess, this);
    library.SetFinalizeEventCallback(OnFinalize, this);
    library.SetBurnDoneEventCallback(OnBurnDone, this);
    library.SetVideoScannerEventCallback(OnScan, this);
    library.SetVideoScanDoneEventCallback(OnScanDone, this);
}

EventLog::~EventLog() {
    // Callbacks are reset before the wait, so no event can reach this log while it is being
    // destroyed.
    m_library.ResetCallbacks();
    m_library.WaitIdle(60000);
}

bool EventLog::WaitBurnDone(int ms) {
    std::unique_lock<std::mutex> guard(lock);
    // With the predicate, an event that came before the wait counts at once and spurious wakeups
    // are ignored; the result is false only if the time runs out first.
    return changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return burnDone > 0; });
}

bool EventLog::WaitScanDone(int ms) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return scanDone > 0; });
}

} // namespace discfixtures
