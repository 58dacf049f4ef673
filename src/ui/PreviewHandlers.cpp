// The preview of the Convert tab: the model's side of the player.
#include "ui/MainWindowModel.h"

#include "shell/Log.h"

#include <QMetaObject>
#include <QThread>

namespace {
constexpr int kPreviewWidth = 151;
constexpr int kPreviewHeight = 113;
} // namespace

// Made on first use and owned by m_player. Initialisation is a separate step, checked with
// IsInitialised before a file is opened.
IPreviewPlayer& CTrovikVideoConverter1Dlg::Player() {
    if (!m_player)
        m_player = CreatePreviewPlayer();
    return *m_player;
}

// Passes this model as the events receiver, so pictures, positions, the quit and messages come
// back to the handlers below.
void CTrovikVideoConverter1Dlg::InitPlayer() {
    WriteLog(L"CTrovikVideoConverter1Dlg::InitPlayer");
    Player().Init(0, 0, kPreviewWidth, kPreviewHeight, this);
}

// With alsoStored false only the shown position moves. Every call in this file updates both.
void CTrovikVideoConverter1Dlg::SetPreviewSlider(int position, bool alsoStored) {
    m_previewSlider = position;
    if (alsoStored)
        m_storedPreviewPosition = position;
    emit previewSliderChanged(position);
}

// OnButtonPlay uses the same Pause call to switch both ways, so it is made only while a file is
// open and playing.
void CTrovikVideoConverter1Dlg::PausePreview() {
    if (m_previewOpen && m_previewPlaying) {
        Player().Pause();
        m_previewPlaying = false;
        emit previewPlayingChanged(false);
    }
}

void CTrovikVideoConverter1Dlg::ClosePreview() {
    if (Player().IsOpen())
        Player().CloseFile();
    const bool wasPlaying = m_previewPlaying;
    m_previewOpen = false;
    m_previewPlaying = false;
    if (wasPlaying)
        emit previewPlayingChanged(false);
}

// Play gets true here and m_previewPlaying stays false, unlike OnButtonPlay. The open flag is set
// first because OnPlayerPosition drops reports while it is false.
bool CTrovikVideoConverter1Dlg::ViewVideo(const QString& path) {
    WriteLog(L"CTrovikVideoConverter1Dlg::ViewVideo");
    if (!Player().IsInitialised())
        InitPlayer();
    ClosePreview();
    SetPreviewSlider(0);
    m_previewOpen = true;
    if (!Player().Play(path, true)) {
        WriteLog(L"Problem loading video");
        m_previewOpen = false;
        return false;
    }
    return true;
}

// With a file open this toggles pause. Otherwise it opens and plays the selected entry, and does
// nothing when no entry is selected or the index is past the list's end.
void CTrovikVideoConverter1Dlg::OnButtonPlay() {
    WriteLog(L"CVideoDownloaderView::Play");
    if (m_tab != kTabConvert)
        return;
    if (m_previewOpen && Player().IsOpen()) {
        Player().Pause();
        m_previewPlaying = !m_previewPlaying;
        emit previewPlayingChanged(m_previewPlaying);
        return;
    }
    const int selected = m_files.Selection();
    if (selected < 0 || selected >= m_files.Count())
        return;
    if (!Player().IsInitialised())
        InitPlayer();
    ClosePreview();
    SetPreviewSlider(0);
    m_previewOpen = true;
    if (!Player().Play(m_files.Paths()[selected], false)) {
        WriteLog(L"Problem loading video");
        m_previewOpen = false;
        return;
    }
    m_previewPlaying = true;
    emit previewPlayingChanged(true);
}

void CTrovikVideoConverter1Dlg::OnButtonPreviewStop() {
    WriteLog(L"CTrovikVideoConverter1Dlg::Stop");
    if (m_tab != kTabConvert)
        return;
    if (m_previewOpen && Player().IsOpen()) {
        Player().Stop(); // rewinds and pauses
        if (m_previewPlaying) {
            m_previewPlaying = false;
            emit previewPlayingChanged(false);
        }
    }
    SetPreviewSlider(0);
}

// The percentage is clamped before both the slider and the seek: 140 becomes 100 and -5 becomes 0.
void CTrovikVideoConverter1Dlg::OnSeekVideo(int percent) {
    WriteLog(L"CTrovikVideoConverter1Dlg::OnSeekVideo");
    if (m_tab != kTabConvert || !m_previewOpen || !Player().IsOpen()) {
        SetPreviewSlider(0);
        return;
    }
    if (Player().GetTotalDuration() <= 0) {
        SetPreviewSlider(0);
        WriteLog(L"Problem in determining the video duration.");
        return;
    }
    percent = std::clamp(percent, 0, 100);
    SetPreviewSlider(percent);
    Player().Seek(percent);
}

// The queued call runs `task` later, from the event loop of the model's thread, also when it is
// posted from that thread.
void CTrovikVideoConverter1Dlg::PostToSurfaceThread(std::function<void()> task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void CTrovikVideoConverter1Dlg::ShowPreviewPicture(const QVariant& picture) { emit previewPicture(picture); }

// The percentage is truncated: 89 of 90 seconds gives 98. At 100 or more (95 of 90 shows 100) the
// preview stops, which rewinds the slider to 0 on the Convert tab.
void CTrovikVideoConverter1Dlg::OnPlayerPosition(int elapsedSeconds, int totalSeconds) {
    if (!m_previewOpen || totalSeconds <= 0)
        return;
    const int position = int(double(elapsedSeconds) * 100.0 / double(totalSeconds));
    SetPreviewSlider(std::min(position, 100));
    if (position >= 100)
        OnButtonPreviewStop();
}

void CTrovikVideoConverter1Dlg::OnPlayerQuit() { InitPlayer(); }

void CTrovikVideoConverter1Dlg::ShowPlayerMessage(const QString& text) {
    m_prompt.ShowMessage(text, QString(), MessageIcon::Error);
}
