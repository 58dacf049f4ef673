/*
 * Turns a disc project into indented JSON text and back, and reads and writes it as a file.
 * ProjectToJson and ParseProject do the conversion, with the helpers in the anonymous namespace
 * handling the disc, the menu and each title. Paths go through StoredPath on the way out and
 * ReadPath on the way in, both against the project file's own folder. OpenProject adds a size
 * limit and file errors, then sets aside titles whose source cannot be used. SaveProject writes
 * through QSaveFile, so a failed save leaves the old file as it was.
 */
#include "workflow/ProjectFile.h"

#include "shell/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// The value of the "kind" key. ParseProject refuses any JSON object whose kind differs, and
// ProjectToJson writes it first.
constexpr char kKind[] = "trovik-disc-project";

// A disc's format and aspect are stored as names and kept in memory as an index into these lists.
// The order is part of the file format: reordering the list changes what an existing file means.
const QStringList kFormatNames = {QStringLiteral("avi"), QStringLiteral("mpeg"), QStringLiteral("wmv"),
                                  QStringLiteral("rm"),  QStringLiteral("dvd"),  QStringLiteral("vcd"),
                                  QStringLiteral("svcd")};
const QStringList kAspectNames = {QStringLiteral("auto"), QStringLiteral("4:3"), QStringLiteral("16:9")};

// A path as stored: relative to the project's folder when it lies below it, else absolute.
QString StoredPath(const QString& path, const QString& folder) {
    if (path.isEmpty())
        return path;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString base = QDir::cleanPath(folder);
    // The '/' appended to the base means only paths inside the folder match. With folder /p, the
    // path /p/clips/a.mkv is stored as clips/a.mkv, while /pX/a.mkv does not match and stays
    // absolute.
    if (absolute.startsWith(base + QLatin1Char('/')))
        return absolute.mid(base.size() + 1);
    return absolute;
}

// A stored path read back: a relative one is below the project's folder.
QString ReadPath(const QJsonValue& value, const QString& folder) {
    const QString text = value.toString();
    if (text.isEmpty())
        return text;
    // A relative text is joined to the project's folder, and an absolute one is only cleaned. So a
    // moved folder resolves its stored relative paths against its new place.
    return QDir::cleanPath(QDir::isAbsolutePath(text) ? text : QDir(folder).filePath(text));
}

// An index outside the list falls back to the first name, so the writer never emits a name the
// reader would refuse.
QString NameOf(const QStringList& names, int index) { return names.value(index, names.first()); }

QJsonObject TitleToJson(const ProjectTitle& t, const QString& folder) {
    QJsonObject o;
    o[QLatin1String("source")] = StoredPath(t.source, folder);
    if (!t.label.isEmpty())
        o[QLatin1String("label")] = t.label;
    // JSON numbers are doubles, so milliseconds go through double in both directions. A duration
    // of 0 or less is left out, and it reads back as 0.
    if (t.durationMs > 0)
        o[QLatin1String("durationMs")] = double(t.durationMs);
    if (!t.chapterPointsMs.isEmpty()) {
        QJsonArray points;
        for (qint64 ms : t.chapterPointsMs)
            points.append(double(ms));
        o[QLatin1String("chapterPointsMs")] = points;
    }
    if (t.chapterMinutes)
        o[QLatin1String("chapterMinutes")] = *t.chapterMinutes;
    QJsonArray subtitles;
    for (const ProjectSubtitle& s : t.subtitles) {
        QJsonObject so;
        if (!s.file.isEmpty())
            so[QLatin1String("file")] = StoredPath(s.file, folder);
        // A stream below 0 is omitted, and TitleFromJson reads a missing one as -1, so the two
        // sides agree.
        if (s.sourceStream >= 0)
            so[QLatin1String("sourceStream")] = s.sourceStream;
        if (!s.language.isEmpty())
            so[QLatin1String("language")] = s.language;
        so[QLatin1String("forced")] = s.forced;
        so[QLatin1String("default")] = s.showByDefault;
        subtitles.append(so);
    }
    o[QLatin1String("subtitles")] = subtitles;
    QJsonArray audio;
    for (const ProjectAudio& a : t.audio) {
        QJsonObject ao;
        ao[QLatin1String("sourceStream")] = a.sourceStream;
        if (!a.language.isEmpty())
            ao[QLatin1String("language")] = a.language;
        ao[QLatin1String("keep")] = a.keep;
        audio.append(ao);
    }
    o[QLatin1String("audio")] = audio;
    o[QLatin1String("autoSubtitles")] = t.autoSubtitles;
    o[QLatin1String("sceneMenu")] = t.sceneMenu;
    return o;
}

