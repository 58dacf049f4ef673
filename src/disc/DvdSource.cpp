/*
 * Opens a DVD-Video source through libdvdread, lists its VIDEO_TS files once, and hands out
 * readers over VOB blocks that refuse scrambled data. Open resolves the given path (a VIDEO_TS
 * file stands for its folder, and a VIDEO_TS folder for its parent), opens the library's reader,
 * checks that a drive or image yields files, and asks a block device whether the disc is CSS.
 * Files() stats title sets upward from 0 and caches the list in m_files; TitleSets, TitleVobs,
 * HasVideoManager and both reader openers work from that cache. Readers carry the drive's CSS
 * flag, and every block they read is checked with IsScrambledSector before it is passed on.
 */
#include "disc/DvdSource.h"

#include "disc/VolumeLabel.h"
#include "shell/Log.h"

#include <QDir>
#include <QFileInfo>

#include <dvdread/dvd_reader.h>
#include <dvdread/dvd_udf.h>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace disc {
namespace {

// libdvdread's own messages (its banner about encrypted discs among them) go to the
// diagnostic log, never to the terminal; its debug chatter goes nowhere.
void LogReaderMessage(void*, dvd_logger_level_t level, const char* format, va_list args) {
    // Any level ranked at or past DVD_LOGGER_LEVEL_DEBUG is dropped; everything else is formatted
    // and logged.
    if (level >= DVD_LOGGER_LEVEL_DEBUG)
        return;
    // vsnprintf cuts a longer message to 511 characters and always ends it with a NUL.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    WriteLog(L"libdvdread: %s", QString::fromUtf8(text).trimmed());
}

// Handed to DVDOpen2 in Open, so every reader this file opens logs through LogReaderMessage.
const dvd_logger_cb kLogger = {LogReaderMessage};

// A nonzero return from DVDFileStat, such as for a file that is not there, becomes nullopt; Files
// relies on this to tell present files from absent ones.
std::optional<dvd_stat_t> Stat(dvd_reader_t* dvd, int titleSet, dvd_read_domain_t domain) {
    dvd_stat_t st;
    std::memset(&st, 0, sizeof st);
    if (DVDFileStat(dvd, titleSet, domain, &st) != 0)
        return std::nullopt;
    return st;
}

// The folder under `dir` named VIDEO_TS in any case, or empty.
QString VideoTsChild(const QDir& dir) {
    // Only subfolders are listed; the first case-insensitive match is returned.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return {};
}

bool HasIfoFile(const QString& videoTs) {
    return !QDir(videoTs).entryList({QStringLiteral("*.IFO")}, QDir::Files).isEmpty(); // any case
}

// The drive's copyright record of the disc: true when it says the disc uses CSS.
bool CopyrightRecordSaysCss(const QString& device) {
    struct stat st;
    const QByteArray path = QFile::encodeName(device);
    // Only a block device is asked. Images and folders fall through here and count as not CSS.
    if (::stat(path.constData(), &st) != 0 || !S_ISBLK(st.st_mode))
        return false;
    // O_NONBLOCK lets a CD-ROM device open even when no medium is ready.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    dvd_struct request;
    std::memset(&request, 0, sizeof request);
    request.type = DVD_STRUCT_COPYRIGHT;
    request.copyright.layer_num = 0;
    // A failed ioctl (no disc, or not a DVD) counts as not CSS; any nonzero protection type counts
    // as CSS.
    const bool css = ::ioctl(fd, DVD_READ_STRUCT, &request) == 0 && request.copyright.cpst != 0;
    ::close(fd);
    return css;
}

} // namespace

QString VideoTsFileName(VideoTsKind kind, int titleSet, int part) {
    const char* ext = kind == VideoTsKind::Ifo ? "IFO" : kind == VideoTsKind::Bup ? "BUP" : "VOB";
    // The video manager ignores `part`. For other sets, IFO and BUP always get part 0, so (Bup, 2,
    // 5) gives "VTS_02_0.BUP".
    if (titleSet == 0)
        return QStringLiteral("VIDEO_TS.%1").arg(QLatin1String(ext));
    return QStringLiteral("VTS_%1_%2.%3")
        .arg(titleSet, 2, 10, QLatin1Char('0'))
        .arg(kind == VideoTsKind::Vob ? part : 0)
        .arg(QLatin1String(ext));
}

