/*
 * Core of the main window model: construction, settings, start-up, tabs, output format choice, the
 * controls and status line, and the calls the conversion engine makes back into the model. The
 * constructor routes the progress object's bar, status and detail hooks to the model's signals. It
 * makes four change signals mark the project modified, so any emit of them, even one made only to
 * show loaded settings, counts as a change. Choosing a format derives the quality slider from that
 * format's stored bitrate. Engine callbacks go through CallOnThreadOf(this, …) instead of touching
 * the model's state directly.
 */
#include "ui/MainWindowModel.h"

#include "engine/BackgroundTaskThread.h"
#include "engine/ThreadCall.h"
#include "shell/Leftovers.h"
#include "shell/Log.h"
#include "workflow/ConvertPlanning.h"

#include <QDir>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

CTrovikVideoConverter1Dlg::CTrovikVideoConverter1Dlg(IPrompt& prompt, const QString& settingsFile, QObject* parent)
    : QObject(parent), m_prompt(prompt), m_settings(settingsFile), m_files(prompt),
      m_runner([this](const JobOutcome& outcome) { EndJob(outcome); }) {
    WriteLog(L"CTrovikVideoConverter1Dlg constructor");
    ConversionProgress::Hooks hooks;
    hooks.setBar = [this](int position) { emit progressChanged(position); };
    hooks.setStatus = [this](const QString& text) { emit statusChanged(text); };
    hooks.setDetail = [this](const QString& text) { emit progressDetailChanged(text); };
    // A conversion run ends when its job's worker has ended (OnConversionTaskEnd), not at
    // the run's last ping; an Extract run when its job has ended (OnExtractEnd), which
    // deletes the merge file.
    hooks.deleteRippedFile = [] {};
    hooks.extractEnd = [] {};
    // The bar and the status line of a conversion are its job's own report (ConversionJob),
    // placed by the run; the pings it hands on here keep only the line beside the bar.
    hooks.report = [](double, const QString&) {};
    m_progress.SetHooks(std::move(hooks));
    // The destructor clears this registration only while it still points at this model.
    SetConversionHost(this);
    // What goes on the disc changed: the project has changes to save.
    connect(this, &CTrovikVideoConverter1Dlg::fileListChanged, this, [this] { MarkProjectModified(); });
    connect(this, &CTrovikVideoConverter1Dlg::outputFolderChanged, this, [this] { MarkProjectModified(); });
    connect(this, &CTrovikVideoConverter1Dlg::outputFormatChanged, this, [this] { MarkProjectModified(); });
    connect(this, &CTrovikVideoConverter1Dlg::qualitySliderChanged, this, [this] { MarkProjectModified(); });
}

CTrovikVideoConverter1Dlg::~CTrovikVideoConverter1Dlg() {
    // A job's worker may still call the model: stop it and wait for it first (without the
    // usual ending, which is for a window that stays).
    if (m_runner.IsRunning()) {
        // Cancels the running job and waits up to 30 s without the common end, then waits for any
        // remaining background workers.
        m_runner.WindDown(30000);
        if (RunningBackgroundTasks() > 0 && !WaitForBackgroundTasks(30000))
            WriteLog(L"A job's worker did not end before the window went away");
    }
    if (GetConversionHost() == this)
        SetConversionHost(nullptr);
}

// ---------------------------------------------------------------- settings

void CTrovikVideoConverter1Dlg::SetDefaultSettings() {
    WriteLog(L"Set default settings for the NCT Video Library");
    m_settings.SetDefaultSettings(m_ffmpegEngine);
}

bool CTrovikVideoConverter1Dlg::LoadSettings() {
    WriteLog(L"Load settings from the registry for the NCT Video Library");
    const bool ok = m_settings.LoadSettings();
    if (!ok)
        WriteLog(L"ERROR loading settings");
    m_settings.LoadFormats(m_formats);
    // Any stored format below 0 or above kFormatSVCD falls back to DVD.
    if (m_settings.outputFormat < 0 || m_settings.outputFormat > kFormatSVCD)
        m_settings.outputFormat = kFormatDVD;
    QDir().mkpath(m_settings.outputFolder);
    return ok;
}

void CTrovikVideoConverter1Dlg::SaveSettings() { m_settings.SaveAll(m_formats); }

