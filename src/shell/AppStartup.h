#pragma once
// What every executable of the program does first: the per-user data folder, the log with
// its timestamps, the product version and the description of this machine.
#include <QString>

constexpr int kProductVersion = 248;

// Opens this user's log (emptying the previous run's) and writes the start-up lines, then
// removes what killed runs left (their journals' entries, then SweepLeftovers over
// DefaultLeftoverFolders).
// A log that cannot be opened is ignored: the program runs without one.
void StartDiagnostics();