bool IsScrambledSector(const unsigned char* s) {
    // Pack header 00 00 01 BA (MPEG-2), no stuffing, then a PES packet of a stream that can be
    // scrambled: video (E0-EF), MPEG audio (C0-DF) or private stream 1 (BD). Its flags byte
    // carries the two scrambling-control bits.
    if (s[0] != 0 || s[1] != 0 || s[2] != 1 || s[3] != 0xBA || (s[4] & 0xC0) != 0x40)
        return false;
    // The low three bits of byte 13 are the pack's stuffing length. Only zero puts the PES start
    // code at bytes 14 to 16, so packs with stuffing are never reported as scrambled.
    if ((s[13] & 0x07) != 0 || s[14] != 0 || s[15] != 0 || s[16] != 1)
        return false;
    const unsigned char id = s[17];
    const bool payload = (id >= 0xC0 && id <= 0xEF) || id == 0xBD;
    // Bytes 18 and 19 are the PES length, so byte 20 is the first flags byte; any nonzero
    // scrambling-control value counts.
    return payload && (s[20] & 0x30) != 0;
}

QString EncryptedDiscMessage() {
    return QStringLiteral("This DVD is encrypted (CSS). Trovik DVD Creator Pro cannot read encrypted discs.");
}

std::unique_ptr<DvdSource> DvdSource::Open(const QString& path, QString& error) {
    WriteLog(L"DvdSource::Open(%s)", path);
    QFileInfo info(path);
    // A file of a VIDEO_TS folder (say a dropped VIDEO_TS.IFO) stands for its folder.
    const QString suffix = info.suffix().toUpper();
    // The suffix is upper-cased, so "video_ts.ifo" is accepted as well.
    if (info.isFile() && (suffix == QLatin1String("IFO") || suffix == QLatin1String("BUP") || suffix == QLatin1String("VOB")))
        info = QFileInfo(info.absolutePath());
    if (!info.exists()) {
        error = QStringLiteral("%1 does not exist.").arg(path);
        return nullptr;
    }
    std::unique_ptr<DvdSource> source(new DvdSource);
    source->m_path = path;
    QString readerPath = info.absoluteFilePath();
    if (info.isDir()) {
        source->m_folder = true;
        QString videoTs;
        // Given "/x/VIDEO_TS" itself, libdvdread is handed "/x", because it looks for VIDEO_TS
        // beneath the path it gets.
        if (info.fileName().compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0) {
            videoTs = info.absoluteFilePath();
            readerPath = info.absolutePath();
        } else {
            videoTs = VideoTsChild(QDir(readerPath));
        }
        // A folder is refused before the library is asked when it has no VIDEO_TS child or that
        // child has no IFO file.
        if (videoTs.isEmpty() || !HasIfoFile(videoTs)) {
            error = QStringLiteral("%1 holds no DVD-Video folder (VIDEO_TS with IFO files).").arg(path);
            return nullptr;
        }
    } else if (!info.isReadable()) {
        error = QStringLiteral("%1 cannot be read.").arg(path);
        return nullptr;
    }
    source->m_readerPath = readerPath;
    source->m_dvd = DVDOpen2(nullptr, &kLogger, QFile::encodeName(readerPath).constData());
    if (!source->m_dvd) {
        error = info.isDir() ? QStringLiteral("%1 cannot be read as a DVD-Video folder.").arg(path)
                             : QStringLiteral("%1 is not a DVD-Video disc or image.").arg(path);
        return nullptr;
    }
    // Files() needs m_dvd, so this check can only run after DVDOpen2. Folders skip it because
    // HasIfoFile already checked them. The list is cached here.
    if (!source->m_folder && source->Files().empty()) {
        error = QStringLiteral("%1 is not a DVD-Video disc or image (no VIDEO_TS files found).").arg(path);
        return nullptr;
    }
    source->m_driveCss = CopyrightRecordSaysCss(readerPath);
    return source;
}

