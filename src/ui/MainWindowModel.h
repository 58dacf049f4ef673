#pragma once
// The main window without widgets: it owns the state of the program's window (tabs, output
// format, output folder, quality slider, the input file list, the job flags, status line and
// progress bar, the run's paths) and carries the command handlers. The Qt window is a view
// over it; the command-line front end drives it without a display.
//
// Every handler runs on the thread the model lives on (the window thread). Workers reach it
// through PingReceiver (synchronous, handled on the window thread) and ConversionHost.
//
// Jobs (the conversion run with the disc job after it, Clone, Extract) are Job objects run by
// the model's one JobRunner: one start (RunJob), Stop is the job's Cancel on every tab, and
// each ends exactly once, in the run's own ending and then EndJob, after its threads ended.
#include "disc/DvdMenuPrepare.h"
#include "engine/ConversionHost.h"
#include "engine/ConversionProgress.h"
#include "engine/Pinger.h"
#include "dvdtools/DvdSourceLists.h"
#include "dvdtools/ExtractPlanning.h"
#include "formats/AppSettings.h"
#include "formats/OutputFormats.h"
#include "media/InputFileList.h"
#include "ui/ClosingPrompt.h"
#include "ui/JobRunner.h"
#include "media/PreviewPlayer.h"
#include "workflow/DiscFollowUp.h"
#include "workflow/DiscProject.h"
#include "workflow/Job.h"
#include "workflow/Prompt.h"
#include "workflow/videolib/VideoFile.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

enum MainTab { kTabConvert = 0, kTabClone = 1, kTabExtract = 2 };

// A new private work folder of this run for a disc job's intermediate files on the volume of
// `driveFolder` (a folder GetAvailableDrives chose: a mount point, the home or the temporary
// folder), made by CTemporaryFiles::MakeWorkFolder with `name` as its purpose, ending in '/'.
// Empty when it cannot be made. Cleaning up only ever works inside it.
QString DiscScratchFolderOn(const QString& driveFolder, const QString& name);

class ConversionJob;
class ConversionRun;
struct ConversionPlan;
struct ConversionResult;
namespace dvdtools {
struct DriveEntry;
}

