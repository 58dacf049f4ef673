/*
 * Creates the main window's lists, sliders, progress bar, preview area and text labels as children
 * of the window, registering each under its control number with AddSkinControl. The returned
 * struct holds non-owning pointers: the window, as Qt parent, owns the widgets. The three id
 * tables decide which labels get the semi-bold font and which of them also elide in the middle.
 */
#include "ui/skin/MainWindowControls.h"

#include "shell/Log.h"
#include "ui/skin/DialogWithBackground.h"
#include "ui/skin/ListBoxCH.h"
#include "ui/skin/PreviewScreen.h"
#include "ui/skin/PreviewSlider.h"
#include "ui/skin/Skin.h"
#include "ui/skin/TransparentStatic.h"
#include "ui/skin/TrovikProgressBar.h"

namespace {

const int kInfoLabels[] = {skin::id::InfoCodec, skin::id::InfoAudioBitrate, skin::id::InfoFrameRate,
                           skin::id::InfoDuration};
const int kFolderLabels[] = {skin::id::ConvertFolderLabel, skin::id::ExtractFolderLabel};
const int kDriveLabels[] = {skin::id::DriveLabel959, skin::id::DriveLabel960, skin::id::DriveLabel961,
                            skin::id::DriveLabel962, skin::id::DriveLabel963, skin::id::DriveLabel966,
                            skin::id::DriveLabel967, skin::id::DriveLabel968};

} // namespace

CTransparentStatic* MainWindowControls::Label(int controlId) const {
    const auto it = labels.find(controlId);
    // Null for any control number that CreateMainWindowControls did not create as a label.
    return it == labels.end() ? nullptr : it->second;
}

MainWindowControls CreateMainWindowControls(CDialogWithBackground& window,
                                            std::unique_ptr<Win7TaskbarProgress> taskbar) {
    WriteLog(L"CreateMainWindowControls");
    MainWindowControls c;
    // Each list is parented to the window, registered, and given an accessible name from its
    // control number.
    const auto list = [&](int controlId) {
        auto* l = new CListBoxCH(&window);
        window.AddSkinControl(l, controlId);
        l->setAccessibleName(skin::ControlName(controlId));
        return l;
    };
    c.files = list(skin::id::FilesList);
    c.cloneSource = list(skin::id::CloneSourceDrives);
    c.extractSource = list(skin::id::ExtractSourceDrives);
    c.cloneTarget = list(skin::id::CloneTargetDrives);

    c.quality = new CNiceSlider(&window, CNiceSlider::Look::Quality);
    c.quality->SetNumberOfSteps(9);
    window.AddSkinControl(c.quality, skin::id::QualitySlider);
    c.preview = new CPreviewSlider(&window);
    window.AddSkinControl(c.preview, skin::id::PreviewSlider);

    c.progress =
        taskbar ? new CTrovikProgressBar(std::move(taskbar), &window) : new CTrovikProgressBar(&window);
    window.AddSkinControl(c.progress, skin::id::Progress);
    c.previewScreen = new CPreviewScreen(&window);
    window.AddSkinControl(c.previewScreen, skin::id::PreviewFrame);
    c.quality->setAccessibleName(skin::ControlName(skin::id::QualitySlider));
    c.preview->setAccessibleName(skin::ControlName(skin::id::PreviewSlider));
    c.progress->setAccessibleName(skin::ControlName(skin::id::Progress));

    const auto label = [&](int controlId, const QFont& font) {
        auto* l = new CTransparentStatic(&window);
        l->setFont(font);
        window.AddSkinControl(l, controlId);
        // Also recorded in the struct's map, so Label(id) can find it later.
        c.labels[controlId] = l;
        return l;
    };
    const QFont semiBold = skin::SkinFont(14, QFont::DemiBold);
    for (int id : kInfoLabels)
        label(id, semiBold);
    for (int id : kFolderLabels)
        label(id, semiBold)->SetElideMode(Qt::ElideMiddle);
    for (int id : kDriveLabels)
        label(id, semiBold);
    label(skin::id::Status, skin::SkinFont(14))->SetTextColor(skin::color::kHeading);
    label(skin::id::DiscFitLabel, skin::SkinFont(13, QFont::DemiBold))->SetTextColor(skin::color::kHeading);
    // Returned by value; the widgets belong to the window, not to the struct.
    return c;
}
