/*
 * Rewrites a genisoimage image in place as it streams past, so that equal folders give equal
 * bytes. Each sector is sorted by what earlier sectors taught: ISO 9660 volume descriptors from
 * sector 16 to the terminator, directory extents from the root records and earlier directory
 * sectors, UDF descriptors outside the files, and unclaimed gaps among files. Directory records
 * fill the file map that InFile, PassThrough and SectorsToPassThrough consult.
 */
#include "disc/StableImage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

namespace disc {
namespace {

// Volume descriptors start after the 16-sector system area.
constexpr qint64 kFirstDescriptor = 16;

quint32 Le32(const unsigned char* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }
quint16 Le16(const unsigned char* p) { return quint16(p[0] | p[1] << 8); }

// Every date written comes from this one UTC breakdown of the epoch.
std::tm StableTime() {
    const std::time_t t = std::time_t(kStableImageEpoch);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

// "YYYYMMDDHHMMSScc" and a zone byte (ISO 9660 volume dates).
void PutVolumeDate(unsigned char* p) {
    const std::tm tm = StableTime();
    char text[17];
    // Hundredths are always 00; the seventeenth byte of text only takes snprintf's terminating
    // null.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d00", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::memcpy(p, text, 16);
    p[16] = 0;
}

// Seven bytes: years since 1900, month, day, hour, minute, second, zone (directory records).
void PutRecordDate(unsigned char* p) {
    const std::tm tm = StableTime();
    const unsigned char date[7] = {static_cast<unsigned char>(tm.tm_year), static_cast<unsigned char>(tm.tm_mon + 1),
                                   static_cast<unsigned char>(tm.tm_mday), static_cast<unsigned char>(tm.tm_hour),
                                   static_cast<unsigned char>(tm.tm_min),  static_cast<unsigned char>(tm.tm_sec), 0};
    std::memcpy(p, date, 7);
}

// The twelve-byte UDF timestamp, as universal time.
void PutUdfTime(unsigned char* p) {
    const std::tm tm = StableTime();
    const int year = tm.tm_year + 1900;
    // Bytes 0 and 1 read little-endian as 0x1000, which is type 1 with a zone offset of zero; the
    // sub-second bytes stay zero.
    const unsigned char stamp[12] = {0x00, 0x10, static_cast<unsigned char>(year & 0xff),
                                     static_cast<unsigned char>(year >> 8), static_cast<unsigned char>(tm.tm_mon + 1),
                                     static_cast<unsigned char>(tm.tm_mday), static_cast<unsigned char>(tm.tm_hour),
                                     static_cast<unsigned char>(tm.tm_min), static_cast<unsigned char>(tm.tm_sec),
                                     0, 0, 0};
    std::memcpy(p, stamp, 12);
}

// UDF's tag CRC: polynomial 0x1021, starting at zero, most significant bit first.
quint16 Crc16(const unsigned char* p, int size) {
    quint16 crc = 0;
    for (int i = 0; i < size; ++i) {
        crc ^= quint16(p[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

// Byte 4 holds the checksum itself, so it is left out of the sum.
unsigned char TagChecksum(const unsigned char* p) {
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4)
            sum += p[i];
    return static_cast<unsigned char>(sum);
}

} // namespace

// m_next advances by count, so sectors must arrive in image order, with skipped ones reported
// through Skip.
void StableImageFilter::Filter(char* sectors, qint64 count) {
    for (qint64 i = 0; i < count; ++i)
        FilterSector(reinterpret_cast<unsigned char*>(sectors) + i * kSector, m_next + i);
    m_next += count;
}

bool StableImageFilter::InFile(qint64 sector) const {
    // Finds the file starting at or before sector, if any: with [10,15) and [20,30), sector 12
    // lies in the first and sector 17 in neither.
    auto it = m_files.upper_bound({sector, std::numeric_limits<qint64>::max()});
    if (it == m_files.begin())
        return false;
    --it;
    return sector >= it->first && sector < it->second;
}

bool StableImageFilter::DirectoriesBefore(qint64 sector) const {
    for (const auto& [first, end] : m_directories)
        if (end > sector)
            return false;
    return true;
}

qint64 StableImageFilter::PassThrough() const {
    const qint64 sector = m_next;
    // With next sector 25 in file [20,30) the answer is 5; in a gap it is 0, since gaps must be
    // zeroed by Filter.
    if (!m_descriptorsDone || m_files.empty() || sector >= m_filesEnd || !DirectoriesBefore(sector))
        return 0;
    auto it = m_files.upper_bound({sector, std::numeric_limits<qint64>::max()});
    if (it == m_files.begin())
        return 0;
    --it;
    return sector < it->second ? it->second - sector : 0;
}

qint64 StableImageFilter::SectorsToPassThrough() const {
    const qint64 sector = m_next;
    if (!m_descriptorsDone || m_files.empty() || sector >= m_filesEnd || !DirectoriesBefore(sector))
        return -1;
    // This is the first file starting at or after sector: from 17 with [20,30), the answer is 3.
    const auto it = m_files.lower_bound({sector, std::numeric_limits<qint64>::min()});
    return it == m_files.end() ? -1 : it->first - sector;
}

bool StableImageFilter::InDirectory(qint64 sector) const {
    for (const auto& [first, end] : m_directories)
        if (sector >= first && sector < end)
            return true;
    return false;
}

void StableImageFilter::FilterSector(unsigned char* p, qint64 sector) {
    // Once the terminator is seen, a later sector holding CD001 is no longer taken for a
    // descriptor.
    if (sector >= kFirstDescriptor && !m_descriptorsDone && std::memcmp(p + 1, "CD001", 5) == 0) {
        VolumeDescriptor(p);
        return;
    }
    if (InDirectory(sector)) {
        DirectorySector(p);
        return;
    }
    // UdfDescriptor leaves any sector whose tag fails its checks, so these sectors are only tried.
    const qint64 firstFile = m_files.empty() ? -1 : m_files.begin()->first;
    if (firstFile < 0 || sector < firstFile) {
        UdfDescriptor(p);
        return;
    }
    // Among the files: a sector of none of them is padding. Only once every directory known
    // has gone past is the map of files complete.
    const bool directoriesDone = DirectoriesBefore(sector);
    if (directoriesDone && sector >= m_filesEnd)
        UdfDescriptor(p); // the descriptors' copies after the files
    else if (directoriesDone && !InFile(sector))
        std::memset(p, 0, kSector);
}

void StableImageFilter::VolumeDescriptor(unsigned char* p) {
    const int type = p[0];
    if (type == 255) {
        m_descriptorsDone = true;
        return;
    }
    if (type != 1 && type != 2)
        return;
    PutVolumeDate(p + 813); // creation
    PutVolumeDate(p + 830); // modification
    PutVolumeDate(p + 864); // effective
    unsigned char* root = p + 156;
    PutRecordDate(root + 18);
    // Rounding up, 4097 bytes make 3 sectors; the seen set keeps a root shared by both descriptors
    // from being listed twice.
    const qint64 first = Le32(root + 2);
    const qint64 bytes = Le32(root + 10);
    if (m_directoriesSeen.insert(first).second)
        m_directories.push_back({first, first + (bytes + kSector - 1) / kSector});
}

void StableImageFilter::DirectorySector(unsigned char* p) {
    // 34 bytes is the fixed record part plus one name byte; anything shorter cannot be a record.
    for (int at = 0; at < kSector;) {
        const int length = p[at];
        if (length == 0 || at + length > kSector || length < 34)
            break; // the rest of the sector is unused: records never cross a sector
        unsigned char* record = p + at;
        PutRecordDate(record + 18);
        const qint64 first = Le32(record + 2);
        const qint64 bytes = Le32(record + 10);
        const bool directory = record[25] & 0x02;
        const int nameLength = record[32];
        // A one-byte name 0 or 1 is the directory's own entry or its parent's, pointing back at
        // directories already reached.
        const bool selfOrParent = nameLength == 1 && (record[33] == 0 || record[33] == 1);
        const qint64 end = first + (bytes + kSector - 1) / kSector;
        if (directory && !selfOrParent && m_directoriesSeen.insert(first).second)
            m_directories.push_back({first, end});
        else if (!directory && bytes > 0) {
            // Empty files claim no sectors.
            m_files.insert({first, end});
            m_filesEnd = std::max(m_filesEnd, end);
        }
        at += length;
    }
}

void StableImageFilter::UdfDescriptor(unsigned char* p) {
    const quint16 tag = Le16(p);
    int times[3] = {-1, -1, -1};
    switch (tag) {
    case 1: times[0] = 376; break;              // primary volume descriptor: recording time
    case 9: times[0] = 16; break;               // logical volume integrity: recording time
    case 256: times[0] = 16; break;             // file set descriptor: recording time
    case 261: times[0] = 72, times[1] = 84, times[2] = 96; break; // file entry: its three times
    default: return;
    }
    const int crcLength = Le16(p + 10);
    // A sector that merely starts with one of these numbers fails the checksum or CRC and is left
    // alone.
    if (TagChecksum(p) != p[4] || crcLength > kSector - 16 || Crc16(p + 16, crcLength) != Le16(p + 8))
        return; // not a descriptor
    // Only times wholly inside the CRC-covered bytes are written.
    for (int at : times)
        if (at >= 0 && at + 12 <= 16 + crcLength)
            PutUdfTime(p + at);
    if (tag == 1) {
        // The volume set identifier starts with a hexadecimal time and process stamp.
        char stamp[17];
        std::snprintf(stamp, sizeof stamp, "%08llX%08X", static_cast<unsigned long long>(kStableImageEpoch), 0u);
        // The stamp is replaced only if a compression byte of 8 and sixteen hex digits are there:
        // it becomes the epoch in eight digits, then eight zeros.
        bool stamped = p[72] == 8;
        for (int i = 73; i < 89; ++i)
            stamped = stamped && std::isxdigit(p[i]);
        if (stamped)
            std::memcpy(p + 73, stamp, 16);
    }
    // The checksum comes last because it covers the CRC in bytes 8 and 9.
    const quint16 crc = Crc16(p + 16, crcLength);
    p[8] = static_cast<unsigned char>(crc & 0xff);
    p[9] = static_cast<unsigned char>(crc >> 8);
    p[4] = TagChecksum(p);
}

} // namespace disc
