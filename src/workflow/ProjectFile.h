#pragma once
// A disc project on disk: a small versioned JSON text (docs/project-format.md). Sources and
// other files that lie below the project's folder are stored relative to it, so a folder
// moved with its videos still opens. Written atomically: a failed save leaves the old file
// whole. Pure file work over Qt Core; callable from any thread (no shared state).
#include "workflow/DiscProject.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The version this program writes; a file of a higher version is refused, never guessed at.
inline constexpr int kProjectFileVersion = 1;
// The name ending and the MIME type the desktop knows projects by.
inline constexpr char kProjectFileSuffix[] = "tdvd";
inline constexpr char kProjectMimeType[] = "application/x-trovik-project";

// A title whose source cannot be used as it stands: missing, or not a file.
struct ProjectProblem {
    int index = -1;      // the title's place in the file (0-based)
    ProjectTitle title;  // as stored, with its source made absolute
    QString reason;      // "not found", "is a folder, not a video"
};

struct ProjectOpenResult {
    // Empty when the file was refused (`error` says why); nothing else changed then.
    std::optional<DiscProject> project;
    QString error;
    // Titles left out of `project` because their source is missing, moved or not a file;
    // the others keep their order. The file itself is not changed by opening.
    QList<ProjectProblem> problems;
    // One line per problem, for a message box or the terminal; empty when none.
    QString ProblemText() const;
};

// Reads a project. Refused with a clear message: a file that cannot be read, that is not
// JSON, that is JSON but not a project, or that a newer version wrote.
ProjectOpenResult OpenProject(const QString& path);

// Writes `project` to `path` (made absolute) through a temporary file in the same folder
// renamed over it. False with `error` set when it cannot be written; an existing file at
// `path` is then left as it was.
bool SaveProject(const DiscProject& project, const QString& path, QString* error = nullptr);

// The JSON text of a project and its reading, with `folder` the project's folder (paths
// below it are stored relative to it). ParseProject fills `error` and returns nullopt on
// refusal; titles are returned as stored (absolute paths), unchecked.
QByteArray ProjectToJson(const DiscProject& project, const QString& folder);
std::optional<DiscProject> ParseProject(const QByteArray& json, const QString& folder, QString& error);

// The name a project is shown by (the title bar): its file name without the ending.
QString ProjectDisplayName(const QString& path);
