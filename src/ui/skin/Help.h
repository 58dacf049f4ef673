#pragma once
// The program's help: an HTML page shipped with the program.
#include <QString>

// The help page: "help/index.html" beside the executable, else the installed copy in
// "../share/trovik-dvd-creator/help/"; empty when neither exists.
QString PrepareHelp();
// Opens the help page in the desktop's browser; false when there is none to open.
bool OpenHelp();
