#include "disc/DvdImageXml.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

QString XmlEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

namespace {

// Buttons whose spans across the frame overlap are in one column (labels beside the reel are
// narrower than the rest of their column).
bool SameColumn(const QRect& a, const QRect& b) {
    return a.left() <= b.right() && b.left() <= a.right();
}

int CentreX(const QRect& r) {
    return r.left() + r.width() / 2;
}

} // namespace

std::vector<DvdButtonLinks> LinkMenuButtons(const std::vector<DvdMenuButtonArea>& buttons) {
    const int n = static_cast<int>(buttons.size());
    std::vector<DvdButtonLinks> links(n);
    for (int i = 0; i < n; ++i) {
        const QRect& me = buttons[i].area;
        // Up and down move within the column and wrap around at its ends; left and right
        // go to the nearest row of the neighbouring column, or stay.
        std::vector<int> column;
        for (int j = 0; j < n; ++j)
            if (SameColumn(buttons[j].area, me))
                column.push_back(j);
        std::sort(column.begin(), column.end(),
                  [&](int a, int b) { return buttons[a].area.top() < buttons[b].area.top(); });
        const int at = static_cast<int>(std::find(column.begin(), column.end(), i) - column.begin());
        const int size = static_cast<int>(column.size());
        DvdButtonLinks l{column[(at + size - 1) % size], column[(at + 1) % size], i, i};
        int bestLeft = INT_MAX, bestRight = INT_MAX;
        for (int j = 0; j < n; ++j) {
            const QRect& o = buttons[j].area;
            if (SameColumn(o, me))
                continue;
            const int d = std::abs(o.top() - me.top());
            if (CentreX(o) < CentreX(me) &&
                (d < bestLeft || (d == bestLeft && CentreX(o) > CentreX(buttons[l.left].area)))) {
                bestLeft = d;
                l.left = j;
            }
            if (CentreX(o) > CentreX(me) &&
                (d < bestRight || (d == bestRight && CentreX(o) < CentreX(buttons[l.right].area)))) {
                bestRight = d;
                l.right = j;
            }
        }
        links[i] = l;
    }
    return links;
}

std::vector<DvdButtonLinks> LinkMenuPageButtons(const std::vector<DvdMenuButtonArea>& buttons, int pageButtons) {
    const int n = static_cast<int>(buttons.size());
    const int k = n - std::clamp(pageButtons, 0, n);
    std::vector<DvdButtonLinks> links =
        LinkMenuButtons(std::vector<DvdMenuButtonArea>(buttons.begin(), buttons.begin() + k));
    if (k == 0 || k == n)
        return links;
    const auto area = [&](int i) { return buttons[i].area; };
    // Each column's top and bottom video.
    struct Column {
        int top, bottom;
    };
    std::vector<Column> columns;
    for (int i = 0; i < k; ++i) {
        auto c = std::find_if(columns.begin(), columns.end(),
                              [&](const Column& c) { return SameColumn(area(c.top), area(i)); });
        if (c == columns.end())
            columns.push_back({i, i});
        else {
            if (area(i).top() < area(c->top).top())
                c->top = i;
            if (area(i).top() > area(c->bottom).top())
                c->bottom = i;
        }
    }
    const auto nearest = [&](int x, auto candidates, auto centre) {
        int best = 0;
        for (int j = 1; j < int(candidates.size()); ++j)
            if (std::abs(centre(candidates[j]) - x) < std::abs(centre(candidates[best]) - x))
                best = j;
        return candidates[best];
    };
    links.resize(n);
    // The row's buttons from left to right: left and right step along it.
    std::vector<int> row;
    for (int j = k; j < n; ++j)
        row.push_back(j);
    std::sort(row.begin(), row.end(), [&](int a, int b) { return area(a).left() < area(b).left(); });
    for (int at = 0; at < int(row.size()); ++at) {
        const int j = row[at];
        const Column c = nearest(CentreX(area(j)), columns, [&](const Column& c) { return CentreX(area(c.top)); });
        links[j] = {c.bottom, c.top, row[std::max(at - 1, 0)], row[std::min(at + 1, int(row.size()) - 1)]};
    }
    std::vector<int> pageButtonIndices;
    for (int j = k; j < n; ++j)
        pageButtonIndices.push_back(j);
    for (const Column& c : columns) {
        const int j = nearest(CentreX(area(c.top)), pageButtonIndices, [&](int j) { return CentreX(area(j)); });
        links[c.bottom].down = j;
        links[c.top].up = j;
    }
    return links;
}

