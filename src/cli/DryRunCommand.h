#pragma once
// `trovik-cli convert --dry-run`: the plan of the run (PlanDisc) without the run.
#include "cli/CliArguments.h"

#include <cstdio>

// Prints the plan: the files, the total and how it fits the disc, the encoder's command
// lines the run would start. Writes nothing (no settings, no folders, no log). Returns the
// exit status: 1 when the run could not be made as it stands or a file was refused.
int RunDryRun(const CliOptions& options, std::FILE* out, std::FILE* err);
