// The preview area of the main window: picture, position slider, Play/Pause and Stop.
#include "ui/view/MainWindow.h"

#include "ui/MainWindowModel.h"
#include "ui/skin/PngButton.h"
#include "ui/skin/PreviewScreen.h"
#include "ui/skin/PreviewSlider.h"

void CMainWindow::ConnectPreview() {
    using M = CTrovikVideoConverter1Dlg;
    if (CPngButton* play = SkinButton(skin::id::Play))
        connect(play, &QAbstractButton::clicked, this, [this] { m_model.OnButtonPlay(); });
    if (CPngButton* stop = SkinButton(skin::id::PreviewStop))
        connect(stop, &QAbstractButton::clicked, this, [this] { m_model.OnButtonPreviewStop(); });
    connect(m_controls.preview, &CPreviewSlider::SeekRequested, this,
            [this](int percent) { m_model.OnSeekVideo(percent); });
    connect(&m_model, &M::previewSliderChanged, this, [this](int position) {
        if (!m_controls.preview->IsDragging())
            m_controls.preview->SetPos(position);
    });
    connect(&m_model, &M::previewPicture, this,
            [this](const QVariant& picture) { OnPreviewPicture(picture.value<QImage>()); });
    connect(&m_model, &M::previewPlayingChanged, this, &CMainWindow::OnPreviewPlayingChanged);
}

void CMainWindow::OnPreviewPicture(const QImage& picture) {
    // A picture still on its way from a file closed meanwhile is not shown.
    if (m_model.IsPreviewOpen())
        m_controls.previewScreen->SetImage(picture);
}

// While the preview plays, its Play button shows a pause symbol.
void CMainWindow::OnPreviewPlayingChanged(bool playing) {
    if (CPngButton* play = SkinButton(skin::id::Play)) {
        play->SetPictures(playing ? skin::PauseButtonPictures() : skin::ButtonPicturesFor(skin::id::Play));
        play->setToolTip(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    }
}
