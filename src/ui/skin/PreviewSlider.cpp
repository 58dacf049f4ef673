/*
 * Turns a release point on the track into a percentage, logs it and emits it as a seek request.
 */
#include "ui/skin/PreviewSlider.h"

#include "shell/Log.h"

#include <algorithm>

CPreviewSlider::CPreviewSlider(QWidget* parent) : CNiceSlider(parent, Look::Preview) {
    SetNumberOfSteps(100);
}

int CPreviewSlider::ReleasePercent(int x, int width) {
    if (width <= 0)
        return 0;
    // Integer division, so x 150 of width 300 gives 50; points past either end clamp to 0 or 100.
    return std::clamp(x * 100 / width, 0, 100);
}

void CPreviewSlider::OnReleased(int x, int width) {
    const int percent = ReleasePercent(x, width);
    WriteLog(L"CPreviewSlider::OnLButtonUp - %d%%", percent);
    emit SeekRequested(percent);
}