DvdSource::~DvdSource() {
    if (m_dvd)
        DVDClose(m_dvd);
}

QString DvdSource::Label() {
    if (m_folder) {
        const QString name = QFileInfo(m_readerPath).fileName();
        return name.isEmpty() ? QStringLiteral("DVD") : name;
    }
    const QString label = ReadVolumeLabel(m_readerPath);
    // An empty volume label falls back to the image's name without its last suffix.
    return label.isEmpty() ? QFileInfo(m_path).completeBaseName() : label;
}

const std::vector<VideoTsFile>& DvdSource::Files() {
    if (m_files)
        return *m_files;
    std::vector<VideoTsFile> files;
    // Set 0 is the video manager; title sets run from 1 to 99.
    for (int ts = 0; ts <= 99; ++ts) {
        const auto ifo = Stat(m_dvd, ts, DVD_READ_INFO_FILE);
        const auto bup = Stat(m_dvd, ts, DVD_READ_INFO_BACKUP_FILE);
        // The scan stops at the first set with neither an IFO nor a BUP file, so a later set after
        // a gap is never listed.
        if (ts > 0 && !ifo && !bup)
            break; // title sets are numbered without gaps
        if (ifo)
            files.push_back({VideoTsFileName(VideoTsKind::Ifo, ts, 0), std::int64_t(ifo->size), VideoTsKind::Ifo, ts, 0});
        if (bup)
            files.push_back({VideoTsFileName(VideoTsKind::Bup, ts, 0), std::int64_t(bup->size), VideoTsKind::Bup, ts, 0});
        // A menu VOB of size zero is left out of the list.
        if (const auto menu = Stat(m_dvd, ts, DVD_READ_MENU_VOBS); menu && menu->size > 0)
            files.push_back({VideoTsFileName(VideoTsKind::Vob, ts, 0), std::int64_t(menu->size), VideoTsKind::Vob, ts, 0});
        if (ts == 0)
            continue;
        if (const auto title = Stat(m_dvd, ts, DVD_READ_TITLE_VOBS)) {
            // The library's nr_parts is capped at nine parts.
            for (int part = 1; part <= title->nr_parts && part <= 9; ++part)
                files.push_back({VideoTsFileName(VideoTsKind::Vob, ts, part), std::int64_t(title->parts_size[part - 1]),
                                 VideoTsKind::Vob, ts, part});
        }
    }
    // The cached list is never refreshed for the life of the source.
    m_files = std::move(files);
    return *m_files;
}

std::vector<int> DvdSource::TitleSets() {
    std::vector<int> sets;
    // Comparing only with the last entry removes duplicates because Files() keeps each set's files
    // together in rising order.
    for (const VideoTsFile& f : Files())
        if (f.titleSet > 0 && (sets.empty() || sets.back() != f.titleSet))
            sets.push_back(f.titleSet);
    return sets;
}

std::vector<VideoTsFile> DvdSource::TitleVobs(int titleSet) {
    std::vector<VideoTsFile> vobs;
    for (const VideoTsFile& f : Files())
        if (f.titleSet == titleSet && f.kind == VideoTsKind::Vob && f.part > 0)
            vobs.push_back(f);
    return vobs;
}

bool DvdSource::HasVideoManager() {
    for (const VideoTsFile& f : Files())
        if (f.titleSet == 0 && f.kind == VideoTsKind::Ifo)
            return true;
    return false;
}

