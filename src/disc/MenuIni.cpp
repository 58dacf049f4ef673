#include "disc/MenuIni.h"

#include <QMap>

namespace {

void Line(QByteArray& out, const QString& text) {
    out += text.toUtf8();
    out += "\r\n";
}

QString Quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

QString Unquoted(QString v) {
    v = v.trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        return v.mid(1, v.size() - 2);
    return v;
}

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

bool MenuIniPathIsSafe(const QString& path) {
    return !path.isEmpty() && !path.contains(QLatin1Char('\r')) && !path.contains(QLatin1Char('\n')) &&
           !path.contains(QLatin1Char('"'));
}

QByteArray MenuIniText(const MenuLayout& layout, const QString& menuVideo, const QStringList& files) {
    QByteArray out;
    const int n = static_cast<int>(layout.buttons.size());
    Line(out, QStringLiteral("[Infos]"));
    Line(out, QStringLiteral("Selections=%1").arg(n));
    Line(out, QStringLiteral("menu=") + Quoted(menuVideo));
    Line(out, QString());
    for (int i = 0; i < n; ++i) {
        const MenuButtonPlace& b = layout.buttons[i];
        const int x = b.text.left();
        const int cw = layout.columnWidth;
        Line(out, QStringLiteral("[%1]").arg(i));
        Line(out, QStringLiteral("TopLeft=%1,%2").arg(x).arg(b.top));
        Line(out, QStringLiteral("RightBottom=%1,%2").arg(x + cw).arg(b.bottom - 1));
        Line(out, QStringLiteral("Width=%1").arg(cw));
        Line(out, QStringLiteral("Height=%1").arg(b.bottom - 1 - b.top));
        Line(out, QStringLiteral("file=") + Quoted(i < files.size() ? files[i] : QString()));
        Line(out, QStringLiteral("LineWidth=1"));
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
    for (QByteArray raw : text.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            sections[section];
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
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
        b.lineWidth = ok && lw > 0 ? lw : 1;
        content.buttons.push_back(b);
    }
    return content;
}
