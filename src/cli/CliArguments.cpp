/*
 * Turns the words after the program name into a CliOptions record, checking each option's value
 * and then the combinations each command allows. It also says whether a run needs a GUI
 * application, and whether a --device or --target recorder can take the disc. The first word
 * decides the path: dvd-info and drives are checked by their argument count and returned at once,
 * while convert, extract, clone and menu-preview go through one option loop and then a chain of
 * cross-checks. Each check returns nullopt with a message in `error`. File recorder values are
 * made absolute while parsing, so RecorderRefusal and the burning code later see the same form.
 */
#include "cli/CliArguments.h"
#include "cli/CliUsageText.h"

#include "disc/BurnerLibrary.h"
#include "formats/FormatTables.h"
#include "platform/OpticalDevices.h"
#include "shell/PendingOutput.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// A name's position in this list is the number stored in CliOptions::format and later compared
// with IsDiscFormat and kFormatDVD, so reordering the list changes which format a name selects.
const QStringList kFormatNames = {QStringLiteral("avi"), QStringLiteral("mpeg"), QStringLiteral("wmv"),
                                  QStringLiteral("rm"),  QStringLiteral("dvd"),  QStringLiteral("vcd"),
                                  QStringLiteral("svcd")};

// `value` is written even when the text is refused; non-numeric or empty text gives ok false.
// Bounds are inclusive: with 0..9, "9" passes and "10" fails.
bool ParseInt(const QString& text, int low, int high, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

// "stdio:FILE": a file written as a blank DVD is (the file must not be there yet).
bool IsFileRecorderValue(const QString& value) {
    // The length test refuses the bare prefix with no file name after it.
    return platform::IsFileRecorder(value) && value.size() > platform::kFileRecorderPrefix.size();
}

// A recorder as the burning code names it: a file recorder with an absolute path.
QString RecorderAddress(const QString& value) {
    // Values that are not file recorders, such as /dev paths, pass through unchanged.
    if (!platform::IsFileRecorder(value))
        return value;
    // A relative FILE is resolved against the current directory at parse time: "stdio:out.iso"
    // given in /tmp becomes "stdio:/tmp/out.iso".
    return platform::kFileRecorderPrefix + QFileInfo(platform::FileRecorderPath(value)).absoluteFilePath();
}

} // namespace

// The image device is accepted in both its parsed and its raw spelling, so callers never refuse
// "image".
QString RecorderRefusal(const QString& device) {
    if (device == disc::kImageFileDevice || device == QLatin1String("image"))
        return {};
    if (platform::IsFileRecorder(device)) {
        // FILE must not exist: not as a file (empty or not), a link (even one to nothing), a
        // device such as /dev/null or a named pipe. Its folder must take a new file of that
        // name, which is tried now, before any work, rather than after it.
        const QString path = platform::FileRecorderPath(device);
        const QFileInfo file(path);
        struct stat st {};
        const QByteArray native = QFile::encodeName(path);
        // lstat rather than stat, so a link to nothing still counts as existing; errno is saved at
        // once because later calls may change it.
        const int found = ::lstat(native.constData(), &st);
        const int why = errno;
        if (found == 0)
            return QStringLiteral("%1 already exists; stdio:FILE writes a new file, so give a name that does not "
                                  "exist yet")
                .arg(file.filePath());
        if (why != ENOENT) // a name too long, a folder that cannot be searched
            return QStringLiteral("%1 cannot be written: %2").arg(file.filePath(), QString::fromLocal8Bit(std::strerror(why)));
        // Reached only when lstat reported ENOENT; a file recorder that IsRecorder still rejects
        // is reported as a missing folder.
        if (!platform::IsRecorder(device))
            return QStringLiteral("%1 cannot be written: its folder does not exist").arg(file.filePath());
        const PendingOutput probe(file.absoluteFilePath());
        // When the probe cannot make the file, its own Error text becomes the reason.
        if (!probe.IsValid())
            return QStringLiteral("%1 cannot be written: %2").arg(file.filePath(), probe.Error());
        return {};
    }
    // Any other value must be a recorder this machine knows; a /dev path with no drive behind it
    // is refused here.
    if (!platform::IsRecorder(device))
        return QStringLiteral("there is no recorder %1 (\"trovik-cli drives\" lists them)").arg(device);
    return {};
}

