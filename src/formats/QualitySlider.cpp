/*
 * Maps slider positions to quality steps and back, and steps to encoder values through tables
 * indexed by step.
 */
#include "formats/QualitySlider.h"

#include <algorithm>

int QualityStepFromSliderPos(int position) {
    return std::clamp(position, 0, kQualitySliderMax) / kQualityStepWidth;
}

int SliderPosFromQualityStep(int step) {
    // Clamped first: step 8 gives 88, step 9 gives 100, not 99.
    step = std::clamp(step, 0, kBestQualityStep);
    return step == kBestQualityStep ? kQualitySliderMax : step * kQualityStepWidth;
}

int QualityScaleForStep(int step) {
    static constexpr int kScales[] = {31, 27, 23, 19, 16, 13, 10, 7, 4, 1};
    return step >= 0 && step <= kBestQualityStep ? kScales[step] : 0;
}

int WmvProfileForStep(int step) {
    static constexpr int kProfiles[] = {1, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    return step >= 0 && step <= kBestQualityStep ? kProfiles[step] : 0;
}