bool CTrovikVideoConverter1Dlg::OnInitDialog(const QString& commandLineFile) {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnInitDialog");
    m_forceExit = false;
    m_progress.SetExtract(false);
    // Forced, so the handler for the current tab runs even though m_tab already holds it.
    SetConverterTab(m_tab, true);
    // When the engine objects cannot be created, start-up stops here and returns false; no
    // settings signals are emitted.
    if (!CreateObjects())
        return false;
    FillVideoCompressorNames();
    // Half-written outputs of a killed run in the output folder (the start-up swept the rest).
    SweepLeftovers({m_settings.outputFolder});
    // One quote is stripped from each end: a command-line argument `"clip.avi"` becomes clip.avi.
    QString file = commandLineFile;
    if (file.endsWith(QLatin1Char('"')))
        file.chop(1);
    if (file.startsWith(QLatin1Char('"')))
        file.remove(0, 1);
    // These emits also reach MarkProjectModified through the constructor's connections, which is
    // why the flag is cleared further down.
    emit outputFormatChanged(m_settings.outputFormat);
    emit qualitySliderChanged(m_settings.sliderPos);
    emit outputFolderChanged(m_settings.outputFolder);
    SetPreviewSlider(0);
    if (!file.isEmpty())
        ViewVideo(file);
    m_projectModified = false; // the window showing its settings is no change to a project
    emit projectStateChanged();
    return true;
}

// ---------------------------------------------------------------- tabs

void CTrovikVideoConverter1Dlg::SetConverterTab(int tab, bool force) {
    // Re-selecting the current tab does nothing unless forced.
    if (tab == m_tab && !force)
        return;
    switch (tab) {
    case kTabClone: OnRadioCloneTab(); break;
    case kTabExtract: OnRadioExtractTab(); break;
    // Any tab value other than Clone or Extract opens the Convert tab.
    default: OnRadioConvertTab(); break;
    }
}

namespace {
// Indexed directly by the tab value in SwitchTab, so its order must follow the values of the tab
// constants.
const wchar_t* const kTabLogTexts[] = {L"[tab] convert video", L"[tab] clone dvd", L"[tab] extract dvd"};
}

void CTrovikVideoConverter1Dlg::SwitchTab(int tab) {
    // The preview slider is set before the early return below, so even re-selecting the same tab
    // restores or resets it.
    if (tab == kTabConvert) {
        SetPreviewSlider(m_storedPreviewPosition, false);
    } else {
        PausePreview();
        SetPreviewSlider(0, false);
    }
    // m_layoutDone lets the first call emit tabChanged even when m_tab already equals `tab`.
    if (m_layoutDone && m_tab == tab)
        return;
    m_tab = tab;
    WriteLog(kTabLogTexts[tab]);
    m_layoutDone = true;
    emit tabChanged(tab);
}

void CTrovikVideoConverter1Dlg::OnRadioConvertTab() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnRadioConvertTab");
    SwitchTab(kTabConvert);
}

void CTrovikVideoConverter1Dlg::OnRadioCloneTab() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnRadioCloneTab");
    SwitchTab(kTabClone);
    ScanDrivesForTab();
}

void CTrovikVideoConverter1Dlg::OnRadioExtractTab() {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnRadioExtractTab");
    SwitchTab(kTabExtract);
    ScanDrivesForTab();
}

// ---------------------------------------------------------------- formats

void CTrovikVideoConverter1Dlg::SetOutputFormat(int format) {
    switch (format) {
    case kFormatAVI: OnRadioAvi(); break;
    case kFormatMPEG: OnRadioMpeg(); break;
    case kFormatWMV: OnRadioWMV(); break;
    case kFormatRM: OnRadioRM(); break;
    case kFormatDVD: OnRadio5(); break;
    case kFormatVCD: OnRadioVCD(); break;
    case kFormatSVCD: OnSVCD(); break;
    // Unknown format values are ignored.
    default: break;
    }
}

void CTrovikVideoConverter1Dlg::ApplyFormatSelection(int format) {
    // On the Extract tab only the file formats can be chosen.
    if (m_tab == kTabExtract && IsDiscFormat(format))
        return;
    m_settings.outputFormat = format;
    int position = m_settings.sliderPos;
    // With the ffmpeg engine the slider goes to 100 whatever the format; non-disc formats keep the
    // current position.
    if (m_ffmpegEngine) {
        position = 100;
    } else if (format == kFormatDVD) {
        // DVD bitrate 5000 gives 5*11-11 = 44; integer division drops the remainder, so 5999 also
        // gives 44.
        position = (m_settings.dvdBitrate / 1000) * 11 - 11;
    } else if (format == kFormatVCD) {
        // VCD bitrate 1150 gives (450/50)*11 = 99; anything below 700 goes negative and is clamped
        // to 0.
        position = ((m_settings.vcdBitrate - 700) / 50) * 11;
    } else if (format == kFormatSVCD) {
        // SVCD bitrate 2000 gives (400/100)*11 = 44; positions above 100 are clamped in
        // SetQualitySliderPos.
        position = ((m_settings.svcdBitrate - 1600) / 100) * 11;
    }
    SetQualitySliderPos(position);
    emit outputFormatChanged(format);
}

