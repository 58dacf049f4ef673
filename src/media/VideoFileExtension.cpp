/*
 * Classifies a path by the text from its last dot, compared against two fixed lists without regard
 * to ASCII letter case. CheckVideoFileExtension accepts either list; IsContainerExtension accepts
 * only the second.
 */
#include "media/VideoFileExtension.h"

#include "shell/Log.h"

namespace {

constexpr const char* kVideoExtensions[] = {".flv", ".swf", ".avi", ".mpeg", ".mpg", ".mp2",
                                            ".mvv", ".mpe", ".wmv", ".asf", ".mov", ".qt",
                                            ".dat", ".mp4", ".3gp", ".rm",  ".rmvb"};

constexpr const char* kContainerExtensions[] = {".mkv", ".webm", ".ts", ".m2ts", ".mts", ".m4v", ".ogv", ".dv"};

// Compares ignoring the case of the letters A to Z only.
bool EqualsIgnoringAsciiCase(QStringView text, const char* ascii) {
    qsizetype i = 0;
    // Walks the ASCII entry; a mismatch, a shorter view or leftover characters in the view fail,
    // so ".mp" and ".mp4x" do not match ".mp4". Only the view is lowered, so the lists must stay
    // lower-case.
    for (; ascii[i]; ++i) {
        if (i >= text.size())
            return false;
        char16_t c = text[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != static_cast<char16_t>(ascii[i]))
            return false;
    }
    return i == text.size();
}

QStringView ExtensionOf(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Without a dot the whole path is returned, which matches no entry because every entry starts
    // with ".".
    return dot < 0 ? QStringView(path) : QStringView(path).mid(dot);
}

template <std::size_t N>
bool IsOneOf(QStringView extension, const char* const (&list)[N]) {
    for (const char* accepted : list)
        if (EqualsIgnoringAsciiCase(extension, accepted))
            return true;
    return false;
}

} // namespace

bool CheckVideoFileExtension(const QString& path) {
    WriteLog(L"CTrovikVideoConverter1Dlg::CheckVideoFileExtension - %s", path);
    const QStringView extension = ExtensionOf(path);
    return IsOneOf(extension, kVideoExtensions) || IsOneOf(extension, kContainerExtensions);
}

bool IsContainerExtension(const QString& path) { return IsOneOf(ExtensionOf(path), kContainerExtensions); }

