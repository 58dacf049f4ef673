#pragma once
// The program with its window, from the application object to the end of the process's
// work: trovik-dvd-creator's main, and the helper the tests of its endings run.
#include <functional>

class CTrovikVideoConverter1Dlg;

// Runs the window program with the command line `argc`/`argv` (video files to add; the
// first is previewed). `started`, when given, runs once the window is shown (the tests start
// a job there). Returns the exit status: 0, 1 when start-up failed, 128 + the signal when a
// stop signal ended it.
int RunWindowProgram(int argc, char** argv, const std::function<void(CTrovikVideoConverter1Dlg&)>& started = {});