// Each handler logs its own name and then applies its format.
#define TROVIK_FORMAT_HANDLER(name, value)                                                                            \
    void CTrovikVideoConverter1Dlg::name() {                                                                          \
        WriteLog(L"CTrovikVideoConverter1Dlg::" #name);                                                               \
        ApplyFormatSelection(value);                                                                                  \
    }
TROVIK_FORMAT_HANDLER(OnRadioAvi, kFormatAVI)
TROVIK_FORMAT_HANDLER(OnRadioMpeg, kFormatMPEG)
TROVIK_FORMAT_HANDLER(OnRadioWMV, kFormatWMV)
TROVIK_FORMAT_HANDLER(OnRadioRM, kFormatRM)
TROVIK_FORMAT_HANDLER(OnRadio5, kFormatDVD)
TROVIK_FORMAT_HANDLER(OnRadioVCD, kFormatVCD)
TROVIK_FORMAT_HANDLER(OnSVCD, kFormatSVCD)
#undef TROVIK_FORMAT_HANDLER

void CTrovikVideoConverter1Dlg::SetQualitySliderPos(int position) {
    // Clamped first; an unchanged position emits nothing, so it marks no project change.
    position = std::clamp(position, 0, 100);
    if (position == m_settings.sliderPos)
        return;
    m_settings.sliderPos = position;
    emit qualitySliderChanged(position);
}

void CTrovikVideoConverter1Dlg::OnOutputFolder(const QString& folder) {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnOutputFolder");
    // An empty folder leaves both folder settings as they were.
    if (folder.isEmpty())
        return;
    m_settings.outputFolder = folder;
    m_settings.runOutputFolder = folder;
    emit outputFolderChanged(folder);
}

// ---------------------------------------------------------------- controls, status

void CTrovikVideoConverter1Dlg::EnableControls(bool enable) {
    WriteLog(L"CTrovikVideoConverter1Dlg::EnableControls - %d", enable ? 1 : 0);
    m_controlsEnabled = enable;
    emit controlsEnabledChanged(enable);
    // Enabling the controls also rescans, so that controls re-enabled after a job see the current
    // drives.
    if (enable)
        RescanAfterJob();
}

void CTrovikVideoConverter1Dlg::SetStatus() {
    WriteLog(L"CTrovikVideoConverter1Dlg::SetStatus - change the text in the status bar when converting");
    m_progress.SetStatusPrefix(StatusPrefixForFormat(m_settings.outputFormat));
}

void CTrovikVideoConverter1Dlg::SetStatusLine(const QString& text) { m_progress.SetStatus(text); }

void CTrovikVideoConverter1Dlg::SetProgressBar(int position) { m_progress.SetBar(position); }

OutputFormat* CTrovikVideoConverter1Dlg::GetCurrentOutputFormat() {
    WriteLog(L"CTrovikVideoConverter1Dlg::GetCurrentOutputFormat");
    return m_formats.Get(m_settings.outputFormat);
}

// ---------------------------------------------------------------- engine side

int CTrovikVideoConverter1Dlg::OnPing(int value, Pinger* sender) {
    // The int result of OnPingMessage is handed back to the caller; the lambda captures by
    // reference.
    return CallOnThreadOf(this, [&] { return m_progress.OnPingMessage(value, sender); });
}

void CTrovikVideoConverter1Dlg::SetLastProducedFile(const QString& path) {
    // The lambda returns 0 only to give CallOnThreadOf a value; the result is not used.
    CallOnThreadOf(this, [&] {
        m_lastProducedFile = path;
        return 0;
    });
}

void CTrovikVideoConverter1Dlg::ShowEngineError(const QString& text) {
    CallOnThreadOf(this, [&] {
        m_prompt.ShowMessage(text, QString(), MessageIcon::Error);
        return 0;
    });
}

void CTrovikVideoConverter1Dlg::ShowOutputWarning(const QString& text) {
    CallOnThreadOf(this, [&] {
        m_prompt.ShowMessage(text, MessageCaption::Warning(), MessageIcon::Warning);
        return 0;
    });
}