ProjectTitle TitleFromJson(const QJsonObject& o, const QString& folder) {
    ProjectTitle t;
    t.source = ReadPath(o.value(QLatin1String("source")), folder);
    t.label = o.value(QLatin1String("label")).toString();
    t.durationMs = qint64(o.value(QLatin1String("durationMs")).toDouble());
    for (const QJsonValue& v : o.value(QLatin1String("chapterPointsMs")).toArray())
        t.chapterPointsMs.append(qint64(v.toDouble()));
    // The chapter interval is optional. It is set only when the key is present, so "no interval"
    // and an interval of 0 stay distinct.
    if (o.contains(QLatin1String("chapterMinutes")))
        t.chapterMinutes = o.value(QLatin1String("chapterMinutes")).toInt();
    for (const QJsonValue& v : o.value(QLatin1String("subtitles")).toArray()) {
        const QJsonObject so = v.toObject();
        ProjectSubtitle s;
        s.file = ReadPath(so.value(QLatin1String("file")), folder);
        s.sourceStream = so.value(QLatin1String("sourceStream")).toInt(-1);
        s.language = so.value(QLatin1String("language")).toString();
        s.forced = so.value(QLatin1String("forced")).toBool();
        s.showByDefault = so.value(QLatin1String("default")).toBool();
        t.subtitles.append(s);
    }
    for (const QJsonValue& v : o.value(QLatin1String("audio")).toArray()) {
        const QJsonObject ao = v.toObject();
        ProjectAudio a;
        a.sourceStream = ao.value(QLatin1String("sourceStream")).toInt(-1);
        a.language = ao.value(QLatin1String("language")).toString();
        // Missing booleans take the defaults the writer would have meant: keep and autoSubtitles
        // default to true, sceneMenu to false.
        a.keep = ao.value(QLatin1String("keep")).toBool(true);
        t.audio.append(a);
    }
    t.autoSubtitles = o.value(QLatin1String("autoSubtitles")).toBool(true);
    t.sceneMenu = o.value(QLatin1String("sceneMenu")).toBool(false);
    return t;
}

QJsonObject DiscToJson(const ProjectDisc& d, const QString& folder) {
    QJsonObject o;
    o[QLatin1String("format")] = NameOf(kFormatNames, d.format);
    if (d.quality)
        o[QLatin1String("quality")] = *d.quality;
    if (d.pal)
        o[QLatin1String("tvSystem")] = *d.pal ? QStringLiteral("pal") : QStringLiteral("ntsc");
    if (d.aspect)
        o[QLatin1String("aspect")] = NameOf(kAspectNames, *d.aspect);
    o[QLatin1String("size")] = d.size == DiscSize::Dvd9 ? QStringLiteral("dvd9") : QStringLiteral("dvd5");
    o[QLatin1String("encoding")] = d.encoding == EncodingMode::Best ? QStringLiteral("best") : QStringLiteral("standard");
    if (!d.device.isEmpty())
        o[QLatin1String("device")] = d.device;
    if (!d.outputFolder.isEmpty())
        o[QLatin1String("outputFolder")] = StoredPath(d.outputFolder, folder);
    o[QLatin1String("selected")] = d.selected;
    return o;
}

bool DiscFromJson(const QJsonObject& o, const QString& folder, ProjectDisc& d, QString& error) {
    // A missing format reads as "dvd". A format that is present but unknown refuses the whole file
    // rather than being guessed.
    const QString format = o.value(QLatin1String("format")).toString(QStringLiteral("dvd"));
    d.format = int(kFormatNames.indexOf(format));
    if (d.format < 0) {
        error = QStringLiteral("its disc format \"%1\" is not one of %2").arg(format, kFormatNames.join(QLatin1String(", ")));
        return false;
    }
    if (o.contains(QLatin1String("quality"))) {
        // A quality that is not an integer becomes -1 and falls into the range error. 0 to 9 is
        // the only accepted range.
        const int q = o.value(QLatin1String("quality")).toInt(-1);
        if (q < 0 || q > 9) {
            error = QStringLiteral("its quality must be 0 to 9");
            return false;
        }
        d.quality = q;
    }
    if (o.contains(QLatin1String("tvSystem"))) {
        const QString tv = o.value(QLatin1String("tvSystem")).toString();
        if (tv != QLatin1String("pal") && tv != QLatin1String("ntsc")) {
            error = QStringLiteral("its TV system must be \"pal\" or \"ntsc\"");
            return false;
        }
        d.pal = tv == QLatin1String("pal");
    }
    if (o.contains(QLatin1String("aspect"))) {
        const int a = int(kAspectNames.indexOf(o.value(QLatin1String("aspect")).toString()));
        if (a < 0) {
            error = QStringLiteral("its aspect must be \"auto\", \"4:3\" or \"16:9\"");
            return false;
        }
        d.aspect = a;
    }
    // Any size other than "dvd9", including a missing one, reads as Dvd5. Any encoding other than
    // "best" reads as Standard.
    d.size = o.value(QLatin1String("size")).toString() == QLatin1String("dvd9") ? DiscSize::Dvd9 : DiscSize::Dvd5;
    d.encoding = o.value(QLatin1String("encoding")).toString() == QLatin1String("best") ? EncodingMode::Best
                                                                                       : EncodingMode::Standard;
    d.device = o.value(QLatin1String("device")).toString();
    d.outputFolder = ReadPath(o.value(QLatin1String("outputFolder")), folder);
    // On any earlier return `d` may already be partly filled. ParseProject then refuses the file
    // and drops it.
    d.selected = o.value(QLatin1String("selected")).toInt(0);
    return true;
}

