#pragma once
// `trovik-cli clone SOURCE [--target image|/dev/srN] [--output-folder DIR]`: the window
// model's Clone command driven from the terminal. The status line goes to stdout, messages
// to stderr (through the model's prompt); Ctrl-C is the Stop button (the copy or the burn)
// and cancels the wait for a disc.
#include <QString>

class CTrovikVideoConverter1Dlg;

// `target` is "image" or a recorder's device; the image goes to the model's output folder.
// Returns the exit status: 0 copied, 1 failed, 2 an unknown recorder, 130 stopped or cancelled.
int RunCloneCommand(CTrovikVideoConverter1Dlg& model, const QString& source, const QString& target);