std::optional<QByteArray> DvdSource::ReadInfoFile(const VideoTsFile& file) {
    if (file.kind == VideoTsKind::Vob)
        return std::nullopt;
    dvd_file_t* f = DVDOpenFile(m_dvd, file.titleSet,
                                file.kind == VideoTsKind::Ifo ? DVD_READ_INFO_FILE : DVD_READ_INFO_BACKUP_FILE);
    if (!f)
        return std::nullopt;
    // The size comes from the stat in Files(). A short read or a failed read gives nullopt rather
    // than a partial file.
    QByteArray bytes(qsizetype(file.size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = DVDReadBytes(f, bytes.data() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    DVDCloseFile(f);
    if (done != bytes.size())
        return std::nullopt;
    return bytes;
}

std::unique_ptr<VobBlockReader> DvdSource::OpenVobReader(const VideoTsFile& file, QString& error) {
    if (file.kind != VideoTsKind::Vob) {
        error = QStringLiteral("%1 is not a VOB file.").arg(file.name);
        return nullptr;
    }
    const bool menu = file.part == 0;
    dvd_file_t* f = DVDOpenFile(m_dvd, file.titleSet, menu ? DVD_READ_MENU_VOBS : DVD_READ_TITLE_VOBS);
    if (!f) {
        error = QStringLiteral("%1 cannot be opened.").arg(file.name);
        return nullptr;
    }
    std::int64_t first = 0;
    // The library presents a title set's VOB parts as one run of blocks, so a part starts after
    // the blocks of all earlier parts. If parts 1 and 2 are 262,144 blocks each, part 3 starts at
    // 524,288. Any trailing partial block is dropped by the division.
    if (!menu) {
        for (const VideoTsFile& other : Files())
            if (other.titleSet == file.titleSet && other.kind == VideoTsKind::Vob && other.part > 0 &&
                other.part < file.part)
                first += other.size / kDvdBlockSize;
    }
    auto reader = std::unique_ptr<VobBlockReader>(new VobBlockReader(f, first, file.size / kDvdBlockSize, file.name));
    reader->m_protected = m_driveCss;
    return reader;
}

std::unique_ptr<VobBlockReader> DvdSource::OpenTitleReader(int titleSet, QString& error) {
    dvd_file_t* f = DVDOpenFile(m_dvd, titleSet, DVD_READ_TITLE_VOBS);
    if (!f) {
        error = QStringLiteral("The video files of title set %1 cannot be opened.").arg(titleSet);
        return nullptr;
    }
    std::int64_t blocks = 0;
    // The block count is taken from the listed parts only, so parts after a missing number are not
    // covered.
    for (const VideoTsFile& vob : TitleVobs(titleSet))
        blocks += vob.size / kDvdBlockSize;
    auto reader = std::unique_ptr<VobBlockReader>(
        new VobBlockReader(f, 0, blocks, QStringLiteral("title set %1").arg(titleSet)));
    reader->m_protected = m_driveCss;
    return reader;
}

std::optional<PlainExtent> DvdSource::PlainExtentOf(const VideoTsFile& file) {
    if (m_folder) {
        // For a folder the file itself is found by a case-insensitive name match, and its extent
        // starts at offset 0.
        const QString videoTs = VideoTsChild(QDir(m_readerPath));
        if (videoTs.isEmpty())
            return std::nullopt;
        for (const QFileInfo& entry : QDir(videoTs).entryInfoList(QDir::Files))
            if (entry.fileName().compare(file.name, Qt::CaseInsensitive) == 0)
                return PlainExtent{entry.absoluteFilePath(), 0, entry.size()};
        return std::nullopt;
    }
    struct stat st;
    // A device is not a regular file, so it gets nullopt here.
    if (::stat(QFile::encodeName(m_readerPath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt; // a drive
    uint32_t size = 0;
    // UDFFindFile returns 0 when the file is absent. An extent that would run past the image's end
    // is refused as well.
    const QByteArray name = QStringLiteral("/VIDEO_TS/%1").arg(file.name).toLatin1();
    const uint32_t block = UDFFindFile(m_dvd, name.constData(), &size);
    if (block == 0 || std::int64_t(block) * kDvdBlockSize + std::int64_t(size) > std::int64_t(st.st_size))
        return std::nullopt;
    return PlainExtent{m_readerPath, std::int64_t(block) * kDvdBlockSize, std::int64_t(size)};
}

bool DvdSource::TitleSetScrambled(int titleSet) {
    // The drive's CSS flag decides without reading anything.
    if (m_driveCss)
        return true;
    QString error;
    const auto reader = OpenTitleReader(titleSet, error);
    if (!reader || reader->BlockCount() == 0)
        return false;
    // A few short runs spread over the title: scrambling covers every video pack of a
    // protected title, so a handful of samples finds it.
    constexpr int kSamples = 8;
    constexpr int kRun = 16;
    std::vector<unsigned char> buffer(size_t(kRun) * kDvdBlockSize);
    dvd_file_t* f = reader->m_file;
    for (int i = 0; i < kSamples; ++i) {
        // Samples are spread evenly: 1,000 blocks are read at blocks 0, 125, 250 and so on up to
        // 875, 16 blocks each, with the last run cut at the end. A failed read gives a `got` of
        // zero or less and checks nothing.
        const std::int64_t at = reader->BlockCount() * i / kSamples;
        const std::int64_t count = std::min<std::int64_t>(kRun, reader->BlockCount() - at);
        const ssize_t got = DVDReadBlocks(f, int(at), size_t(count), buffer.data());
        for (ssize_t b = 0; b < got; ++b)
            if (IsScrambledSector(buffer.data() + b * kDvdBlockSize))
                return true;
    }
    return false;
}

VobBlockReader::VobBlockReader(dvd_file_s* file, std::int64_t first, std::int64_t blocks, QString name)
    : m_file(file), m_first(first), m_blocks(blocks), m_name(std::move(name)) {}

VobBlockReader::~VobBlockReader() { DVDCloseFile(m_file); }

void VobBlockReader::Restrict(std::int64_t first, std::int64_t blocks) {
    // The window is clamped to the current window. With 100 blocks, Restrict(90, 50) starts at
    // block 90 and keeps only 10 blocks.
    first = std::clamp<std::int64_t>(first, 0, m_blocks);
    m_first += first;
    m_blocks = std::clamp<std::int64_t>(blocks, 0, m_blocks - first);
    m_position = 0;
}

int VobBlockReader::ReadBlocks(unsigned char* buffer, int maxBlocks) {
    // Once a reader has failed, every later call returns -1.
    if (m_scrambled || !m_error.isEmpty())
        return -1;
    const std::int64_t left = m_blocks - m_position;
    if (left <= 0 || maxBlocks <= 0)
        return 0;
    const int want = int(std::min<std::int64_t>(left, maxBlocks));
    // The block address is m_first plus m_position, counted within the library's file, which is a
    // single VOB or the whole title set.
    const ssize_t got = DVDReadBlocks(m_file, int(m_first + m_position), size_t(want), buffer);
    if (got <= 0) {
        // A drive refuses the scrambled sectors of a CSS disc it was not unlocked for.
        m_scrambled = m_protected;
        m_error = m_protected ? EncryptedDiscMessage()
                              : QStringLiteral("Reading %1 failed at block %2.").arg(m_name).arg(m_position);
        WriteLog(L"VobBlockReader: %s", m_error);
        return -1;
    }
    // The whole run is checked before m_position moves on, so one scrambled block fails the call
    // and none of the run counts as read.
    for (ssize_t b = 0; b < got; ++b) {
        if (IsScrambledSector(buffer + b * kDvdBlockSize)) {
            m_scrambled = true;
            m_error = EncryptedDiscMessage();
            WriteLog(L"VobBlockReader: scrambled sector in %s at block %d", m_name, int(m_position + b));
            return -1;
        }
    }
    m_position += got;
    return int(got);
}

int VobBlockReader::ReadVobBlock(unsigned char* block) {
    // The result is a byte count, not a block count; the end of the data and a failure both give
    // 0.
    return ReadBlocks(block, 1) == 1 ? kDvdBlockSize : 0;
}

} // namespace disc