QJsonObject MenuToJson(const ProjectMenu& m, const QString& folder) {
    QJsonObject o;
    if (!m.heading.isEmpty())
        o[QLatin1String("heading")] = m.heading;
    if (!m.background.isEmpty())
        o[QLatin1String("background")] = StoredPath(m.background, folder);
    if (!m.music.isEmpty())
        o[QLatin1String("music")] = StoredPath(m.music, folder);
    if (!m.theme.isEmpty())
        o[QLatin1String("theme")] = m.theme;
    o[QLatin1String("playAll")] = m.playAll;
    o[QLatin1String("afterTitle")] =
        m.afterTitle == AfterTitle::NextTitle ? QStringLiteral("next-title") : QStringLiteral("menu");
    return o;
}

ProjectMenu MenuFromJson(const QJsonObject& o, const QString& folder) {
    ProjectMenu m;
    m.heading = o.value(QLatin1String("heading")).toString();
    m.background = ReadPath(o.value(QLatin1String("background")), folder);
    m.music = ReadPath(o.value(QLatin1String("music")), folder);
    m.theme = o.value(QLatin1String("theme")).toString();
    m.playAll = o.value(QLatin1String("playAll")).toBool(true);
    m.afterTitle = o.value(QLatin1String("afterTitle")).toString() == QLatin1String("next-title") ? AfterTitle::NextTitle
                                                                                                 : AfterTitle::Menu;
    return m;
}

QString FolderOf(const QString& path) { return QFileInfo(path).absoluteDir().absolutePath(); }

} // namespace

QString ProjectOpenResult::ProblemText() const {
    QString text;
    for (const ProjectProblem& p : problems)
        text += QStringLiteral("Title %1: %2 (%3)\n").arg(p.index + 1).arg(p.title.source, p.reason);
    return text;
}

QByteArray ProjectToJson(const DiscProject& project, const QString& folder) {
    QJsonObject root;
    root[QLatin1String("disc")] = DiscToJson(project.disc, folder);
    root[QLatin1String("menu")] = MenuToJson(project.menu, folder);
    QJsonArray titles;
    for (const ProjectTitle& t : project.titles)
        titles.append(TitleToJson(t, folder));
    root[QLatin1String("titles")] = titles;
    // What the file is comes first (a JSON object's keys are otherwise in name order), so the
    // desktop and a person reading it see at once.
    QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // The root always holds disc, menu and titles, so the header's trailing comma is always
    // followed by a key.
    const QByteArray head = QByteArrayLiteral("{\n    \"kind\": \"") + kKind + QByteArrayLiteral("\",\n    \"version\": ") +
                            QByteArray::number(kProjectFileVersion) + QByteArrayLiteral(",\n");
    // The indented text always begins with "{\n". Those two bytes are replaced by the header,
    // which reopens the object with kind and version ahead of the sorted keys.
    return text.replace(0, 2, head);
}

