#pragma once
// Showing files to the user with the desktop's programs.
#include <QDBusConnection>
#include <QString>

#include <functional>

// Called on the window thread when the desktop could not open something; the text names it.
using DesktopFailure = std::function<void(const QString& message)>;

// Opens a file or folder with the desktop's launcher (xdg-open), without waiting for the
// program it starts. When there is no launcher, or it ends with a failure (nothing set up to
// open the file, no file manager, no browser), `onFailure` gets a text naming the file or
// folder: "The desktop could not open <what>:\n\n<path>\n\n<hint>" -- at once when there is
// no launcher (and false is returned), else later, on the window thread. The callback must
// stay valid that long (guard what it captures).
bool OpenOnDesktop(const QString& path, const QString& what, const DesktopFailure& onFailure);

// Opens the file with the desktop's default program for it, as OpenOnDesktop does.
bool OpenWithDefaultProgram(const QString& path, const DesktopFailure& onFailure = {});
// Opens the folder of `path` in the file manager with the file selected, through the
// org.freedesktop.FileManager1 ShowItems call; when no file manager answers it (or
// there is no session bus) the folder itself is opened. Does not wait for the answer.
void ShowFileInFolder(const QString& path, const DesktopFailure& onFailure = {});
void ShowFileInFolder(const QString& path, const QDBusConnection& bus, const DesktopFailure& onFailure = {});
