#pragma once
// The DVD burn: writes an authored VIDEO_TS folder to the chosen recorder, or to a disc image
// file in the output folder, through the burning library. It asks for a blank disc when the
// recorder has none (23) and offers to erase a disc that is not blank (21), and shows the
// burn's progress as its own 0..100.
//
// Thread contract: construct, Start and Cancel on the model's thread. Start and the prompts
// run there; the library's events come from its own thread and are posted back to the job
// (queued calls), so every handler below runs on the model's thread. finished is emitted once
// there, after the library has stopped writing. The job registers its handlers with the
// library in Start and detaches them when it ends or is destroyed; one burn job at a time.
#include "disc/BurnerLibrary.h"
#include "workflow/Job.h"

#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

struct DvdBurnRequest {
    QString videoTsFolder; // the authored folder ("<work>/DVD/VIDEO_TS")
    // The recorder: an index into the library's device list (recorders, then "Disc image
    // file"), as the DVD settings page stores it; `device` (a device path, or
    // disc::kImageFileDevice), when set, is used instead.
    int deviceIndex = 0;
    QString device;
    QString outputFolder;  // where a disc image file is written
    QString imageBaseName; // its name without ".iso" ("Video DVD", or the single input's name)
};

// The texts of the DVD burn that callers and tests match.
namespace dvdburn {
inline const QString kLabel = QStringLiteral("Video DVD");
inline const QString kInsertBlank = QStringLiteral("Please insert a blank DVD and press OK!");
inline const QString kNotBlank = QStringLiteral(
    "The DVD inserted is not blank. Please insert a blank DVD, or erase a rewritable one and select OK to "
    "continue burning. You can also click 'Cancel' to stop the process.");
inline const QString kEraseButton = QStringLiteral("Erase Rewritable DVD");
inline const QString kEraseTitle = QStringLiteral("Erase DVD");
inline const QString kEraseBeforeWriting = QStringLiteral("Erase disc before writing.");
inline const QString kBurnCanceled = QStringLiteral("Burning canceled by user");
inline const QString kProcessCanceled = QStringLiteral("Burning process canceled by user");
inline const QString kCreated = QStringLiteral("DVD created successfully!");
inline const QString kWithErrors = QStringLiteral("DVD has been Burned With Errors!");
inline const QString kBurningPrefix = QStringLiteral("Burning in progress...");
inline const QString kFinalizing = QStringLiteral("Finalizing the DVD, Please Wait...");
} // namespace dvdburn

class DvdBurnJob : public Job {
    Q_OBJECT
public:
    DvdBurnJob(IJobHost& host, DvdBurnRequest request,
               disc::BurnerLibrary& library = disc::TheBurnerLibrary(), QObject* parent = nullptr);
    ~DvdBurnJob() override;

    // Done: the disc (or the image, in createdFiles) is written. Failed: message "Burning
    // error: <text>", or "DVD has been Burned With Errors!" with the library's text, or the
    // recorder is no longer there. Stopped: the user cancelled at a prompt or stopped the
    // burn; a stopped image write leaves no file behind.
    // The end of a burn, with the library's failure text (none on success); the text
    // "Erase disc before writing." leads to OnEraseDisk instead of an ending.
    void OnFinishDVD(std::optional<QString> failure);
    // Offers the erase dialog, then burns again (same project) or ends as cancelled.
    void OnEraseDisk();

protected:
    void OnStart() override;
    void OnCancel() override;
    JobOutcome StoppedBeforeStart() const override;
    void JoinWorkers() override;

private:
    static void FinalizeEvent(void* context);
    static void BurnDoneEvent(const QString* text, void* context);
    static void ProcessEvent(float percent, void* context);
    void OnProcess(double percent);
    void OnFinalize();

    void RegisterHandlers();
    // Burn, asking for another disc while the library says 23 or 21; then either the burn
    // runs (its end comes through OnFinishDVD), an erase runs (AfterErase goes on) or the
    // job has ended.
    void BurnWithPrompts(bool setStatusLine);
    // The same from the library's answer `r` to a burn.
    void PromptsFor(int r);
    // The answer to "the DVD is not blank": Ok (try again), Cancel, or Extra when the user
    // chose to erase and the erase has started on the library's thread.
    PromptAnswer AskNotBlank();
    // The erase ended (on the job's thread): a stop ends the job, else the question again.
    void AfterErase(int status);
    void ErrorEnding(int code);
    void CancelEnding(const QString& text);
    void Finish(JobOutcome outcome);

    DvdBurnRequest m_request;
    disc::BurnerLibrary& m_library;
    QString m_device;
    QString m_statusPrefix;
    std::atomic<bool> m_erasing{false};
    bool m_burning = false;
    bool m_setStatusLine = false; // the burn after an erase sets the status line itself
    bool m_registered = false;
    QTimer m_abortWatch;
    std::unique_ptr<disc::PromptEraseChooser> m_chooser;
};
