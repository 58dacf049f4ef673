#pragma once
// Progress on the program's launcher/taskbar entry: the launcher-entry signal
// (com.canonical.Unity.LauncherEntry "Update") on the session bus, understood by the
// common Linux docks and task managers. Without a session bus it stays silent.
#include <QDBusConnection>
#include <QString>

#include <optional>

class Win7TaskbarProgress {
public:
    // Uses the session bus on first use.
    Win7TaskbarProgress();
    // Uses the given bus connection (tests, other buses).
    explicit Win7TaskbarProgress(const QDBusConnection& bus);
    ~Win7TaskbarProgress();
    Win7TaskbarProgress(const Win7TaskbarProgress&) = delete;
    Win7TaskbarProgress& operator=(const Win7TaskbarProgress&) = delete;

    // Shows completed out of total (values outside 0..total are kept within it).
    void SetProgressValue(qint64 completed, qint64 total);
    // Hides the progress.
    void ClearProgress();

    // True once a bus is connected; false (for good) when there is none.
    bool IsAvailable();
    // The progress last sent (0..1) and whether it is shown.
    double SentProgress() const { return m_sentProgress; }
    bool SentVisible() const { return m_sentVisible; }

    static QString AppUri();
    static QString ObjectPath();

private:
    bool Init();
    void Send(double progress, bool visible);

    std::optional<QDBusConnection> m_bus;
    bool m_useSessionBus = true;
    bool m_creationFailed = false;
    double m_sentProgress = -1;
    bool m_sentVisible = false;
};
