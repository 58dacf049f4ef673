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

std::vector<DvdButtonLinks> LinkMenuButtons(const std::vector<DvdMenuButtonArea>& buttons) {
    const int n = static_cast<int>(buttons.size());
    std::vector<DvdButtonLinks> links(n);
    for (int i = 0; i < n; ++i) {
        const QRect& me = buttons[i].area;
        // Up and down move within the column and wrap around at its ends; left and right
        // go to the nearest row of the neighbouring column, or stay.
        std::vector<int> column;
        for (int j = 0; j < n; ++j)
            if (buttons[j].area.left() == me.left())
                column.push_back(j);
        std::sort(column.begin(), column.end(),
                  [&](int a, int b) { return buttons[a].area.top() < buttons[b].area.top(); });
        const int at = static_cast<int>(std::find(column.begin(), column.end(), i) - column.begin());
        const int size = static_cast<int>(column.size());
        DvdButtonLinks l{column[(at + size - 1) % size], column[(at + 1) % size], i, i};
        int bestLeft = INT_MAX, bestRight = INT_MAX;
        for (int j = 0; j < n; ++j) {
            const QRect& o = buttons[j].area;
            const int d = std::abs(o.top() - me.top());
            if (o.left() < me.left() && (d < bestLeft || (d == bestLeft && o.left() > buttons[l.left].area.left()))) {
                bestLeft = d;
                l.left = j;
            }
            if (o.left() > me.left() && (d < bestRight || (d == bestRight && o.left() < buttons[l.right].area.left()))) {
                bestRight = d;
                l.right = j;
            }
        }
        links[i] = l;
    }
    return links;
}

QString SpumuxXml(const std::vector<DvdMenuButtonArea>& buttons, bool pal, const QString& highlightPng,
                  const QString& selectPng, QPoint offset) {
    const std::vector<DvdButtonLinks> links = LinkMenuButtons(buttons);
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

// The title sets: one per run of titles with the same picture shape.
QString TitleSetsXml(const std::vector<DvdTitle>& titles, const QString& format, bool menu) {
    QString x;
    const int n = static_cast<int>(titles.size());
    for (int i = 0; i < n;) {
        const bool wide = titles[i].wide;
        x += QStringLiteral(" <titleset>\n");
        if (menu)
            x += QStringLiteral("  <menus>\n   <video format=\"%1\" aspect=\"4:3\"/>\n"
                                "   <pgc entry=\"root\">\n    <pre>jump vmgm menu 1;</pre>\n   </pgc>\n  </menus>\n")
                     .arg(format);
        x += QStringLiteral("  <titles>\n   <video format=\"%1\" aspect=\"%2\"%3/>\n")
                 .arg(format, wide ? QStringLiteral("16:9") : QStringLiteral("4:3"),
                      wide ? QStringLiteral(" widescreen=\"nopanscan\"") : QString());
        for (; i < n && titles[i].wide == wide; ++i) {
            x += QStringLiteral("   <pgc>\n    <vob file=\"%1\"").arg(XmlEscaped(titles[i].file));
            if (titles[i].chapters.size() > 1)
                x += QStringLiteral(" chapters=\"%1\"").arg(DvdChapterList(titles[i].chapters));
            x += QStringLiteral("/>\n");
            if (menu)
                x += QStringLiteral("    <post>call vmgm menu 1;</post>\n");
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
    const QString format = pal ? QStringLiteral("pal") : QStringLiteral("ntsc");
    QString x = QStringLiteral("<dvdauthor>\n <vmgm>\n");
    const bool menu = !menuVob.isEmpty();
    if (menu) {
        x += QStringLiteral("  <fpc>jump vmgm menu 1;</fpc>\n  <menus>\n");
        x += QStringLiteral("   <video format=\"%1\" aspect=\"4:3\"/>\n").arg(format);
        x += QStringLiteral("   <pgc entry=\"title\">\n");
        for (int i = 1; i <= buttonCount; ++i)
            x += QStringLiteral("    <button name=\"b%1\">jump title %1;</button>\n").arg(i);
        x += QStringLiteral("    <vob file=\"%1\" pause=\"inf\"/>\n").arg(XmlEscaped(menuVob));
        x += QStringLiteral("   </pgc>\n  </menus>\n");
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
    x += TitleSetsXml(titles, format, menu);
    x += QStringLiteral("</dvdauthor>\n");
    return x;
}
