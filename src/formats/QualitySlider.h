#pragma once
// The quality slider of the main window: position 0..100 in steps of 11, read as a quality
// step 0..9 (9 is the best). Shared by the settings store and the output formats.

constexpr int kQualitySliderMax = 100;
constexpr int kQualityStepWidth = kQualitySliderMax / 9; // 11
constexpr int kBestQualityStep = 9;

// position / 11, kept in 0..9 (99 and 100 both read as 9).
int QualityStepFromSliderPos(int position);
// step x 11, except that the best step is the slider's end, 100.
int SliderPosFromQualityStep(int step);
// The encoder's quality scale of a step (-qscale): 31 for step 0 down to 1 for step 9; 0 for
// any other step. Scales 0 and 1 leave the quality to the bit rate.
int QualityScaleForStep(int step);
// The second engine's WMV profile number of a step: 1, 5, 6, ..., 13; 0 outside 0..9.
int WmvProfileForStep(int step);
