#pragma once
// The progress of the DVD authoring job, its own 0..100 (its parent places it in the bar).
#include <QString>

inline constexpr char kAuthoringPrefix[] = "Authoring in progress......";

// The job's percentage for the imaging library's report: percent p of step k of m steps
// (m = 0 counts as 1); capped at 100.
double AuthoringPercent(double p, int k, int m);

// Whether the window shows a report of `v`: only when the hundredths of v (truncated) are a
// multiple of 5, which keeps a chatty build from repainting on every report.
bool ShowsAuthoringValue(double v);