QString SpumuxXml(const std::vector<DvdMenuButtonArea>& buttons, bool pal, const QString& highlightPng,
                  const QString& selectPng, QPoint offset, int pageButtons) {
    const std::vector<DvdButtonLinks> links = LinkMenuPageButtons(buttons, pageButtons);
    QString x;
    x += QStringLiteral("<subpictures format=\"%1\">\n <stream>\n").arg(pal ? QLatin1String("PAL") : QLatin1String("NTSC"));
    x += QStringLiteral("  <spu start=\"00:00:00.00\" force=\"yes\" highlight=\"%1\" select=\"%2\" xoffset=\"%3\" "
                        "yoffset=\"%4\">\n")
             .arg(XmlEscaped(highlightPng), XmlEscaped(selectPng))
             .arg(offset.x())
             .arg(offset.y());
    for (size_t i = 0; i < buttons.size(); ++i) {
        const QRect a = buttons[i].area.translated(-offset); // spumux counts from the picture
        const DvdButtonLinks& l = links[i];
        x += QStringLiteral("   <button name=\"b%1\" x0=\"%2\" y0=\"%3\" x1=\"%4\" y1=\"%5\" up=\"b%6\" down=\"b%7\" "
                            "left=\"b%8\" right=\"b%9\"/>\n")
                 .arg(i + 1)
                 .arg(a.left())
                 .arg(a.top())
                 .arg(a.right())
                 .arg(a.bottom())
                 .arg(l.up + 1)
                 .arg(l.down + 1)
                 .arg(l.left + 1)
                 .arg(l.right + 1);
    }
    x += QStringLiteral("  </spu>\n </stream>\n</subpictures>\n");
    return x;
}

