#pragma once
// The preview's position slider: 100 steps; tells where it was released so the owner
// can seek there.
#include "ui/skin/NiceSlider.h"

class CPreviewSlider : public CNiceSlider {
    Q_OBJECT
public:
    explicit CPreviewSlider(QWidget* parent = nullptr);

    // The percentage of a release point on the track (0..100).
    static int ReleasePercent(int x, int width);

signals:
    // Released at `percent` of the track: seek there.
    void SeekRequested(int percent);

protected:
    void OnReleased(int x, int width) override;
};
