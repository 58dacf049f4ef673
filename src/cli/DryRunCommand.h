#pragma once
// `trovik-cli convert --dry-run`: the run the Convert command would start for the model's
// list and choices, printed instead of run -- the total playing time and how it fits the
// disc, the files in and out, and the encoder's command line for each. Nothing is converted
// and nothing is written.
#include <cstdio>

class CTrovikVideoConverter1Dlg;

// kExitOk when the run could be made as it stands, kExitFailed (after saying why on `err`)
// when it could not: too long for one DVD, no file chosen for a VCD or SVCD, no input left.
int RunDryRun(CTrovikVideoConverter1Dlg& model, std::FILE* out, std::FILE* err);
