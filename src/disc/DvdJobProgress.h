#pragma once
// The DVD job's share of the whole conversion-to-disc progress: authoring runs from 75 to 85.
#include <QString>

#include <optional>

inline constexpr char kAuthoringPrefix[] = "Authoring in progress......";

// Overall percentage for the imaging library's report: percent p of step k of m steps
// (m = 0 counts as 1); capped at 85.
double AuthoringOverallPercent(double p, int k, int m);

// What the window shows for an overall value v, or nothing: the display changes only when
// the hundredths of v (truncated) are a multiple of 5, which keeps a chatty build from
// repainting on every report.
struct AuthoringDisplay {
    int bar;        // v + 0.5, truncated
    QString status; // "<prefix> Completed: v%" with two decimals
};
std::optional<AuthoringDisplay> AuthoringDisplayFor(double v, const QString& prefix);
