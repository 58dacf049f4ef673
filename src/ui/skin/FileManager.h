#pragma once
// Showing files to the user with the desktop's programs.
#include <QDBusConnection>
#include <QString>

// Opens the file with the desktop's default program for it.
bool OpenWithDefaultProgram(const QString& path);
// Opens the folder of `path` in the file manager with the file selected, through the
// org.freedesktop.FileManager1 ShowItems call; when no file manager answers it (or
// there is no session bus) the folder itself is opened. Does not wait for the answer.
void ShowFileInFolder(const QString& path);
void ShowFileInFolder(const QString& path, const QDBusConnection& bus);
