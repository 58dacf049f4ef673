#include "shell/LogFormat.h"

#include <cstdio>

namespace logfmt {
namespace {

// Pads only when shorter than `width`; `left` puts the fill after the text, as the '-' flag does.
// Longer text is never cut.
QString Pad(QString text, int width, bool left, QChar fill = QLatin1Char(' ')) {
    if (width > 0 && text.size() < width) {
        const QString padding(width - text.size(), fill);
        text = left ? text + padding : padding + text;
    }
    return text;
}

QString AsText(const Arg& a) {
    switch (a.kind) {
    case Arg::Kind::Text: return a.s;
    case Arg::Kind::Signed: return QString::number(a.i);
    case Arg::Kind::Unsigned: return QString::number(a.u);
    case Arg::Kind::Real: return QString::number(a.d);
    case Arg::Kind::Pointer: return QStringLiteral("0x%1").arg(quintptr(a.p), 0, 16);
    }
    return {};
}

// The value is converted to the type the rebuilt directive expects (long long, unsigned long long
// or double), so snprintf never reads a mismatched argument; for example "%5" with 'x' becomes
// "%5llx".
QString Numeric(const QByteArray& directive, char conv, const Arg& a) {
    // directive holds '%', flags, width and precision; the length is rebuilt here.
    char buf[512];
    QByteArray f = directive;
    switch (conv) {
    case 'd': case 'i': {
        long long v = a.kind == Arg::Kind::Real ? static_cast<long long>(a.d)
                      : a.kind == Arg::Kind::Unsigned ? static_cast<long long>(a.u) : a.i;
        f += "lld";
        std::snprintf(buf, sizeof buf, f.constData(), v);
        break;
    }
    case 'u': case 'x': case 'X': case 'o': {
        unsigned long long v = a.kind == Arg::Kind::Real ? static_cast<unsigned long long>(a.d)
                               : a.kind == Arg::Kind::Signed ? static_cast<unsigned long long>(a.i) : a.u;
        // A negative value of int range prints as its 32-bit pattern: -1 with %x gives ffffffff,
        // not sixteen f's.
        if (a.kind == Arg::Kind::Signed && a.i < 0 && a.i >= INT32_MIN)
            v = static_cast<unsigned int>(a.i); // 32-bit view, as a plain int argument would print
        f += "ll";
        f += conv;
        std::snprintf(buf, sizeof buf, f.constData(), v);
        break;
    }
    default: { // f F e E g G
        double v = a.kind == Arg::Kind::Real ? a.d
                   : a.kind == Arg::Kind::Unsigned ? static_cast<double>(a.u) : static_cast<double>(a.i);
        f += conv;
        std::snprintf(buf, sizeof buf, f.constData(), v);
        break;
    }
    }
    return QString::fromLatin1(buf);
}

} // namespace

QString FormatArgs(const QString& format, std::span<const Arg> args) {
    QString out;
    out.reserve(format.size() + 32);
    size_t next = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i + 1 < n && format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        const qsizetype start = i;
        qsizetype j = i + 1;
        QByteArray directive("%");
        bool left = false;
        bool zero = false;
        // Flags are copied into the directive; '-' and '0' are also remembered for the hand
        // padding of text met by a numeric conversion.
        while (j < n && QStringLiteral("-+ #0").contains(format[j])) {
            if (format[j] == QLatin1Char('-'))
                left = true;
            if (format[j] == QLatin1Char('0'))
                zero = true;
            directive += char(format[j].unicode());
            ++j;
        }
        int width = 0;
        while (j < n && format[j].isDigit()) {
            width = width * 10 + format[j].digitValue();
            directive += char(format[j].unicode());
            ++j;
        }
        int precision = -1;
        if (j < n && format[j] == QLatin1Char('.')) {
            directive += '.';
            ++j;
            precision = 0;
            while (j < n && format[j].isDigit()) {
                precision = precision * 10 + format[j].digitValue();
                directive += char(format[j].unicode());
                ++j;
            }
        }
        // Length prefixes carry no meaning here: every argument knows its own type.
        while (j < n) {
            if (format.mid(j, 3) == QLatin1String("I64") || format.mid(j, 3) == QLatin1String("I32")) {
                j += 3;
            } else if (QStringLiteral("hlLzjtqw").contains(format[j])) {
                ++j;
            } else {
                break;
            }
        }
        // Example: "50%" or a trailing "%5" copies the rest from the '%' on and stops, consuming
        // no argument.
        if (j >= n) { // dangling '%': print it as it stands
            out += format.mid(i);
            break;
        }
        const char conv = char(format[j].unicode());
        i = j;
        // The directive is still consumed when the arguments have run out, so every later
        // directive also prints "(missing)".
        if (next >= args.size()) {
            out += QStringLiteral("(missing)");
            continue;
        }
        const Arg& a = args[next++];
        switch (conv) {
        case 's': case 'S': {
            QString text = AsText(a);
            if (precision >= 0)
                text.truncate(precision);
            out += Pad(text, width, left);
            break;
        }
        case 'c': case 'C': {
            QString text;
            // A text argument gives its first character; a number is taken as one UTF-16 code
            // unit, its upper bits cut off.
            if (a.kind == Arg::Kind::Text)
                text = a.s.left(1);
            else
                text = QString(QChar(char16_t(a.kind == Arg::Kind::Unsigned ? a.u : a.i)));
            out += Pad(text, width, left);
            break;
        }
        case 'p':
            out += Pad(AsText(a), width, left);
            break;
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o':
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
            // A text or pointer under a numeric conversion prints as text, zero-padded only with
            // '0' and no '-': "%05d" with "ab" gives "000ab".
            if (a.kind == Arg::Kind::Text || a.kind == Arg::Kind::Pointer)
                out += Pad(AsText(a), width, left, zero && !left ? QLatin1Char('0') : QLatin1Char(' '));
            else
                out += Numeric(directive, conv, a);
            break;
        default: // unknown conversion: keep the text as written, do not consume
            // Undoing the increment leaves the argument for the next directive: "%y %d" with 7
            // prints "%y 7".
            --next;
            out += format.mid(start, j - start + 1);
            break;
        }
    }
    return out;
}

} // namespace logfmt
