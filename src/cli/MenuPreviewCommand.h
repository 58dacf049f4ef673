#pragma once
// trovik-cli's DVD menu: the menu's choices from the command line, and menu-preview, which
// draws the menu's pages as PNG pictures with the same painter the disc's menu is drawn
// with, encoding nothing.
#include "cli/CliArguments.h"
#include "disc/DvdMenuPrepare.h"

#include <cstdio>

// The menu's choices the options give (the rest as a new project has them: the default
// heading and theme, a Play all button, the menu after each title).
DvdMenuChoices MenuChoicesFromOptions(const CliOptions& options);

// The menu's choices of a run of `project`: the project's own, changed by the options given.
DvdMenuChoices MenuChoicesForRun(const CliOptions& options, const DiscProject& project);

// Writes "menu 1.png", ... for `options.files` (or the titles of `options.project`, with
// the project's menu choices) into the output folder (made when missing) and lists them on
// `out`. kExitOk, or kExitFailed with the reason on `err`.
int RunMenuPreview(const CliOptions& options, bool pal, std::FILE* out, std::FILE* err);
