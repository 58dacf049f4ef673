// Volume labels: the UDF and ISO 9660 identifiers as a disc stores them, and names made of them.
#include "disc/VolumeLabel.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace disc;

namespace {

using Sector = std::vector<unsigned char>;

// Builds a raw field from integer byte values, so a case can hold bytes DString never writes, such
// as a recorded length of 200 in an 8-byte field or a compression id of 99.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// An OSTA d-string of `size` bytes: 8-bit when every character fits, else 16-bit.
QByteArray DString(const QString& text, int size) {
    // The field starts as zeros, so bytes past the text stay 0. The last byte is then set to the
    // number of bytes used, counting the compression byte.
    QByteArray field(size, '\0');
    bool wide = false;
    for (QChar c : text)
        wide = wide || c.unicode() > 0xFF;
    // The first byte is the compression id, 8 or 16, and `at` counts it. So "MY_MOVIE" stores 1 +
    // 8 = 9 in byte 31, and kCjk (4 characters of 2 bytes) also stores 1 + 8 = 9.
    int at = 0;
    field[at++] = char(wide ? 16 : 8);
    for (QChar c : text) {
        // In 16-bit mode the high byte goes first, which makes the field big-endian.
        if (wide)
            field[at++] = char(c.unicode() >> 8);
        field[at++] = char(c.unicode() & 0xFF);
    }
    field[size - 1] = char(at);
    return field;
}

// An in-memory disc: a map from sector number to 2048-byte sectors. Only sectors that were touched
// through At exist, and Reader reports every other sector as unreadable.
class Disc {
public:
    Sector& At(std::uint32_t lba) {
        Sector& s = m_sectors[lba];
        // resize keeps any existing contents, so repeated At calls on one sector add to it, while
        // a new sector starts as 2048 zeros.
        s.resize(2048);
        return s;
    }
    // Writes the tag id and the checksum in byte 4, which is the low 8 bits of the sum of bytes
    // 0–15 without byte 4. Any later change to those bytes, as the damaged-anchor case does, makes
    // the tag fail.
    void UdfTag(std::uint32_t lba, int id) {
        Sector& s = At(lba);
        s[0] = std::uint8_t(id);
        s[1] = 0;
        unsigned sum = 0;
        for (int i = 0; i < 16; ++i)
            if (i != 4)
                sum += s[i];
        s[4] = std::uint8_t(sum);
    }
    // Anchor at 256 pointing at a main sequence at 32: primary descriptor, then terminator.
    void Udf(const QByteArray& volumeIdentifier) {
        // Bytes 16–19 hold the sequence length, little-endian: 0x8000 = 32768 bytes = 16 sectors
        // of 2048. Bytes 20–23 hold its first sector, 32. Both sit outside the 16 bytes the
        // checksum covers.
        Sector& anchor = At(256);
        anchor[16] = 0x00; anchor[17] = 0x80; // 16 sectors
        anchor[20] = 32;
        UdfTag(256, 2);
        Sector& primary = At(32);
        std::copy(volumeIdentifier.begin(), volumeIdentifier.end(), primary.begin() + 24);
        UdfTag(32, 1);
        UdfTag(33, 8);
    }
    // Each call takes the next sector from 16 onward, so the call order is the descriptor order
    // (16, 17, 18…). Types 1, 2 and 255 are the ISO 9660 primary, supplementary and terminator
    // descriptors.
    void Iso(int type, const QByteArray& identifier, const char* escape = nullptr) {
        const std::uint32_t lba = 16 + std::uint32_t(m_isoCount++);
        Sector& s = At(lba);
        s[0] = std::uint8_t(type);
        std::copy_n("CD001", 5, s.begin() + 1);
        for (int i = 0; i < 32; ++i) // blanks: in UCS-2 for Joliet
            s[size_t(40 + i)] = escape && i % 2 == 0 ? 0 : ' ';
        std::copy(identifier.begin(), identifier.end(), s.begin() + 40);
        if (escape)
            std::copy_n(escape, 3, s.begin() + 88);
    }
    // The returned function captures `this`, so it must not outlive the Disc. It returns false for
    // any sector never written, such as sector 256 on a disc without UDF.
    SectorReader Reader() const {
        return [this](std::uint32_t lba, unsigned char* out) {
            const auto it = m_sectors.find(lba);
            if (it == m_sectors.end())
                return false;
            std::copy(it->second.begin(), it->second.end(), out);
            return true;
        };
    }

private:
    std::map<std::uint32_t, Sector> m_sectors;
    int m_isoCount = 0;
};

// Big-endian UCS-2 with no length or padding. This matches the byte order the Joliet identifier
// field is read in.
QByteArray Ucs2(const QString& text) {
    QByteArray b;
    for (QChar c : text) {
        b.append(char(c.unicode() >> 8));
        b.append(char(c.unicode() & 0xFF));
    }
    return b;
}

// All four characters are above 0xFF, so DString picks 16-bit mode and Latin-1 cannot hold the
// label.
const QString kCjk = QStringLiteral("映画の夜");

} // namespace

