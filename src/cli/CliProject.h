#pragma once
// The disc project of a `convert` command line: the titles of --project FILE, then the
// files named, with the options over the disc's choices; --save-project writes it.
#include "cli/CliArguments.h"
#include "workflow/DiscProject.h"

#include <QString>

#include <cstdio>
#include <optional>

class AppSettings;
class MessageSink;

struct CliProject {
    DiscProject project;
    int refused = 0; // files that could not be added, titles of the project left out
};

// Each title is probed (its playing time, and whether it is a video at all: a refused one
// is said on `messages` and left out). Nullopt after saying why on `err` when the project
// file is refused or cannot be saved.
std::optional<CliProject> ProjectFromOptions(const CliOptions& options, const AppSettings& settings,
                                             MessageSink& messages, std::FILE* err);
