#pragma once
// `trovik-cli clone SOURCE [--target image|/dev/srN] [--output-folder DIR]`: the Clone job
// driven from the terminal. The status line goes to stdout, messages to stderr; Ctrl-C
// stops the copy or the burn, and cancels the wait for a disc.
#include <QString>

class IPrompt;

// `target` is "image" or a recorder's device. Returns the exit status: 0 copied, 1 failed,
// 2 an unknown recorder, 130 stopped or cancelled.
int RunCloneCommand(const QString& source, const QString& target, const QString& outputFolder, IPrompt& prompt);