QString CliUsage() {
    return QString::fromLatin1(kCliUsageText);
}

std::optional<CliOptions> ParseCliArguments(const QStringList& args, QString& error) {
    CliOptions o;
    if (args.isEmpty()) {
        error = QStringLiteral("no command given");
        return std::nullopt;
    }
    // `i` is the index of the next word to read; the option loop also advances it past a value
    // given as a separate word.
    int i = 0;
    // Only as the very first word does --help end parsing at once, with no command set.
    if (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        o.help = true;
        return o;
    }
    o.command = args[i++];
    // The single source is taken as given, even when it starts with "--".
    if (o.command == QLatin1String("dvd-info")) {
        if (args.size() != 2) {
            error = QStringLiteral("dvd-info takes one source: a drive, a folder or an image");
            return std::nullopt;
        }
        o.files << args[1];
        return o;
    }
    if (o.command == QLatin1String("drives")) {
        if (args.size() == 1)
            return o;
        error = QStringLiteral("drives takes nothing more: %1").arg(args[1]);
        return std::nullopt;
    }
    const bool extract = o.command == QLatin1String("extract");
    const bool clone = o.command == QLatin1String("clone");
    const bool preview = o.command == QLatin1String("menu-preview");
    // Any other first word is refused before any option is read.
    if (o.command != QLatin1String("convert") && !extract && !clone && !preview) {
        error = QStringLiteral("unknown command: %1").arg(o.command);
        return std::nullopt;
    }
    // After a bare "--" every word is a file, so a file whose name starts with "--" can still be
    // given.
    bool filesOnly = false;
    for (; i < args.size(); ++i) {
        const QString& a = args[i];
        // Every word not starting with "--" is a file, so single-dash words such as "-h" after the
        // command become files.
        if (filesOnly || !a.startsWith(QLatin1String("--"))) {
            o.files << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            filesOnly = true;
            continue;
        }
        if (a == QLatin1String("--yes")) {
            o.yes = true;
            continue;
        }
        if (a == QLatin1String("--help")) {
            o.help = true;
            continue;
        }
        if (a == QLatin1String("--dry-run")) {
            o.dryRun = true;
            continue;
        }
        // For extract and clone this is not a flag; it goes on to the value handling below and
        // ends in an error.
        if (a == QLatin1String("--no-subtitles") && !extract && !clone) {
            o.noSubtitles = true;
            continue;
        }
        if (a == QLatin1String("--no-play-all")) {
            o.noPlayAll = true;
            continue;
        }
        QString name = a;
        QString value;
        // The split is at the first '=' and needs a name before it: "--menu-title=a=b" gives the
        // value "a=b". Without '=' the next word is the value whatever it looks like, so
        // "--menu-title --yes" sets the title to "--yes".
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        if (eq > 0) {
            name = a.left(eq);
            value = a.mid(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            error = QStringLiteral("%1 needs a value").arg(a);
            return std::nullopt;
        }
        int number = 0;
        if (name == QLatin1String("--format")) {
            // The match ignores case: "DVD" gives index 4.
            const qsizetype index = kFormatNames.indexOf(value.toLower());
            if (index < 0) {
                error = QStringLiteral("unknown format: %1").arg(value);
                return std::nullopt;
            }
            o.format = int(index);
        } else if (name == QLatin1String("--quality")) {
            if (!ParseInt(value, 0, 9, number)) {
                error = QStringLiteral("--quality takes a step from 0 to 9");
                return std::nullopt;
            }
            o.quality = number;
        } else if (name == QLatin1String("--output-folder")) {
            if (value.isEmpty()) {
                error = QStringLiteral("--output-folder needs a folder");
                return std::nullopt;
            }
            o.outputFolder = value;
        } else if (name == QLatin1String("--device")) {
            // A /dev path is accepted here without checking that the drive exists; RecorderRefusal
            // does that before the run.
            if (value == QLatin1String("image"))
                o.device = disc::kImageFileDevice;
            else if (value.startsWith(QLatin1String("/dev/")) || IsFileRecorderValue(value))
                o.device = RecorderAddress(value);
            else {
                error = QStringLiteral("--device takes \"image\" or a recorder such as /dev/sr0 or stdio:FILE");
                return std::nullopt;
            }
        } else if (name == QLatin1String("--chapters")) {
            // 0 is allowed and means no chapter points.
            if (!ParseInt(value, 0, 600, number)) {
                error = QStringLiteral("--chapters takes minutes from 0 (no chapter points) to 600");
                return std::nullopt;
            }
            o.chapters = number;
        } else if (name == QLatin1String("--menu-title")) {
            o.menuTitle = value;
        } else if (name == QLatin1String("--menu-theme")) {
            o.menuTheme = value;
        } else if (name == QLatin1String("--menu-background")) {
            // An empty value stays empty rather than resolving to the current directory; any other
            // path is made absolute now, so later changes of directory do not affect it.
            o.menuBackground = value.isEmpty() ? value : QFileInfo(value).absoluteFilePath();
        } else if (name == QLatin1String("--menu-music")) {
            o.menuMusic = value.isEmpty() ? value : QFileInfo(value).absoluteFilePath();
        } else if (name == QLatin1String("--after-title")) {
            if (value != QLatin1String("menu") && value != QLatin1String("next")) {
                error = QStringLiteral("--after-title takes menu or next");
                return std::nullopt;
            }
            // Either word sets the optional, so "--after-title menu" also counts as a menu option
            // in the checks after the loop.
            o.afterTitleNext = value == QLatin1String("next");
        } else if (preview && name == QLatin1String("--tv")) {
            // Only menu-preview knows --tv; the words are matched ignoring case, and with any
            // other command the option ends as unknown.
            if (value.toLower() != QLatin1String("pal") && value.toLower() != QLatin1String("ntsc")) {
                error = QStringLiteral("--tv takes pal or ntsc");
                return std::nullopt;
            }
            o.pal = value.toLower() == QLatin1String("pal");
        } else if (name == QLatin1String("--disc-size")) {
            if (value != QLatin1String("dvd5") && value != QLatin1String("dvd9")) {
                error = QStringLiteral("--disc-size takes dvd5 (4.7 GB) or dvd9 (8.5 GB, double layer)");
                return std::nullopt;
            }
            // dvd9 is stored as 1 and dvd5 as 0, as CliOptions::discSize expects.
            o.discSize = value == QLatin1String("dvd9") ? 1 : 0;
        } else if (name == QLatin1String("--encoding")) {
            if (value != QLatin1String("standard") && value != QLatin1String("best")) {
                error = QStringLiteral("--encoding takes standard or best (two passes)");
                return std::nullopt;
            }
            o.encoding = value == QLatin1String("best") ? 1 : 0;
        } else if (name == QLatin1String("--select")) {
            if (!ParseInt(value, 1, 1000000, number)) {
                error = QStringLiteral("--select takes a file number from 1");
                return std::nullopt;
            }
            o.select = number;
        } else if (!extract && !clone && name == QLatin1String("--subtitles")) {
            if (o.files.isEmpty()) {
                error = QStringLiteral("--subtitles belongs after the video it is for");
                return std::nullopt;
            }
            // FILE[:LANG]: a language code after the last colon, unless the whole is a file.
            static const QRegularExpression lang(QStringLiteral(":([A-Za-z]{2,3}(?:[-_][A-Za-z]{2,4})?)$"));
            QString path = value, language;
            // For example "subs.srt:pt-BR" splits into the path "subs.srt" and the language
            // "pt-BR"; "subs.srt" with no colon matches nothing and keeps an empty language.
            if (const QRegularExpressionMatch m = lang.match(value); m.hasMatch() && !QFileInfo(value).isFile()) {
                path = value.left(m.capturedStart());
                language = m.captured(1);
            }
            if (!QFileInfo(path).isFile()) {
                error = QStringLiteral("--subtitles: %1 is not a file").arg(path);
                return std::nullopt;
            }
            // The index is that of the last file so far; the path is stored absolute.
            o.subtitles.push_back({int(o.files.size()) - 1, QFileInfo(path).absoluteFilePath(), language});
        } else if ((o.command == QLatin1String("convert") && name == QLatin1String("--save-project")) ||
                   ((o.command == QLatin1String("convert") || preview) && name == QLatin1String("--project"))) {
            // --save-project is known only to convert, --project to convert and menu-preview; the
            // same check refuses an empty value for both.
            if (value.isEmpty()) {
                error = QStringLiteral("%1 needs a project file").arg(name);
                return std::nullopt;
            }
            (name == QLatin1String("--project") ? o.project : o.saveProject) = value;
        } else if (extract && name == QLatin1String("--title")) {
            // Title numbers run from 1 to 99; without --title the extract run passes 0.
            if (!ParseInt(value, 1, 99, number)) {
                error = QStringLiteral("--title takes a title number from 1 to 99 (trovik-cli dvd-info lists them)");
                return std::nullopt;
            }
            o.title = number;
        } else if (clone && name == QLatin1String("--target")) {
            // The same forms as --device are accepted, but "image" is kept as the literal word,
            // which RunCloneCommand compares against, instead of disc::kImageFileDevice.
            if (value != QLatin1String("image") && !value.startsWith(QLatin1String("/dev/")) &&
                !IsFileRecorderValue(value)) {
                error = QStringLiteral("--target takes image or a recorder such as /dev/sr0 or stdio:FILE");
                return std::nullopt;
            }
            o.target = value == QLatin1String("image") ? value : RecorderAddress(value);
        } else {
            // Reached by unknown names and also by known options given to a command that does not
            // take them.
            error = QStringLiteral("unknown option: %1").arg(name);
            return std::nullopt;
        }
    }
    // The cross-checks after the loop skip a help request, so "extract --help" still prints the
    // usage.
    if (extract && !o.help) {
        if (o.files.size() != 1) {
            error = QStringLiteral("extract takes one source: a drive, a folder or an image");
            return std::nullopt;
        }
        // Extract makes files only, so a format that IsDiscFormat calls a disc is refused.
        if (o.format && IsDiscFormat(*o.format)) {
            error = QStringLiteral("extract makes avi, mpeg, wmv or rm files");
            return std::nullopt;
        }
        if (o.select) {
            error = QStringLiteral("--select is for convert only");
            return std::nullopt;
        }
    }
    if (preview && !o.help) {
        if (!o.outputFolder) {
            error = QStringLiteral("menu-preview needs --output-folder DIR for the pictures");
            return std::nullopt;
        }
        // An option counts as given once its optional has a value, so even "--quality 0" or
        // "--chapters 0" is refused here.
        if (o.format || o.quality || o.select || o.device || o.chapters || o.dryRun) {
            error = QStringLiteral("menu-preview takes the menu's options and --output-folder only");
            return std::nullopt;
        }
    }
    // afterTitleNext is an optional and noPlayAll a plain flag; any of them with extract or clone
    // is refused.
    const bool menuOptions = o.menuTitle || o.menuTheme || o.menuBackground || o.menuMusic || o.afterTitleNext || o.noPlayAll;
    if (menuOptions && (extract || clone)) {
        error = QStringLiteral("the menu's options are for convert and menu-preview");
        return std::nullopt;
    }
    if (preview && o.project && !o.files.isEmpty()) {
        error = QStringLiteral("menu-preview takes a project or files, not both");
        return std::nullopt;
    }
    // A --project file alone is enough input; without it at least one file must be named.
    if (!o.help && o.files.isEmpty() && !o.project) {
        error = clone ? QStringLiteral("clone takes one source: a drive, a folder or an image")
                      : QStringLiteral("no input files given");
        return std::nullopt;
    }
    if (clone && (o.files.size() != 1 || o.format || o.quality || o.select)) {
        error = QStringLiteral("clone takes one source and the options --target and --output-folder");
        return std::nullopt;
    }
    if (!clone && o.target) {
        error = QStringLiteral("--target belongs to clone");
        return std::nullopt;
    }
    // The dry-run flag is parsed for every command, so it is refused here for all but convert.
    if (o.dryRun && o.command != QLatin1String("convert")) {
        error = QStringLiteral("--dry-run is for convert only");
        return std::nullopt;
    }
    return o;
}

// Only menu-preview and convert can return true, and never with --help. For convert a dry run
// needs no GUI, and --format avi gives false, while no --format or --format dvd gives true.
bool CliNeedsGui(const CliOptions& options) {
    // Without --format the stored choice applies, which may be DVD.
    if (options.command == QLatin1String("menu-preview"))
        return !options.help;
    return options.command == QLatin1String("convert") && !options.help && !options.dryRun &&
           (!options.format || *options.format == kFormatDVD);
}
