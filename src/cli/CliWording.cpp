/*
 * Puts the window's messages in terminal wording: each known window phrase is swapped for its
 * terminal text in table order, then any internal "Name:function(): " prefix is removed.
 */
#include "cli/CliWording.h"

#include "dvdtools/DvdSourceLists.h"

#include <QRegularExpression>

namespace {

struct Rewording {
    QString window;
    QString terminal;
};

// The table is built once, on the first call, as a function-local static.
const std::vector<Rewording>& Rewordings() {
    static const std::vector<Rewording> table = {
        {QStringLiteral("No input files added.\nPlease click 'Add File' to add files!"),
         QStringLiteral("No input files given.\nName the video files after the command: trovik-cli convert FILE...")},
        {QStringLiteral("\n\nPlease click Browse to select a file"),
         QStringLiteral("\n\nCheck the file's name on the command line.")},
        {QStringLiteral("Please select a file and press 'Start' again."),
         QStringLiteral("Choose it with --select N (counted from 1) and run the command again.")},
        {QStringLiteral("Please click 'OK' to continue or 'Cancel' to abort burning."),
         QStringLiteral("Continue with the selected file (--select N chooses another)?")},
        {QStringLiteral("first select 'Cancel' and decrease the quality"),
         QStringLiteral("cancel and convert again with a lower --quality")},
        {dvdtools::DvdSourceAddHint(),
         QStringLiteral("A DVD-Video folder (holding VIDEO_TS) or an .iso image can be given as SOURCE instead.")},
    };
    return table;
}

} // namespace

QString CliWording(const QString& text) {
    QString out = text;
    // Exact substrings are replaced, every occurrence; a message whose phrase differs in any
    // character passes unchanged.
    for (const Rewording& r : Rewordings())
        out.replace(r.window, r.terminal);
    // "Name:function(): " or "Class::Method(): " before a failure names our code, not the
    // user's problem: the log keeps it (it was written there already).
    static const QRegularExpression internalName(QStringLiteral(R"(\b[A-Za-z_]\w*(::|:)[A-Za-z_]\w*\(\):\s*)"));
    // For example "Encoder::Start(): cannot open x" becomes "cannot open x"; the name and the
    // spaces after it are removed.
    out.remove(internalName);
    return out;
}