QString DvdChapterList(const std::vector<double>& starts) {
    QStringList parts;
    for (double t : starts) {
        const qint64 ms = qRound64(t * 1000);
        QString text = QStringLiteral("%1:%2").arg(ms / 60000).arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'));
        if (ms % 1000)
            text += QStringLiteral(".%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
        parts << (ms == 0 ? QStringLiteral("0") : text);
    }
    return parts.join(QLatin1Char(','));
}

namespace {

// A language attribute, left out when the language is not known.
QString LangAttribute(const QString& language) {
    return language.isEmpty() ? QString() : QStringLiteral(" lang=\"%1\"").arg(XmlEscaped(language));
}

// The audio and subpicture streams of a title set, with their languages.
QString StreamLanguagesXml(const DvdTitle& t) {
    QString x;
    for (const QString& l : t.audioLanguages)
        x += QStringLiteral("   <audio%1/>\n").arg(LangAttribute(l));
    for (const QString& l : t.subtitleLanguages)
        x += QStringLiteral("   <subpicture%1/>\n").arg(LangAttribute(l));
    return x;
}

// The first audio stream, and the subpicture stream a title starts with (shown or not); a
// title without subpictures leaves the player's choice alone.
QString StreamChoiceXml(const DvdTitle& t) {
    QString pre;
    if (t.audioLanguages.size() > 1)
        pre += QStringLiteral("audio = 0; ");
    if (!t.subtitleLanguages.isEmpty())
        pre += QStringLiteral("subtitle = %1; ").arg(t.subtitleStream < 0 ? 0 : t.subtitleStream + (t.subtitleShown ? 64 : 0));
    return pre.isEmpty() ? QString() : QStringLiteral("    <pre>%1</pre>\n").arg(pre.trimmed());
}

// The title sets: one per run of titles with the same picture shape.
// With a menu, title i returns to page pageOf[i] with button buttonOf[i] highlighted, and
// the remote's MENU key leads to the page of the title being played.
QString TitleSetsXml(const std::vector<DvdTitle>& titles, const QString& format, bool menu,
                     const std::vector<int>& pageOf, const std::vector<int>& buttonOf, int pages, bool playAll,
                     const DvdMenuFlow& flow) {
    QString x;
    const int n = static_cast<int>(titles.size());
    // A title set states one picture shape and one list of stream languages for its titles.
    const auto sameSet = [](const DvdTitle& a, const DvdTitle& b) {
        return a.wide == b.wide && a.audioLanguages == b.audioLanguages && a.subtitleLanguages == b.subtitleLanguages;
    };
    for (int i = 0; i < n;) {
        const bool wide = titles[i].wide;
        const DvdTitle& first = titles[i];
        x += QStringLiteral(" <titleset>\n");
        if (menu) {
            // The menu page of the title being played (g2, set by its button) when there are
            // several.
            QString toPage;
            for (int p = 2; p <= pages; ++p)
                toPage += QStringLiteral("if (g2 == %1) jump vmgm menu %1; ").arg(p);
            x += QStringLiteral("  <menus>\n   <video format=\"%1\" aspect=\"4:3\"/>\n"
                                "   <pgc entry=\"root\">\n    <pre>%2jump vmgm menu 1;</pre>\n   </pgc>\n  </menus>\n")
                     .arg(format, toPage);
        }
        x += QStringLiteral("  <titles>\n   <video format=\"%1\" aspect=\"%2\"%3/>\n")
                 .arg(format, wide ? QStringLiteral("16:9") : QStringLiteral("4:3"),
                      wide ? QStringLiteral(" widescreen=\"nopanscan\"") : QString());
        x += StreamLanguagesXml(first);
        for (; i < n && sameSet(titles[i], first); ++i) {
            x += QStringLiteral("   <pgc>\n");
            x += StreamChoiceXml(titles[i]);
            x += QStringLiteral("    <vob file=\"%1\"").arg(XmlEscaped(titles[i].file));
            if (titles[i].chapters.size() > 1)
                x += QStringLiteral(" chapters=\"%1\"").arg(DvdChapterList(titles[i].chapters));
            x += QStringLiteral("/>\n");
            if (menu) {
                QString post;
                if (i + 1 < n && flow.afterTitleNext)
                    post = QStringLiteral("g0 = %1; call vmgm menu 1;").arg(i + 2);
                else {
                    if (i + 1 < n && playAll)
                        post = QStringLiteral("if (g3 == 1) { g0 = %1; call vmgm menu 1; } ").arg(i + 2);
                    else if (playAll)
                        post = QStringLiteral("g3 = 0; ");
                    post += QStringLiteral("g1 = %1; call vmgm menu %2;").arg(buttonOf[i] * 1024).arg(pageOf[i]);
                }
                x += QStringLiteral("    <post>%1</post>\n").arg(post);
            }
            else if (i + 1 < n) // the video manager plays the next one (it may be in another set)
                x += QStringLiteral("    <post>g0 = %1; call vmgm menu 1;</post>\n").arg(i + 2);
            else
                x += QStringLiteral("    <post>exit;</post>\n");
            x += QStringLiteral("   </pgc>\n");
        }
        x += QStringLiteral("  </titles>\n </titleset>\n");
    }
    return x;
}

} // namespace

QString DvdAuthorXml(const QString& menuVob, int buttonCount, const std::vector<DvdTitle>& titles, bool pal) {
    std::vector<DvdMenuPageXml> pages;
    if (!menuVob.isEmpty())
        pages.push_back({menuVob, 1, buttonCount, false, false});
    return DvdAuthorXml(pages, titles, pal);
}

QString DvdAuthorXml(const std::vector<DvdMenuPageXml>& pages, const std::vector<DvdTitle>& titles, bool pal,
                     const DvdMenuFlow& flow) {
    const QString format = pal ? QStringLiteral("pal") : QStringLiteral("ntsc");
    QString x = QStringLiteral("<dvdauthor>\n <vmgm>\n");
    const bool menu = !pages.empty();
    const bool playAll = std::any_of(pages.begin(), pages.end(), [](const DvdMenuPageXml& p) { return p.playAll; });
    // The page that holds each title's button and the button (1-based); 1 for none.
    std::vector<int> pageOf(titles.size(), 1), buttonOf(titles.size(), 1);
    if (menu) {
        x += QStringLiteral("  <fpc>jump vmgm menu 1;</fpc>\n  <menus>\n");
        x += QStringLiteral("   <video format=\"%1\" aspect=\"%2\"%3/>\n")
                 .arg(format, flow.wideMenu ? QStringLiteral("16:9") : QStringLiteral("4:3"),
                      flow.wideMenu ? QStringLiteral(" widescreen=\"nopanscan\"") : QString());
        const int count = static_cast<int>(pages.size());
        const bool chained = playAll || flow.afterTitleNext;
        // A page entered through Previous or Next shows the same button highlighted, so that
        // pressing it again goes on; one entered from a title shows that title's button.
        // Players highlight the first button of a menu they enter, so the button to show is
        // passed in g1 and set by the menu's pre-commands.
        const auto pageButton = [&](int page, bool next) {
            const DvdMenuPageXml& p = pages[page];
            const int previous = p.previous ? p.titleCount + 1 : 0;
            const int following = p.next ? p.titleCount + (p.previous ? 2 : 1) : 0;
            return next ? (following ? following : previous) : (previous ? previous : following);
        };
        for (int p = 0; p < count; ++p) {
            const DvdMenuPageXml& page = pages[p];
            x += p == 0 ? QStringLiteral("   <pgc entry=\"title\">\n") : QStringLiteral("   <pgc>\n");
            QString pre;
            if (p == 0 && chained && titles.size() > 1) {
                // A title's end asks for the next one (its number in g0).
                pre += QStringLiteral("g4 = g0; g0 = 0; ");
                for (int t = 2; t <= int(titles.size()); ++t)
                    pre += QStringLiteral("if (g4 == %1) jump title %1; ").arg(t);
            }
            x += QStringLiteral("    <pre>%1if (g1 gt 0) { button = g1; g1 = 0; }</pre>\n").arg(pre);
            int b = 1;
            for (int t = page.firstTitle; t < page.firstTitle + page.titleCount; ++t, ++b) {
                x += QStringLiteral("    <button name=\"b%1\">%2%3jump title %4;</button>\n")
                         .arg(b)
                         .arg(playAll ? QStringLiteral("g3 = 0; ") : QString())
                         .arg(count > 1 ? QStringLiteral("g2 = %1; ").arg(p + 1) : QString())
                         .arg(t);
                if (t >= 1 && t <= int(pageOf.size())) {
                    pageOf[t - 1] = p + 1;
                    buttonOf[t - 1] = b;
                }
            }
            if (page.previous && p > 0)
                x += QStringLiteral("    <button name=\"b%1\">g1 = %2; jump vmgm menu %3;</button>\n")
                         .arg(b++)
                         .arg(pageButton(p - 1, false) * 1024)
                         .arg(p);
            if (page.next && p + 1 < count)
                x += QStringLiteral("    <button name=\"b%1\">g1 = %2; jump vmgm menu %3;</button>\n")
                         .arg(b++)
                         .arg(pageButton(p + 1, true) * 1024)
                         .arg(p + 2);
            if (page.playAll)
                x += QStringLiteral("    <button name=\"b%1\">g3 = 1; g2 = 1; jump title 1;</button>\n").arg(b++);
            if (flow.loop)
                x += QStringLiteral("    <vob file=\"%1\"/>\n    <post>jump cell 1;</post>\n").arg(XmlEscaped(page.vob));
            else
                x += QStringLiteral("    <vob file=\"%1\" pause=\"inf\"/>\n").arg(XmlEscaped(page.vob));
            x += QStringLiteral("   </pgc>\n");
        }
        x += QStringLiteral("  </menus>\n");
    } else {
        x += QStringLiteral("  <fpc>jump title 1;</fpc>\n");
        if (titles.size() > 1) {
            // No menu to show: a title's end comes here with the next title's number in g0.
            x += QStringLiteral("  <menus>\n   <pgc entry=\"title\">\n    <pre>");
            for (int i = 2; i <= int(titles.size()); ++i)
                x += QStringLiteral("if (g0 == %1) jump title %1; ").arg(i);
            x += QStringLiteral("exit;</pre>\n   </pgc>\n  </menus>\n");
        }
    }
    x += QStringLiteral(" </vmgm>\n");
    x += TitleSetsXml(titles, format, menu, pageOf, buttonOf, int(pages.size()), playAll, flow);
    x += QStringLiteral("</dvdauthor>\n");
    return x;
}
