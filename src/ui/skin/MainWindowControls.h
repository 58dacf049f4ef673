#pragma once
// The member controls of the skinned main window besides its buttons: the four lists,
// the two sliders, the progress bar, the preview area and the text labels, created on a
// CDialogWithBackground and registered there for the per-tab layout.
#include "ui/skin/SkinLayout.h"

#include <map>
#include <memory>

class CDialogWithBackground;
class CListBoxCH;
class CNiceSlider;
class CPreviewScreen;
class CPreviewSlider;
class CTransparentStatic;
class CTrovikProgressBar;
class Win7TaskbarProgress;

struct MainWindowControls {
    CListBoxCH* files = nullptr;             // 1048
    CListBoxCH* cloneSource = nullptr;       // 950
    CListBoxCH* extractSource = nullptr;     // 951
    CListBoxCH* cloneTarget = nullptr;       // 952
    CNiceSlider* quality = nullptr;          // 1014, 9 steps
    CPreviewSlider* preview = nullptr;       // 1039, 100 steps
    CTrovikProgressBar* progress = nullptr;  // 1010
    CPreviewScreen* previewScreen = nullptr; // 1076
    // Text labels by control number: file information, output folders, drive
    // descriptions and the status line.
    std::map<int, CTransparentStatic*> labels;

    CTransparentStatic* Label(int controlId) const;
};

// Creates the controls on `window`, gives the labels their fonts (semi-bold for the
// information labels, normal for the status line) and registers everything for the
// tab layout. `taskbar` drives the progress bar's taskbar entry (the session bus's
// when null).
MainWindowControls CreateMainWindowControls(CDialogWithBackground& window,
                                            std::unique_ptr<Win7TaskbarProgress> taskbar = nullptr);