std::optional<DiscProject> ParseProject(const QByteArray& json, const QString& folder, QString& error) {
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        error = QStringLiteral("it is damaged or not a project (%1 at byte %2)").arg(parse.errorString()).arg(parse.offset);
        return std::nullopt;
    }
    // For a document that is not an object, doc.object() gives an empty object, and the isObject
    // test on the next line refuses it.
    const QJsonObject root = doc.object();
    if (!doc.isObject() || root.value(QLatin1String("kind")).toString() != QLatin1String(kKind)) {
        error = QStringLiteral("it is not a disc project");
        return std::nullopt;
    }
    const int version = root.value(QLatin1String("version")).toInt(0);
    // A newer version is checked before the layout, so a file from a newer writer gets the version
    // message rather than "damaged". A missing version reads as 0 and is refused below.
    if (version > kProjectFileVersion) {
        error = QStringLiteral("it was saved by a newer version of Trovik DVD Creator Pro (project version %1; this "
                               "version reads up to %2)")
                    .arg(version)
                    .arg(kProjectFileVersion);
        return std::nullopt;
    }
    if (version < 1 || !root.value(QLatin1String("titles")).isArray()) {
        error = QStringLiteral("it is damaged (no version or no list of titles)");
        return std::nullopt;
    }
    DiscProject project;
    if (!DiscFromJson(root.value(QLatin1String("disc")).toObject(), folder, project.disc, error)) {
        error = QStringLiteral("it is damaged: ") + error;
        return std::nullopt;
    }
    project.menu = MenuFromJson(root.value(QLatin1String("menu")).toObject(), folder);
    for (const QJsonValue& v : root.value(QLatin1String("titles")).toArray()) {
        // A single title that is not an object or has no source refuses the whole file. Titles
        // that are only unusable on disk are dealt with later, by OpenProject.
        if (!v.isObject() || v.toObject().value(QLatin1String("source")).toString().isEmpty()) {
            error = QStringLiteral("it is damaged: a title without a source");
            return std::nullopt;
        }
        project.titles.append(TitleFromJson(v.toObject(), folder));
    }
    return project;
}

ProjectOpenResult OpenProject(const QString& path) {
    WriteLog(L"OpenProject %s", path);
    ProjectOpenResult result;
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (info.isDir()) {
        result.error = QStringLiteral("%1 cannot be opened: it is a folder, not a project").arg(shown);
        return result;
    }
    // The size limit is checked after opening, so a file that cannot be read reports its own error
    // first.
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("%1 cannot be opened: %2").arg(shown, file.errorString());
        return result;
    }
    // A project is a few kilobytes; a huge file is not one.
    constexpr qint64 kLargestProject = 16 * 1024 * 1024;
    if (file.size() > kLargestProject) {
        result.error = QStringLiteral("%1 cannot be opened: it is not a disc project").arg(shown);
        return result;
    }
    QString why;
    // Relative paths are resolved against the folder that holds this file, the same folder
    // SaveProject stores them against.
    std::optional<DiscProject> project = ParseProject(file.readAll(), FolderOf(info.absoluteFilePath()), why);
    if (!project) {
        WriteLog(L"OpenProject refused: %s", why);
        result.error = QStringLiteral("%1 cannot be opened: %2").arg(shown, why);
        return result;
    }
    // The parsed project is copied with its titles emptied, then refilled in the original order
    // with the usable titles only.
    DiscProject usable = *project;
    usable.titles.clear();
    for (int i = 0; i < project->titles.size(); ++i) {
        const ProjectTitle& t = project->titles[i];
        const QFileInfo source(t.source);
        QString reason;
        // The checks run in order (folder, then missing, then unreadable), and only the first that
        // applies gives the reason. Each problem keeps its 0-based position in the file.
        if (source.isDir())
            reason = QStringLiteral("is a folder, not a video");
        else if (!source.exists())
            reason = QStringLiteral("not found: moved or deleted");
        else if (!source.isReadable())
            reason = QStringLiteral("cannot be read");
        if (reason.isEmpty()) {
            usable.titles.append(t);
        } else {
            WriteLog(L"OpenProject: title %d %s: %s", i + 1, t.source, reason);
            result.problems.append({i, t, reason});
        }
    }
    result.project = usable;
    return result;
}

bool SaveProject(const DiscProject& project, const QString& path, QString* error) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    WriteLog(L"SaveProject %s", absolute);
    // Every failure path goes through here. It always logs, but it fills `error` only when the
    // caller passed one. It returns false so each call site can return it directly.
    const auto fail = [&](const QString& why) {
        WriteLog(L"SaveProject failed: %s", why);
        if (error)
            *error = QStringLiteral("%1 cannot be saved: %2").arg(QDir::toNativeSeparators(absolute), why);
        return false;
    };
    if (QFileInfo(absolute).isDir())
        return fail(QStringLiteral("it is a folder"));
    // QSaveFile writes a temporary file beside the target and renames it over the target on
    // commit; any failure before leaves the target untouched and removes the temporary file.
    QSaveFile file(absolute);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // The JSON is built against the target's absolute folder, so relative paths match where
    // OpenProject will resolve them.
    const QByteArray json = ProjectToJson(project, FolderOf(absolute));
    if (file.write(json) != json.size()) {
        // The reason is read before cancelWriting, so the message describes the failed write.
        // Cancelling also means commit is never reached and the target is not replaced.
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

// completeBaseName drops only the last ending, so "my.film.tdvd" shows as "my.film".
QString ProjectDisplayName(const QString& path) { return QFileInfo(path).completeBaseName(); }
