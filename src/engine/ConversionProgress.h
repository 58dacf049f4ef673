#pragma once
// The window's side of the pings of a conversion run, without widgets: the progress bar
// position and status line it derives from them, and the end-of-run hand-over.
//
// The main window owns one, keeps its bar and status line in step through the hooks,
// and forwards every ping to OnPingMessage on the window thread, e.g.
//   int OnPing(int v, Pinger* s) override {
//       return CallOnThreadOf(this, [&] { return m_progress.OnPingMessage(v, s); });
//   }
#include <QString>

#include <atomic>
#include <functional>

class Pinger;

// The share of the progress bar (0..1) that the conversion run of output format `format`
// (0 AVI .. 6 SVCD) fills; the rest belongs to the disc job after it. Runs of the external
// encoder leave a quarter to DVD authoring; runs of the second engine leave it to every
// disc format (authoring or burning).
double ConversionBarShare(int format, bool secondEngine);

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
    };

    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }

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
    void SetExtract(bool on) { m_extract = on; }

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
    void OnRunEnd();

    Hooks m_hooks;
    int m_currentFile = 1;
    int m_fileCount = 1;
    int m_bar = 0;
    // The last accepted overall percentage before any display scaling (DVD). The window
    // on stray values compares against it, so a scaled bar never blocks later pings.
    int m_position = 0;
    int m_outputFormat = 0; // 0 AVI, 1 MPEG, 2 WMV, 3 RM, 4 DVD, 5 VCD, 6 SVCD
    QString m_statusPrefix;
    QString m_status;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_extract{false};
};
