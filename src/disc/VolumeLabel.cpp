/*
 * Reads a disc image's volume label and makes labels usable as names. ReadVolumeLabel opens the
 * file and hands both readers one sector-reading callback. It tries UDF first, then ISO 9660,
 * where a Joliet name is preferred over the primary descriptor's. DecodeDString decodes UDF
 * d-string fields, and CleanLabel strips and replaces characters and cuts the result to a UTF-8
 * byte budget.
 */
#include "disc/VolumeLabel.h"

#include <QFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace disc {
namespace {

constexpr int kSector = 2048;
// The UDF anchor volume descriptor pointer's fixed sector.
constexpr std::uint32_t kAnchorSector = 256;
constexpr std::uint32_t kIsoDescriptorsStart = 16;
// Caps the descriptors read by both readers, so a damaged image cannot make either read on for
// long.
constexpr int kMaxDescriptors = 64;

std::uint16_t Le16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// A UDF descriptor tag: its identifier when the tag's checksum holds, else 0.
int UdfTagId(const unsigned char* tag) {
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4)
            sum += tag[i];
    return (sum & 0xFF) == tag[4] ? Le16(tag) : 0;
}

QString Ucs2BigEndian(const unsigned char* p, int bytes) {
    QString text;
    for (int i = 0; i + 1 < bytes; i += 2)
        text.append(QChar(char16_t((p[i] << 8) | p[i + 1])));
    return text;
}

// Bytes that are valid UTF-8 as such, else as Latin-1 (ISO 9660 identifiers carry no charset).
QString Utf8OrLatin1(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QString WithoutPadding(QString text) {
    while (!text.isEmpty() && (text.back() == QChar(0) || text.back().isSpace()))
        text.chop(1);
    return text.trimmed();
}

bool ControlOrSeparator(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == U'/' ||
           c == U'\\';
}

int Utf8Bytes(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

} // namespace

QString DecodeDString(const QByteArray& field) {
    if (field.size() < 2)
        return {};
    const auto* p = reinterpret_cast<const unsigned char*>(field.constData());
    // The last byte counts the used bytes, including the compression id. A field ending in 6 with
    // id 8 gives 5 Latin-1 characters; ids other than 8 and 16 give empty text.
    const int used = std::min<int>(p[field.size() - 1], int(field.size()) - 1);
    if (used < 1)
        return {};
    QString text;
    if (p[0] == 8)
        text = QString::fromLatin1(field.constData() + 1, used - 1);
    else if (p[0] == 16)
        text = Ucs2BigEndian(p + 1, used - 1);
    return WithoutPadding(text);
}

QString ReadUdfVolumeLabel(const SectorReader& read) {
    unsigned char sector[kSector];
    if (!read(kAnchorSector, sector) || UdfTagId(sector) != 2)
        return {};
    // Extent length and start sector of the main volume descriptor sequence, as the anchor records
    // them.
    const std::uint32_t length = Le32(sector + 16);
    const std::uint32_t location = Le32(sector + 20);
    const std::uint32_t count = std::min<std::uint32_t>(length / kSector, kMaxDescriptors);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!read(location + i, sector))
            return {};
        const int id = UdfTagId(sector);
        if (id == 1) // primary volume descriptor: the volume identifier, a d-string of 32 bytes
            return DecodeDString(QByteArray(reinterpret_cast<const char*>(sector + 24), 32));
        if (id == 8 || id == 0) // terminating descriptor, or no descriptor at all
            break;
    }
    return {};
}

QString ReadIsoVolumeLabel(const SectorReader& read) {
    unsigned char sector[kSector];
    QString primary;
    // Descriptors follow each other from sector 16 until a sector lacks CD001 or is the
    // terminator, type 255.
    for (std::uint32_t lba = kIsoDescriptorsStart; lba < kIsoDescriptorsStart + kMaxDescriptors; ++lba) {
        if (!read(lba, sector) || std::memcmp(sector + 1, "CD001", 5) != 0)
            break;
        const int type = sector[0];
        if (type == 255)
            break;
        // A supplementary descriptor whose escape sequence marks Joliet; its name is UCS-2
        // big-endian.
        const bool joliet = type == 2 && sector[88] == '%' && sector[89] == '/' &&
                            (sector[90] == '@' || sector[90] == 'C' || sector[90] == 'E');
        if (joliet) {
            const QString label = WithoutPadding(Ucs2BigEndian(sector + 40, 32));
            if (!label.isEmpty())
                return label;
        }
        // The first non-empty primary label is kept as the answer when no Joliet label is found.
        if (type == 1 && primary.isEmpty())
            primary = WithoutPadding(Utf8OrLatin1(QByteArray(reinterpret_cast<const char*>(sector + 40), 32)));
    }
    return primary;
}

QString ReadVolumeLabel(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const SectorReader read = [fd](std::uint32_t lba, unsigned char* sector) {
        // A sector counts as read only when all 2048 bytes arrive.
        return ::pread(fd, sector, kSector, off_t(lba) * kSector) == kSector;
    };
    QString label = ReadUdfVolumeLabel(read);
    if (label.isEmpty())
        label = ReadIsoVolumeLabel(read);
    ::close(fd);
    return label;
}

QString CleanLabel(const QString& label, int maxBytes, const QString& fallback) {
    QString clean;
    int bytes = 0;
    bool leading = true;
    // Leading dots and whitespace are dropped, and controls, line separators, slashes and
    // backslashes become _. With maxBytes 4, "ab/é" gives a, b and _ (3 bytes), then é would make
    // 5, so the result is "ab_".
    for (char32_t c : label.trimmed().toUcs4()) {
        if (leading && (c == U'.' || QChar::isSpace(c)))
            continue; // a name made from the label never starts hidden
        leading = false;
        if (ControlOrSeparator(c))
            c = U'_';
        bytes += Utf8Bytes(c);
        // Stops before the character that would pass the budget, so no UTF-8 sequence is cut in
        // half.
        if (bytes > maxBytes)
            break;
        clean.append(QString::fromUcs4(&c, 1));
    }
    clean = clean.trimmed();
    // A label with nothing left after cleaning returns the fallback.
    return clean.isEmpty() ? fallback : clean;
}

} // namespace disc
