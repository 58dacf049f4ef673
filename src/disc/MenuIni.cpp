/*
 * Writes and reads the menu description text for a MenuLayout. MenuIniText walks the layout's
 * pages in order and numbers the buttons continuously across pages. It writes [Infos], then one
 * section per button, then one section per page. ParseMenuIni first gathers the text into a map of
 * section to lowercased key to value, then checks [Infos], the pages and the buttons in that
 * order, because the page count bounds each button's Page value. Paths are written between quotes
 * without escaping, so callers check them with MenuIniPathIsSafe first.
 */
#include "disc/MenuIni.h"

#include <QMap>

#include <algorithm>

namespace {

// Every line is encoded as UTF-8 and ends in CR LF, whatever platform writes it.
void Line(QByteArray& out, const QString& text) {
    out += text.toUtf8();
    out += "\r\n";
}

QString Quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

// Only one pair of quotes around the trimmed value is removed. A lone `"` has size 1 and is
// returned unchanged, and an unquoted value comes back trimmed.
QString Unquoted(QString v) {
    v = v.trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        return v.mid(1, v.size() - 2);
    return v;
}

// Needs exactly two comma-separated integers: "12, 40" gives 12 and 40, while "12" or "1,2,3"
// fails. `a` and `b` may already be overwritten when it returns false.
bool ParsePair(const QString& v, int& a, int& b) {
    const QStringList parts = v.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    bool ok1 = false, ok2 = false;
    a = parts[0].trimmed().toInt(&ok1);
    b = parts[1].trimmed().toInt(&ok2);
    return ok1 && ok2;
}

} // namespace

// A quote would end the quoted value early, and CR or LF would split the key's line, which
// ParseMenuIni reads line by line.
bool MenuIniPathIsSafe(const QString& path) {
    return !path.isEmpty() && !path.contains(QLatin1Char('\r')) && !path.contains(QLatin1Char('\n')) &&
           !path.contains(QLatin1Char('"'));
}

// The number goes before the extension, but only when the last dot comes after the last slash.
// "/m/vizavivura.mpg" with page 1 gives "/m/vizavivura 2.mpg", and "/m.d/menu" gives "/m.d/menu
// 2". A page of 0 or less returns `firstPage` unchanged.
QString MenuPageVideoPath(const QString& firstPage, int page) {
    if (page <= 0)
        return firstPage;
    const int dot = firstPage.lastIndexOf(QLatin1Char('.'));
    const int slash = firstPage.lastIndexOf(QLatin1Char('/'));
    const int at = dot > slash ? dot : int(firstPage.size());
    return firstPage.left(at) + QStringLiteral(" %1").arg(page + 1) + firstPage.mid(at);
}

