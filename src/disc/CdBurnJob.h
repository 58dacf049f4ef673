#pragma once
// The CD burn of a VCD or SVCD conversion: one CD per part of the converted MPEG file,
// each analysed and written by the burning library, asking for blank CDs in between; or,
// with the library's "Disc image file" target, one BIN/CUE pair per CD in the output folder.
//
// Thread contract: construct, Start and Cancel on the model's thread. Start registers the
// library's five CD handlers and starts VCDBurnThread, which makes every library call of
// the job and asks its questions through the host's prompt, blocking until answered. The
// handlers run on the library's threads: they compute the bar and post it to the model's
// thread, and wake the thread through two auto-reset events (scan done, CD burned).
// Cancel detaches the handlers, aborts the library's work and releases both waits.
// finished is emitted once, on the model's thread, after the thread has ended and the
// library has gone idle. Destroying a running job cancels it and waits.
#include "disc/BurnerLibrary.h"
#include "platform/CancelToken.h"
#include "formats/FormatTables.h"
#include "workflow/Job.h"
#include "workflow/WorkerJobHost.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct CdBurnRequest {
    int format = kFormatVCD;   // kFormatVCD or kFormatSVCD
    int cdCount = 1;           // CDs of the job (1..)
    QStringList files;         // the converted files; the first names CD 1 (or is the whole file)
    QString input;             // the input they were made from (names the disc images)
    int deviceIndex = 0;       // in the library's GetDevices list (recorders, then the image file)
    QString device;            // when set, the recorder (or disc::kImageFileDevice) instead
    QString outputFolder;      // where disc images are written
    bool encoderEngine = true; // the external encoder made the files
    qint64 durationMs = 0;     // the input's playing time (to cut a whole file into CDs)
};

// An event that stays signalled until a waiter takes it. Release ends every wait for good.
class AutoResetEvent {
public:
    void Set();
    void Reset();
    void Release();
    // True when the event was taken; false when released.
    bool Wait();

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_signalled = false;
    bool m_released = false;
};

class CdBurnJob : public Job {
    Q_OBJECT
public:
    CdBurnJob(IJobHost& host, CdBurnRequest request, disc::BurnerLibrary& library = disc::TheBurnerLibrary(),
              QObject* parent = nullptr);
    ~CdBurnJob() override;

    // Done: every CD written ("CD created successfully!" ...). Failed: a CD reported a
    // failure (the others were still written), or a library call failed ("Burning error:
    // ..."). Stopped: Cancel, or Cancel at a prompt ("Burning process canceled by user").
    // Refused: no converted file.
    // The file each CD took, in order (for the log and tests).
    QStringList BurnedFiles() const;

protected:
    void OnStart() override;
    void OnCancel() override;
    JobOutcome StoppedBeforeStart() const override;
    void JoinWorkers() override;

private:
    // Registers the library's five CD handlers and starts VCDBurnThread.
    void StartCDBurn();
    static void OnFinalize(void* context);
    static void OnBurnDone(const QString* text, void* context);
    static void OnProcess(float percent, void* context);
    static void OnScanProgress(float percent, void* context);
    static void OnScanDone(void* context);

    void VCDBurnThread();
    JobOutcome BurnAll();
    // The CD question: true for Continue, false for Cancel; Erase runs the erase dialog.
    bool ShowDlg(const QString& text);
    bool PrepareParts(QString& error);
    JobOutcome ErrorEnding(int code);
    JobOutcome CancelEnding(const wchar_t* log = nullptr);
    JobOutcome OnFinishVCDBurn();
    void SetStatusAndPrefix(const QString& text);
    void ShowValue(double value, const QString& statusAfter = QString());
    void AppendDone();
    struct Report {
        bool completed = false; // the bar and "<prefix> Completed: <value>%<suffix>"
        double value = -1;      // the bar; -1: unchanged
        QString prefix;
        QString suffix;
        QString status; // a status line to show (after the completed text)
    };
    void Post(const Report& report);

    CdBurnRequest m_request;
    disc::BurnerLibrary& m_library;
    WorkerJobHost m_worker;
    std::thread m_thread;
    AutoResetEvent m_pMPEGScanned;
    AutoResetEvent m_pCDBurned;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_erasing{false};
    std::atomic<bool> m_cdErrors{false};
    std::atomic<int> m_currentCd{1};
    bool m_image = false;
    QString m_device; // set by the thread before its first CD
    mutable std::mutex m_lock; // guards the texts below
    QString m_prefix;
    QString m_plainStatus; // the last status when it was not a completed text
    double m_value = 0;    // the last value shown
    QStringList m_failures;
    QStringList m_burnedFiles;
    QStringList m_imageFiles;
};
