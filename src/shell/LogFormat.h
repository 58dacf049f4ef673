#pragma once
// printf-style formatting for log lines, checked at run time instead of trusted.
// Any argument may meet any conversion: a number for %s prints as a number,
// a text for %d prints as the text. A missing argument prints as "(missing)".
#include <QString>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace logfmt {

struct Arg {
    enum class Kind { Signed, Unsigned, Real, Text, Pointer };
    Kind kind = Kind::Signed;
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
    QString s;
    const void* p = nullptr;
};

inline Arg MakeArg(const QString& v) { Arg a; a.kind = Arg::Kind::Text; a.s = v; return a; }
inline Arg MakeArg(const char* v) { return MakeArg(v ? QString::fromUtf8(v) : QStringLiteral("(null)")); }
inline Arg MakeArg(const wchar_t* v) { return MakeArg(v ? QString::fromWCharArray(v) : QStringLiteral("(null)")); }
inline Arg MakeArg(const char16_t* v) { return MakeArg(v ? QString::fromUtf16(v) : QStringLiteral("(null)")); }
inline Arg MakeArg(char* v) { return MakeArg(static_cast<const char*>(v)); }
inline Arg MakeArg(wchar_t* v) { return MakeArg(static_cast<const wchar_t*>(v)); }
inline Arg MakeArg(const std::string& v) { return MakeArg(QString::fromStdString(v)); }
inline Arg MakeArg(std::string_view v) { return MakeArg(QString::fromUtf8(v.data(), qsizetype(v.size()))); }
inline Arg MakeArg(const std::wstring& v) { return MakeArg(QString::fromStdWString(v)); }
inline Arg MakeArg(std::wstring_view v) { return MakeArg(QString::fromWCharArray(v.data(), qsizetype(v.size()))); }
inline Arg MakeArg(const std::u16string& v) { return MakeArg(QString::fromStdU16String(v)); }
inline Arg MakeArg(const std::filesystem::path& v) { return MakeArg(QString::fromStdU16String(v.u16string())); }
inline Arg MakeArg(QLatin1String v) { return MakeArg(QString(v)); }
inline Arg MakeArg(const void* v) { Arg a; a.kind = Arg::Kind::Pointer; a.p = v; return a; }

template <typename T>
    requires(std::is_arithmetic_v<T> || std::is_enum_v<T>)
Arg MakeArg(T v) {
    Arg a;
    if constexpr (std::is_enum_v<T>) {
        a.kind = Arg::Kind::Signed;
        a.i = static_cast<long long>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        a.kind = Arg::Kind::Real;
        a.d = static_cast<double>(v);
    } else if constexpr (std::is_signed_v<T>) {
        a.kind = Arg::Kind::Signed;
        a.i = static_cast<long long>(v);
    } else {
        a.kind = Arg::Kind::Unsigned;
        a.u = static_cast<unsigned long long>(v);
    }
    return a;
}

// Formats `format` with the arguments. Conversions: d i u x X o c s S f F e E g G p %,
// with flags, width, precision and the length prefixes h l ll L z j t I64 I32.
QString FormatArgs(const QString& format, std::span<const Arg> args);

inline QString ToFormatString(const QString& f) { return f; }
inline QString ToFormatString(const wchar_t* f) { return QString::fromWCharArray(f); }
inline QString ToFormatString(const char* f) { return QString::fromUtf8(f); }
inline QString ToFormatString(const std::wstring& f) { return QString::fromStdWString(f); }
inline QString ToFormatString(const std::string& f) { return QString::fromStdString(f); }

template <typename F, typename... A> QString Format(const F& format, const A&... args) {
    const Arg list[] = {MakeArg(args)..., Arg{}};
    return FormatArgs(ToFormatString(format), std::span<const Arg>(list, sizeof...(A)));
}

} // namespace logfmt