class CTrovikVideoConverter1Dlg : public QObject,
                                  public PingReceiver,
                                  public ConversionHost,
                                  public PlayerEvents,
                                  public IJobHost {
    Q_OBJECT
public:
    // `prompt` answers every message and question; it must outlive the model.
    // `settingsFile`: the settings store to use; empty means this user's.
    explicit CTrovikVideoConverter1Dlg(IPrompt& prompt, const QString& settingsFile = QString(),
                                       QObject* parent = nullptr);
    ~CTrovikVideoConverter1Dlg() override;

    // --- start-up and shutdown ---
    // The settings (defaults, then the stored values) and the formats' stored values.
    void SetDefaultSettings();
    bool LoadSettings();
    void SaveSettings();
    // Prepares the window: flags, tab layout, the formats' settings; `commandLineFile` (quotes
    // removed) is the file to preview. False when the program cannot work (the second
    // engine could not be created; its message has been shown): the program then ends with
    // a failure status.
    bool OnInitDialog(const QString& commandLineFile = QString());
    // Close request (window Close button, Escape). While a job runs it asks once; Yes stops
    // the job without its end message. Returns true when the program may end now: settings
    // saved, temporary files deleted, no worker left (see ui/Lifecycle.cpp).
    bool OnCancel();
    // The window manager's close (Alt+F4, the system menu): the same with its own question.
    bool OnSystemMenuClose();
    // A stop signal (`signal`, 0 for none) asks the program to end: no question; the job is
    // cancelled and exitRequested emitted at once (every event loop is left, also that of an
    // open question); FinishExit then winds down after the event loop.
    void OnSystemClose(int signal = 0);
    // After the event loop: the job stopped and its threads ended, settings saved,
    // temporary files deleted. Once; also after OnCancel did it.
    void FinishExit();
    // For an ending that must not handle the window system's events (the display is gone):
    // the same as FinishExit, handling only what jobs post to this thread, at most
    // `timeoutMs`. True when no job or worker is left.
    bool EndWithoutEventLoop(int timeoutMs);
    bool IsEnding() const { return m_prompt.IsEnding(); }
    // The stop signal that ended the program, 0 for none.
    int EndSignal() const { return m_endSignal; }

    // --- tabs, formats, folder ---
    void SetConverterTab(int tab, bool force = false);
    void OnRadioConvertTab();
    void OnRadioCloneTab();
    void OnRadioExtractTab();
    void SetOutputFormat(int format); // dispatches to the radio handlers
    void OnRadioAvi();
    void OnRadioMpeg();
    void OnRadioWMV();
    void OnRadioRM();
    void OnRadio5();
    void OnRadioVCD();
    void OnSVCD();
    void SetQualitySliderPos(int position);
    // The folder browser returned `folder` (empty: cancelled, nothing changes).
    void OnOutputFolder(const QString& folder);

    // --- input files ---
    bool AddFile(const QString& path);
    void BeforeAddFileDialog(); // pauses the preview while the Add File dialog is open
    void OnButtonBrowseSource(const QStringList& chosenPaths); // the Add File dialog's result
    void OnDropFiles(const QStringList& paths);
    void OnButtonRemoveFile();
    void OnSelchangeFileslist(int index);
    // Files named at start (command line, the desktop's "Open With"; quotes removed): each
    // is added as AddFile does, the first one added is selected and previewed paused.
    void OpenStartFiles(const QStringList& paths);
    const InputFileList& Files() const { return m_files; }

    // --- disc project (ProjectHandlers.cpp) ---
    // The window's list and choices as a disc project: the list's files in order with the
    // choices each title was given, the output format and the disc's choices.
    DiscProject Project() const;
    // Puts `project` in place of the list and the choices (each title added as AddFile
    // does; the stored output format becomes the project's). Not a change to save.
    void SetProject(const DiscProject& project);
    // Open Project: refused files and missing sources are said through the prompt; true when
    // the project was opened (possibly without the titles named as missing).
    bool OpenProjectFile(const QString& path);
    // Save Project / Save Project As: false (after the message) when it cannot be written;
    // the old file then stays as it was.
    bool SaveProjectFile(const QString& path);
    // The project's file (empty: never saved) and whether it changed since saved or opened.
    const QString& ProjectPath() const { return m_projectPath; }
    bool IsProjectModified() const { return m_projectModified; }
    // The window's title: the project's name (with "*" when modified) before the program's.
    QString WindowTitle() const;
    // Close, Escape or opening another project while there are unsaved changes: asks
    // whether to save them. True when the caller may go on (saved, or not wanted);
    // `saveAs` picks a file when the project has none yet (empty: cancelled).
    bool MayDiscardProject(const std::function<QString()>& saveAs);

    // --- preview player (the picture area is 151 x 113) ---
    void InitPlayer();
    bool ViewVideo(const QString& path);
    void OnButtonPlay();        // Play/Pause of the preview
    void OnButtonPreviewStop(); // the preview's Stop: rewind and pause
    void OnSeekVideo(int percent);
    bool IsPreviewOpen() const { return m_previewOpen; }
    bool IsPreviewPlaying() const { return m_previewPlaying; }
    int PreviewPosition() const { return m_previewSlider; }
    // The preview player (see PreviewPlayer.h), made at first use.
    IPreviewPlayer& Player();
    // PlayerEvents
    void PostToSurfaceThread(std::function<void()> task) override;
    void ShowPreviewPicture(const QVariant& picture) override;
    void OnPlayerPosition(int elapsedSeconds, int totalSeconds) override;
    void OnPlayerQuit() override;
    void ShowPlayerMessage(const QString& text) override;

    // --- jobs ---
    // Runs `job` through the runner: the window becomes busy and its controls are disabled;
    // Stop cancels it; `ending` (the run's own, may be empty) and then EndJob take its end.
    // The runner owns the job and deletes it after the end. On the model's thread, with no
    // other job running (false then, and the job is dropped).
    bool RunJob(std::unique_ptr<Job> job, JobRunner::RunEnding ending = {});
    // The common end of every job: the conversion run, Clone, Extract, and a command refused
    // before its work began. Enables the controls, leaves the status line (outcome.status,
    // else "Ready" after Done) and the bar (100 after Done, 0 after Stopped), deletes the
    // run's temporary files, shows outcome.message and emits jobEnded once. Model's thread.
    void EndJob(const JobOutcome& outcome);
    // How the last job ended, and whether one is running now.
    JobEnd LastJobEnd() const { return m_lastJobEnd; }
    bool IsJobRunning() const { return m_runner.IsRunning(); }
    // The disc job that follows a conversion to DVD, VCD or SVCD (see DiscFollowUp.h).
    // Without one the converted MPEG files are kept in the output folder.
    void SetDiscJobFactory(DiscJobFactory factory) { m_discJobFactory = std::move(factory); }
    // The DVD job (authoring, then the burn) for a conversion run to DVD; null for the other
    // formats (ui/DvdHandlers.cpp). It is started as the run's disc step.
    std::unique_ptr<Job> MakeDvdJob(IJobHost& host, const DiscRun& run);
    // Makes the program's disc jobs follow conversions to disc formats (the front ends call
    // it; without it the converted MPEG files are kept).
    void InstallDiscJobs();
    // The recorder for this session's disc jobs (a device path, or "Disc image file"),
    // instead of the one chosen on the settings page; empty: the settings page's.
    void SetDiscDevice(const QString& device) { m_discDevice = device; }
    // The DVD menu's choices for this session's disc jobs (heading, background, theme, music,
    // Play all, what follows a title); checked before a conversion to DVD starts.
    // They are the project's: its menu and its titles' labels (a project saved keeps them).
    void SetMenuChoices(const DvdMenuChoices& choices);
    DvdMenuChoices MenuChoices() const;

    // IJobHost
    IPrompt& Prompt() override { return m_prompt; }
    void SetJobStatus(const QString& text) override;
    void SetJobProgress(double percent) override;
    void ProcessEvents() override;

    // --- Convert command ---
    void OnButtonConvert();
    // The ending of a conversion run (the conversion and the disc job after it), on the
    // model's thread once both have ended, before EndJob: reports the run, or keeps the
    // converted files of a disc format when no disc job was made.
    void OnConversionTaskEnd(ConversionRun& run, JobOutcome& outcome);
    // Stop on every tab: the running job's Cancel; the job ends with its own message.
    void OnButtonStop();
    // --- Clone command (CloneHandlers.cpp) ---
    // The Clone button: copies the source entry to the target entry as a CloneJob (nullptr:
    // no entry selected in that list). SkipRescan: the last clone's wait for a disc was
    // cancelled, so the drive lists are not rescanned at its end.
    void OnButtonClone(const dvdtools::DriveEntry* source, const dvdtools::DriveEntry* target);
    bool SkipRescan() const { return m_skipRescan; }
    // The Clone button of the window: the selected entries of the Clone source and target lists.
    void OnButtonClone();

    // --- drive lists of the Clone and Extract tabs (DriveListHandlers.cpp) ---
    // The lists over platform::OpticalDevices() as it is at first use; made on first use.
    // They are scanned at the window's first paint (or at a Clone or Extract tab click that
    // comes before it), at a disc change and when the controls come back after a job.
    dvdtools::DvdSourceLists& DriveLists();
    void OnFirstPaint();
    // Rescans the drives now (disc inserted or removed); not while a job runs.
    void RescanDrives();
    // The user's folder or image for both source lists; false with `error` when refused.
    bool AddDvdSource(const QString& path, QString& error);
    bool DrivesScanned() const { return m_drivesScanned; }
    void SetStatus();
    OutputFormat* GetCurrentOutputFormat();
    void EnableControls(bool enable);
    // The CD burn of a VCD or SVCD run (disc/CdBurnJob.h, ui/CdBurnHandlers.cpp): on the
    // session's recorder (SetDiscDevice) when one is set, else on the VCD settings page's
    // while the external encoder made the files, else on the format's stored recorder. It
    // is started as the run's disc step.
    std::unique_ptr<Job> MakeCdBurnJob(IJobHost& host, const DiscRun& run);

    // --- Extract command (ExtractHandlers.cpp) ---
    // Where OnButtonExtract reads from. The window gives the choice of its Extract list
    // (dvdtools::ChooseExtractSource); without a provider the first optical drive that
    // holds a DVD-Video disc is used.
    using ExtractSourceProvider = std::function<dvdtools::ExtractSourceChoice()>;
    void SetExtractSourceProvider(ExtractSourceProvider provider) { m_extractSource = std::move(provider); }
    // The free space of the output folder's volume as Extract sees it (tests replace it).
    void SetExtractVolumeSpace(std::function<VolumeSpace(const QString&)> space) {
        m_extractVolumeSpace = std::move(space);
    }
    // The Extract button: the DVD's main movie into one video file in the output folder, in
    // the selected file format (AVI for a disc format, which is selected again after).
    void OnButtonExtract();
    bool IsExtracting() const;
    // The choice of title for the selected entry of the Extract list: the disc's titles
    // (DriveEntry::titles, in the disc's order), as "Title N – h:mm:ss (title set S)" for a
    // drop-down, and the one Extract takes, as an index into them: the main movie's until
    // SelectExtractTitle picks another for that entry. Empty and -1 without a DVD-Video entry.
    std::vector<dvdtools::TitleChoice> ExtractTitles() const;
    QStringList ExtractTitleTexts() const;
    int ExtractTitleIndex() const;
    void SelectExtractTitle(int index);

    // --- PingReceiver / ConversionHost ---
    int OnPing(int value, Pinger* sender) override;
    void FFMpegFailed() override;
    bool IsExtractInProgress() const override { return m_progress.IsExtract(); }
    void SetLastProducedFile(const QString& path) override;
    void ShowEngineError(const QString& text) override;
    void ShowOutputWarning(const QString& text) override;

    // --- state read by views ---
    int CurrentTab() const { return m_tab; }
    int OutputFormatIndex() const { return m_settings.outputFormat; }
    int QualitySliderPos() const { return m_settings.sliderPos; }
    const QString& OutputFolder() const { return m_settings.outputFolder; }
    // A job runs (the busy flag of the window).
    bool IsBusy() const { return m_runner.IsRunning(); }
    bool ControlsEnabled() const { return m_controlsEnabled; }
    // A conversion run or an Extract runs.
    bool IsConversionInProgress() const;
    bool IsFfmpegEngine() const { return m_ffmpegEngine; }
    const QString& StatusLine() const { return m_progress.Status(); }
    int ProgressBar() const { return m_progress.Bar(); }
    const QStringList& CreatedFiles() const { return m_createdFiles; }
    AppSettings& Settings() { return m_settings; }
    OutputFormats& Formats() { return m_formats; }
    // Inputs that were refused (by Add File or by the Convert command) since the last run
    // started, and outputs that did not come out; the command-line front end reports them.
    int RefusedCount() const { return m_refused; }

    // --- second engine (the in-process video library) ---
    // Creates its objects. False (after the message) when FFmpeg's codecs are missing.
    bool CreateObjects();
    // Its AVI compressors, in its order (the AVI settings page's list).
    const QStringList& VideoCompressorNames() const { return m_videoCompressorNames; }

signals:
    void statusChanged(const QString& text);
    void progressChanged(int position);
    void progressDetailChanged(const QString& text); // "File 2 of 3, about 4 min left"; empty: none
    void controlsEnabledChanged(bool enabled);
    void tabChanged(int tab);
    void outputFormatChanged(int format);
    void qualitySliderChanged(int position);
    void outputFolderChanged(const QString& folder);
    void fileListChanged();
    void fileInfoChanged();
    void selectionChanged(int index);
    // A preview picture: a QImage inside (the core links no picture library).
    void previewPicture(const QVariant& picture);
    void previewSliderChanged(int position);
    void previewPlayingChanged(bool playing);
    // The job has ended (finished, failed, cancelled or refused before it began).
    void jobEnded();
    // The Clone and Extract drive lists were refilled (scan, added source).
    void driveListsChanged();
    // A scan of the drives reads the discs (true) or has ended (false): the window waits.
    void driveScanRunning(bool running);
    // The model asks the program to end (the close request was accepted).
    void exitRequested();
    // The project's file or its modified state changed (the title bar follows).
    void projectStateChanged();

public:
    // The choices of title `index` of the list (subtitles, audio tracks), as the project holds
    // them; SetTitleChoices replaces them (the project is then modified).
    ProjectTitle TitleChoicesAt(int index) const { return Project().titles.value(index); }
    void SetTitleChoices(int index, const ProjectTitle& title);

private:
    void SetStatusLine(const QString& text);
    void SetProgressBar(int position);
    // The run's temporary files, and `workFolder` (a disc run's) when given.
    void CleanTempFiles(const QString& workFolder = QString());
    void StartConversion(ConversionPlan plan, const DiscRun& disc);
    // A refused or failed start of the Convert command: ends it through EndJob, cleaning
    // `workFolder` (a disc run's, when made) first.
    void RefuseJob(const QString& workFolder = QString());
    // The disc job after a conversion that went through its list; null when there is none
    // (the converted files are then kept).
    std::unique_ptr<Job> MakeDiscFollowUp(IJobHost& host, DiscRun run, const JobOutcome& conversion,
                                          const ConversionResult& result);
    JobOutcome KeepDiscFilesWithoutDisc(const QStringList& created, const QStringList& inputs);
    void ReportConversion(const JobOutcome& outcome);
    // A conversion job of this window reporting through `host` (its pings come here and go
    // on to `host`, placed in the run's bar).
    std::unique_ptr<ConversionJob> MakeConversionJob(IJobHost& host, ConversionPlan plan);
    // Extract: the conversion of the merge file, and the ending of the job before EndJob.
    std::unique_ptr<Job> ConvertRippedVideo(IJobHost& host, const QString& mergeFile, const QString& outputPath);
    void OnExtractEnd(JobOutcome& outcome);
    void StopExtract();
    void ApplyFormatSelection(int format);
    void SaveAndCleanUpForExit();
    void BeginEnding();
    bool AskAndQuit(const QString& question, const QString& caption);
    void SetPreviewSlider(int position, bool alsoStored = true);
    void SwitchTab(int tab);
    void ScanDrivesForTab();
    void RescanAfterJob();
    void PausePreview();
    void ClosePreview();
    void ShowSelectedFile(); // the selected entry's first picture, paused

    void MarkProjectModified();

    ClosingPrompt m_prompt;
    AppSettings m_settings;
    OutputFormats m_formats;
    InputFileList m_files;
    ConversionProgress m_progress;

    int m_tab = kTabConvert;
    bool m_layoutDone = false;
    bool m_controlsEnabled = true;
    bool m_forceExit = false;
    bool m_exitCleaned = false; // SaveAndCleanUpForExit has run
    bool m_withoutEventLoop = false; // EndWithoutEventLoop: no window system events any more
    int m_endSignal = 0;
    std::atomic<bool> m_ffmpegEngine{true};

    // what the last run left for the window
    QStringList m_createdFiles;
    QString m_lastProducedFile;
    int m_refused = 0;
    bool m_conversionStopped = false; // Stop was pressed during a conversion run

    // the running job
    JobRunner m_runner;
    DiscJobFactory m_discJobFactory;

    // Extract
    ExtractSourceProvider m_extractSource;
    std::function<VolumeSpace(const QString&)> m_extractVolumeSpace;
    QString m_extractTitleSource; // the entry (DriveEntry::drive) the chosen title belongs to
    int m_extractTitleSet = 0;    // the disc's title number; 0: the main movie
    QString m_discDevice;
    JobEnd m_lastJobEnd = JobEnd::Done;
    bool m_skipRescan = false;
    bool m_skipRescanPending = false; // the next re-enabling of the controls skips its rescan
    std::unique_ptr<dvdtools::DvdSourceLists> m_driveLists;
    bool m_drivesScanned = false;

    // second engine
    void FillVideoCompressorNames();
    std::unique_ptr<videolib::VideoFile> m_pIVideoFileIn;
    std::unique_ptr<videolib::VideoFile> m_pIVideoFileOut;
    QStringList m_videoCompressorNames;

    // the disc project: the choices of each title (matched to the list by position and
    // source), the disc's and the menu's, and its file
    QList<ProjectTitle> m_titleChoices;
    ProjectDisc m_projectDisc;
    ProjectMenu m_projectMenu;
    QString m_projectPath;
    bool m_projectModified = false;

    // preview
    std::unique_ptr<IPreviewPlayer> m_player;
    bool m_previewOpen = false;
    bool m_previewPlaying = false;
    int m_previewSlider = 0;
    int m_storedPreviewPosition = 0;
};