// In the raw cases, a length of 200 in an 8-byte field still yields the "AB" inside the field. The
// unknown compression id 99 gives an empty string.
TEST(VolumeLabel, DecodesOstaDStrings) {
    const struct {
        QByteArray field;
        QString text;
    } cases[] = {
        {DString(QStringLiteral("MY_MOVIE"), 32), QStringLiteral("MY_MOVIE")},
        {DString(QStringLiteral("Café"), 32), QStringLiteral("Café")}, // 8-bit: Latin-1
        {DString(kCjk, 32), kCjk},                                     // 16-bit: UCS-2 big-endian
        {DString(QString(), 32), QString()},
        {Bytes({8, 'A', 'B', 0, 0, 0, 0, 200}), QStringLiteral("AB")}, // length past the field: cut
        {Bytes({99, 'A', 'B', 0, 0, 0, 0, 3}), QString()},              // unknown compression
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeDString(c.field), c.text) << c.text.toStdString();
}

TEST(VolumeLabel, UdfFirstThenJolietThenPrimaryIso) {
    {
        Disc d;
        d.Udf(DString(kCjk, 32));
        d.Iso(1, "PRIMARY");
        EXPECT_EQ(ReadUdfVolumeLabel(d.Reader()), kCjk);
    }
    {
        Disc d; // no UDF: the Joliet descriptor's UCS-2 name beats the primary one
        d.Iso(1, "PRIMARY");
        d.Iso(2, Ucs2(kCjk), "%/E");
        // The terminator lands at sector 18 and ends the descriptor set after the primary and
        // Joliet descriptors.
        d.Iso(255, {});
        EXPECT_EQ(ReadUdfVolumeLabel(d.Reader()), QString());
        EXPECT_EQ(ReadIsoVolumeLabel(d.Reader()), kCjk);
    }
    {
        Disc d;
        d.Iso(1, "PRIMARY");
        d.Iso(255, {});
        EXPECT_EQ(ReadIsoVolumeLabel(d.Reader()), QStringLiteral("PRIMARY"));
    }
    {
        Disc d; // a damaged anchor (checksum) is no UDF volume
        d.Udf(DString(QStringLiteral("X"), 32));
        // Flipping the checksum byte alone is enough for the anchor to be refused, even though the
        // sequence it points at is intact.
        d.At(256)[4] ^= 0xFF;
        EXPECT_EQ(ReadUdfVolumeLabel(d.Reader()), QString());
    }
}

TEST(VolumeLabel, CleanLabelMakesOneSafeNameForEveryUse) {
    // U+6F22 takes 3 bytes in UTF-8, so with 32 bytes allowed only 10 fit (30 bytes), since an
    // 11th would need 33.
    const QString cjk32 = QString(32, QChar(0x6F22)); // 32 characters, 96 bytes of UTF-8
    const struct {
        QString label;
        int maxBytes;
        QString name;
    } cases[] = {
        {QStringLiteral("MY_MOVIE"), 32, QStringLiteral("MY_MOVIE")},
        {QStringLiteral(".hidden"), 200, QStringLiteral("hidden")},
        {QStringLiteral(" ..x"), 200, QStringLiteral("x")},
        {QStringLiteral("A\nB\tC"), 32, QStringLiteral("A_B_C")},
        {QStringLiteral("a/b\\c"), 200, QStringLiteral("a_b_c")},
        {QStringLiteral("x") + QChar(0x9E) + QChar(0x7F) + QChar(0x2028) + QStringLiteral("y"), 200, QStringLiteral("x___y")},
        {cjk32, 32, QString(10, QChar(0x6F22))}, // cut to 30 bytes, never inside a character
        {cjk32, 200, cjk32},
        {QString(31, QLatin1Char('a')) + QStringLiteral("é"), 32, QString(31, QLatin1Char('a'))},
        {QStringLiteral("ab") + QString::fromUcs4(U"\U0001F3AC"), 5, QStringLiteral("ab")}, // a 4-byte character
        {QStringLiteral(".."), 200, QStringLiteral("DVD")},
        {QStringLiteral("   "), 32, QStringLiteral("DVD")},
    };
    // Cutting counts whole UTF-8 characters. 31 'a' plus 'é' (2 bytes) is 33 bytes, so 'é' goes.
    // "ab" plus a 4-byte character is 6 bytes, over the limit of 5, so only "ab" is left. A label
    // with nothing left falls back to "DVD".
    for (const auto& c : cases) {
        const QString name = CleanLabel(c.label, c.maxBytes);
        EXPECT_EQ(name, c.name) << c.label.toStdString();
        // Each result is also checked against its byte budget on its own, apart from the expected
        // name.
        EXPECT_LE(name.toUtf8().size(), c.maxBytes);
    }
    // The third argument replaces the fallback name used when nothing of the label is left.
    EXPECT_EQ(CleanLabel(QString(), 32, QStringLiteral("DVD_VIDEO")), QStringLiteral("DVD_VIDEO"));
}
