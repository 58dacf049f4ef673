#pragma once
// A disc's volume label: read from the UDF volume descriptors (OSTA compressed Unicode,
// 8-bit or 16-bit characters), else from the ISO 9660 ones (Joliet before the primary
// descriptor); and made fit for a name derived from it (a file name, genisoimage's -V).
//
// Thread contract: free functions without shared state.
#include <QByteArray>
#include <QString>

#include <functional>

namespace disc {

// The byte limit of an ISO 9660/UDF volume identifier as genisoimage's -V takes it.
constexpr int kVolumeIdBytes = 32;
// The byte limit of a name made from a label, before its "(N)" and extension.
constexpr int kLabelFileNameBytes = 200;

// An OSTA CS0 d-string of `field.size()` bytes: compression id 8 (one byte a character,
// U+0000-U+00FF) or 16 (UCS-2 big-endian), its used length in the last byte. Empty for an
// unknown compression id or an empty string.
QString DecodeDString(const QByteArray& field);

// Reads 2,048-byte sector `lba` of a disc or image into `sector`; false when it cannot.
using SectorReader = std::function<bool(std::uint32_t lba, unsigned char* sector)>;

// The UDF volume identifier (primary volume descriptor of the main descriptor sequence
// found through the anchor at sector 256), trimmed; empty when there is none.
QString ReadUdfVolumeLabel(const SectorReader& read);
// The ISO 9660 volume identifier: the Joliet one (UCS-2) when present, else the primary
// descriptor's, trimmed; empty when there is none.
QString ReadIsoVolumeLabel(const SectorReader& read);
// The UDF label, else the ISO 9660 one, of the image or device at `path`.
QString ReadVolumeLabel(const QString& path);

// A label made fit for a name: surrounding blanks removed; separators ('/', '\') and control
// characters (C0, DEL, C1, line and paragraph separators) turned into '_'; no leading dot;
// cut to at most `maxBytes` bytes of UTF-8 on a character boundary. `fallback` when nothing
// is left.
QString CleanLabel(const QString& label, int maxBytes, const QString& fallback = QStringLiteral("DVD"));

} // namespace disc