namespace {

// Follows the TopLeft/RightBottom convention: right is left plus width, and the last line is
// bottom - 1 because `b.bottom` is exclusive. Left 72, width 120, top 100 and bottom 150 give
// "72,100,192,149".
QString Corners(const MenuButtonPlace& b) {
    const QRect& t = b.text;
    return QStringLiteral("%1,%2,%3,%4").arg(t.left()).arg(b.top).arg(t.left() + t.width()).arg(b.bottom - 1);
}

// Accepts an area under the same rule ParseMenuIni applies to buttons: right > left and bottom >=
// top. The fields of `b` are set before that check.
bool ParseCorners(const QString& v, MenuIniButton& b) {
    const QStringList parts = v.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    int n[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        n[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    b.left = n[0];
    b.top = n[1];
    b.right = n[2];
    b.bottom = n[3];
    return b.right > b.left && b.bottom >= b.top;
}

} // namespace

// The i-th button over all pages plays `files[i]`. A missing entry in `files` or `menuVideos` is
// written as an empty quoted string, which ParseMenuIni then rejects.
QByteArray MenuIniText(const MenuLayout& layout, const QStringList& menuVideos, const QStringList& files,
                       const MenuIniOptions& options) {
    QByteArray out;
    const int n = layout.ButtonCount();
    const int pages = static_cast<int>(layout.pages.size());
    Line(out, QStringLiteral("[Infos]"));
    Line(out, QStringLiteral("Selections=%1").arg(n));
    Line(out, QStringLiteral("menu=") + Quoted(menuVideos.value(0)));
    if (pages > 1) {
        Line(out, QStringLiteral("Pages=%1").arg(pages));
        for (int p = 1; p < pages; ++p)
            Line(out, QStringLiteral("menu%1=").arg(p + 1) + Quoted(menuVideos.value(p)));
    }
    // The colours are written only when either one differs from the defaults, and then both are
    // written together. Each takes eight zero-padded hex digits, so 0xffffd628 becomes "ffffd628".
    const MenuIniOptions plain;
    if (options.highlight != plain.highlight || options.select != plain.select) {
        Line(out, QStringLiteral("Highlight=%1").arg(options.highlight, 8, 16, QLatin1Char('0')));
        Line(out, QStringLiteral("Select=%1").arg(options.select, 8, 16, QLatin1Char('0')));
    }
    if (options.afterTitleNext)
        Line(out, QStringLiteral("AfterTitle=next"));
    if (options.loop)
        Line(out, QStringLiteral("Loop=1"));
    Line(out, QString());
    int i = 0;
    for (int p = 0; p < pages; ++p) {
        for (const MenuButtonPlace& b : layout.pages[p].buttons) {
            const int x = b.text.left();
            const int cw = b.text.width();
            Line(out, QStringLiteral("[%1]").arg(i));
            Line(out, QStringLiteral("TopLeft=%1,%2").arg(x).arg(b.top));
            // Because bottom is exclusive, a button spanning 100..150 gives RightBottom y 149 and
            // Height 49.
            Line(out, QStringLiteral("RightBottom=%1,%2").arg(x + cw).arg(b.bottom - 1));
            Line(out, QStringLiteral("Width=%1").arg(cw));
            Line(out, QStringLiteral("Height=%1").arg(b.bottom - 1 - b.top));
            Line(out, QStringLiteral("file=") + Quoted(files.value(i)));
            if (pages > 1)
                Line(out, QStringLiteral("Page=%1").arg(p + 1));
            Line(out, QStringLiteral("LineWidth=1"));
            Line(out, QString());
            ++i;
        }
    }
    // A single page without Play all gets no page section, because the loop breaks at p = 0.
    // Otherwise every page gets one.
    for (int p = 0; p < pages; ++p) {
        const MenuPage& page = layout.pages[p];
        if (pages == 1 && !page.playAll)
            break;
        Line(out, QStringLiteral("[Page%1]").arg(p + 1));
        if (page.previous)
            Line(out, QStringLiteral("Previous=") + Corners(*page.previous));
        if (page.next)
            Line(out, QStringLiteral("Next=") + Corners(*page.next));
        if (page.playAll)
            Line(out, QStringLiteral("PlayAll=") + Corners(*page.playAll));
        Line(out, QString());
    }
    return out;
}
std::optional<MenuIniContent> ParseMenuIni(const QByteArray& text, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<MenuIniContent> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // section -> key -> value
    QMap<QString, QMap<QString, QString>> sections;
    QString section;
    // Chopping a trailing CR after splitting on LF lets both CR LF and bare LF input parse the
    // same way.
    for (QByteArray raw : text.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            // A header registers its section even when it has no keys. An empty "[3]" therefore
            // passes the contains check and fails later on its area instead.
            sections[section];
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines before any section, lines without '=', and lines starting with '=' are skipped. A
        // repeated key overwrites the earlier value.
        if (eq <= 0 || section.isEmpty())
            continue;
        sections[section][line.left(eq).trimmed().toLower()] = line.mid(eq + 1);
    }
    if (!sections.contains(QStringLiteral("Infos")))
        return fail(QStringLiteral("no [Infos] section"));
    const auto& infos = sections[QStringLiteral("Infos")];
    bool ok = false;
    const int n = infos.value(QStringLiteral("selections")).trimmed().toInt(&ok);
    if (!ok || n < 1)
        return fail(QStringLiteral("no button count (Selections)"));
    MenuIniContent content;
    content.menuVideo = Unquoted(infos.value(QStringLiteral("menu")));
    // A missing or non-hex value leaves the default colour in place.
    const auto colour = [&](const QString& key, unsigned int& slot) {
        bool good = false;
        const unsigned int v = infos.value(key).trimmed().toUInt(&good, 16);
        if (good)
            slot = v;
    };
    colour(QStringLiteral("highlight"), content.options.highlight);
    colour(QStringLiteral("select"), content.options.select);
    content.options.afterTitleNext =
        infos.value(QStringLiteral("aftertitle")).trimmed().compare(QLatin1String("next"), Qt::CaseInsensitive) == 0;
    content.options.loop = infos.value(QStringLiteral("loop")).trimmed() == QLatin1String("1");
    int pages = 1;
    // More pages than buttons is refused, since every page must hold at least one button.
    if (infos.contains(QStringLiteral("pages"))) {
        pages = infos.value(QStringLiteral("pages")).trimmed().toInt(&ok);
        if (!ok || pages < 1 || pages > n)
            return fail(QStringLiteral("no valid page count (Pages)"));
    }
    for (int p = 0; p < pages; ++p) {
        MenuIniPage page;
        page.menuVideo = p == 0 ? content.menuVideo : Unquoted(infos.value(QStringLiteral("menu%1").arg(p + 1)));
        if (page.menuVideo.isEmpty())
            return fail(QStringLiteral("page %1 has no menu video").arg(p + 1));
        // operator[] inserts an empty map for a missing [PageN], so that page simply has no
        // Previous, Next or Play all.
        const auto& s = sections[QStringLiteral("Page%1").arg(p + 1)];
        for (auto [key, slot] : {std::pair{QStringLiteral("previous"), &page.previous},
                                 std::pair{QStringLiteral("next"), &page.next},
                                 std::pair{QStringLiteral("playall"), &page.playAll}}) {
            if (!s.contains(key))
                continue;
            MenuIniButton b;
            b.page = p;
            if (!ParseCorners(s.value(key), b))
                return fail(QStringLiteral("page %1 has no valid area for its %2 button").arg(p + 1).arg(key));
            *slot = b;
        }
        content.pages.push_back(page);
    }
    for (int i = 0; i < n; ++i) {
        const QString name = QString::number(i);
        if (!sections.contains(name))
            return fail(QStringLiteral("Selections=%1 but no section [%2]").arg(n).arg(i));
        const auto& s = sections[name];
        MenuIniButton b;
        if (!ParsePair(s.value(QStringLiteral("topleft")), b.left, b.top) ||
            !ParsePair(s.value(QStringLiteral("rightbottom")), b.right, b.bottom) || b.right <= b.left ||
            b.bottom < b.top)
            return fail(QStringLiteral("button %1 has no valid area").arg(i));
        b.file = Unquoted(s.value(QStringLiteral("file")));
        if (b.file.isEmpty())
            return fail(QStringLiteral("button %1 has no file").arg(i));
        const int lw = s.value(QStringLiteral("linewidth")).trimmed().toInt(&ok);
        // A missing, unparsable or non-positive LineWidth becomes 1.
        b.lineWidth = ok && lw > 0 ? lw : 1;
        // `ok` is reset so that a button without a Page key counts as a valid page 0.
        ok = true;
        b.page = s.contains(QStringLiteral("page")) ? s.value(QStringLiteral("page")).trimmed().toInt(&ok) - 1 : 0;
        // Pages may not go backwards from one button to the next, which matches the order
        // MenuIniText writes them in.
        if (!ok || b.page < 0 || b.page >= pages || (!content.buttons.empty() && b.page < content.buttons.back().page))
            return fail(QStringLiteral("button %1 is on no page of the menu").arg(i));
        content.buttons.push_back(b);
    }
    // Together with the order check above, this makes each page a contiguous, non-empty run of
    // buttons.
    for (int p = 0; p < pages; ++p)
        if (std::none_of(content.buttons.begin(), content.buttons.end(),
                         [p](const MenuIniButton& b) { return b.page == p; }))
            return fail(QStringLiteral("page %1 holds no button").arg(p + 1));
    return content;
}
