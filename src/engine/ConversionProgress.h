#pragma once
// The window's side of the pings of a conversion run, without widgets: the progress bar
// position and status line it derives from them, and the end-of-run hand-over.
//
// The main window owns one, keeps its bar and status line in step through the hooks,
// and forwards every ping to OnPingMessage on the window thread, e.g.
//   int OnPing(int v, Pinger* s) override {
//       return CallOnThreadOf(this, [&] { return m_progress.OnPingMessage(v, s); });
//   }
#include "engine/RemainingTime.h"

#include <QString>

#include <atomic>
#include <functional>

class Pinger;

class ConversionProgress {
public:
    static constexpr int FullScale = 100; // T: the bar's range is 0..FullScale

    struct Hooks {
        std::function<void(int position)> setBar{};
        std::function<void(const QString& text)> setStatus{};
        // End of a normal run (the window's OnConversionTaskEnd).
        std::function<void()> conversionTaskEnd{};
        // End of an Extract run: delete the merged ripped file if it exists ...
        std::function<void()> deleteRippedFile{};
        // ... then (after the bar was set to T and the status to "Ready") clear the busy
        // flags, empty the run's file lists, show the success dialog, enable the controls.
        std::function<void()> extractEnd{};
        // The run's plan beside the bar: "File 2 of 3, about 4 min left" (see Detail).
        std::function<void(const QString& text)> setDetail{};
        // The conversion's own progress (0..100 of the run) with the status prefix: the
        // owner places it in the bar and shows "<prefix> Completed: <value>%". Without it the
        // bar and the status line are set here as they are.
        std::function<void(double percent, const QString& prefix)> report{};
    };

    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // Seconds from any fixed point; the steady clock unless a test sets another.
    void SetClock(std::function<double()> seconds) { m_clock = std::move(seconds); }

    // While a conversion run converts: "File i of n", and once the time left can be told
    // (RemainingTime), ", about <time> left". During the rest of a job (an Extract job's
    // merge and conversion, a DVD run's authoring and image): "about <time> left" alone.
    // Empty outside a job and while the time left cannot be told.
    const QString& Detail() const { return m_detail; }

    // The steps of the job now starting (RemainingTime); BeginRun starts a plan of its own
    // (files of equal length) which this replaces. EndEstimate: the job has ended.
    void BeginEstimate(std::vector<JobStep> steps);
    void EndEstimate();
    // The bar of a job's step that is not a conversion (a merge, a disc job) stands at `bar`.
    void OnJobProgress(double bar);
    static QString TimeLeftText(int seconds); // "about 40 s left", "about 12 min left", "about 1 h 05 min left"

    // Before a run: file 1 of `fileCount`, bar 0, status "Completed: 0.00%", not cancelled.
    void BeginRun(int fileCount);

    // Handles one ping (on the window thread). Always returns 0.
    int OnPingMessage(int value, Pinger* sender);

    void SetBar(int position);
    void SetStatus(const QString& text);
    void SetStatusPrefix(const QString& prefix) { m_statusPrefix = prefix; }
    void SetCurrentFile(int number) { m_currentFile = number; }
    void SetFileCount(int count) { m_fileCount = count; }
    void SetOutputFormat(int index) { m_outputFormat = index; }
    // Read by workers as well, hence atomic.
    void SetCancelled(bool on) { m_cancelled = on; }
    // An Extract run's conversion: 0 % is shown, 100 % never (the run's end shows it).
    void SetExtract(bool on) {
        m_extract = on;
        if (on)
            m_position = -1;
    }

    int Bar() const { return m_bar; }
    const QString& Status() const { return m_status; }
    const QString& StatusPrefix() const { return m_statusPrefix; }
    int CurrentFile() const { return m_currentFile; }
    int FileCount() const { return m_fileCount; }
    int OutputFormat() const { return m_outputFormat; }
    bool IsCancelled() const { return m_cancelled; }
    bool IsExtract() const { return m_extract; }

private:
    void OnPercentage(int percent);
    void UpdateDetail();
    double Now() const;
    void OnRunEnd();

    Hooks m_hooks;
    int m_currentFile = 1;
    int m_fileCount = 1;
    int m_bar = 0;
    // The last accepted percentage of the run, before the owner places it in the bar; the
    // window on stray values compares against it, never against the bar.
    int m_position = 0;
    int m_outputFormat = 0; // 0 AVI, 1 MPEG, 2 WMV, 3 RM, 4 DVD, 5 VCD, 6 SVCD
    QString m_statusPrefix;
    QString m_status;
    QString m_detail;
    std::function<double()> m_clock;
    RemainingTime m_remaining;
    bool m_converting = false; // between BeginRun and the run's end
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_extract{false};
};
