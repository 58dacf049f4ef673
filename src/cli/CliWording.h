#pragma once
// The window's words in messages made for it, put as a person at a terminal needs them: what
// to type instead of what to click, and without the internal names (a function's name before
// a failure) that only the log needs.
#include <QString>

// `text` as trovik-cli shows it.
QString CliWording(const QString& text);
