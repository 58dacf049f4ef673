#pragma once
// One DVD-Video source read through libdvdread, without mounting anything: an optical drive
// (/dev/srN), a folder that holds VIDEO_TS (or is it), or an ISO image file. It lists the
// VIDEO_TS files with their sizes, gives the bytes of the information files and reads the
// video object files in runs of whole 2,048-byte blocks.
//
// This program does not decrypt: a scrambled (CSS) sector stops a read with a plain message
// instead of handing scrambled data on.
//
// Thread contract: a DvdSource and the readers it opened belong to one thread at a time;
// readers must be destroyed before their source. Two sources may be used on two threads.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct dvd_reader_s;
struct dvd_file_s;

namespace disc {

constexpr int kDvdBlockSize = 2048;

enum class VideoTsKind { Ifo, Bup, Vob };

// One file of the VIDEO_TS folder. titleSet 0 is the video manager (VIDEO_TS.*); part 0 of a
// VOB is the menu file (VTS_nn_0.VOB, VIDEO_TS.VOB); the title's files are numbered 1 to 9.
struct VideoTsFile {
    QString name; // "VTS_01_1.VOB"
    std::int64_t size = 0;
    VideoTsKind kind = VideoTsKind::Ifo;
    int titleSet = 0;
    int part = 0;
};

// The text for a file of the VIDEO_TS folder: "VIDEO_TS.IFO", "VTS_02_0.BUP", "VTS_01_3.VOB".
QString VideoTsFileName(VideoTsKind kind, int titleSet, int part);

// True when the sector is an MPEG pack whose PES payload is marked as scrambled.
bool IsScrambledSector(const unsigned char* sector);

class VobBlockReader;

// Where the bytes of a VIDEO_TS file lie unchanged in a plain file of this machine.
struct PlainExtent {
    QString path;            // the file itself (folder) or the image
    std::int64_t offset = 0; // where the file's first byte is
    std::int64_t length = 0;
};

class DvdSource {
public:
    // Opens `path`: a device, an image file, a folder holding VIDEO_TS, the VIDEO_TS folder
    // itself or one of its files. On failure returns nullptr and sets `error` to a sentence
    // for the user.
    static std::unique_ptr<DvdSource> Open(const QString& path, QString& error);
    ~DvdSource();
    DvdSource(const DvdSource&) = delete;
    DvdSource& operator=(const DvdSource&) = delete;

    QString Path() const { return m_path; }
    // The path given to libdvdread: the device, the image, or the folder holding VIDEO_TS.
    QString ReaderPath() const { return m_readerPath; }
    bool IsFolder() const { return m_folder; }

    // The volume label: UDF, else ISO 9660 (see VolumeLabel.h), else the image's file name; for
    // a folder, the name of the folder holding VIDEO_TS. Raw: names made of it use CleanLabel.
    QString Label();

    // The VIDEO_TS files libdvdread can find, by title set: IFO, BUP, menu VOB, title VOBs.
    // Title VOB parts stop at the first missing number (VTS_02_1, _2, _4 lists _1 and _2).
    const std::vector<VideoTsFile>& Files();
    // The title sets (1..99) that have an IFO or BUP file.
    std::vector<int> TitleSets();
    // The title VOB parts (1..9) of a title set, in order.
    std::vector<VideoTsFile> TitleVobs(int titleSet);
    bool HasVideoManager();

    // The whole content of an IFO or BUP file; nullopt when it cannot be read.
    std::optional<QByteArray> ReadInfoFile(const VideoTsFile& file);

    // A reader over one VOB file; nullptr (and `error`) when it cannot be opened.
    std::unique_ptr<VobBlockReader> OpenVobReader(const VideoTsFile& file, QString& error);
    // A reader over all title VOB parts of a title set as one run of blocks.
    std::unique_ptr<VobBlockReader> OpenTitleReader(int titleSet, QString& error);

    // For a folder the file itself, for an image the file's extent in it; nullopt for a
    // drive, whose data is read through the library only, or when the file cannot be found.
    std::optional<PlainExtent> PlainExtentOf(const VideoTsFile& file);

    // True when the drive reports the disc as CSS protected, or when sampled blocks of the
    // title set's VOB files are scrambled.
    bool TitleSetScrambled(int titleSet);

    // The library's reader, for this layer's readers of the information files (DvdInfoFiles).
    dvd_reader_s* Handle() const { return m_dvd; }

private:
    DvdSource() = default;
    dvd_reader_s* m_dvd = nullptr;
    QString m_path;
    QString m_readerPath;
    bool m_folder = false;
    bool m_driveCss = false;
    std::optional<std::vector<VideoTsFile>> m_files;
};

// Reads a VOB file (or a title's VOB parts) from its start in runs of blocks.
class VobBlockReader {
public:
    ~VobBlockReader();
    VobBlockReader(const VobBlockReader&) = delete;
    VobBlockReader& operator=(const VobBlockReader&) = delete;

    std::int64_t BlockCount() const { return m_blocks; }
    // Narrows the reader, before its first read, to `blocks` blocks from block `first`.
    void Restrict(std::int64_t first, std::int64_t blocks);
    std::int64_t Position() const { return m_position; }
    // Reads up to `maxBlocks` blocks into `buffer` (maxBlocks * 2048 bytes). Returns the
    // blocks read, 0 at the end of the file, -1 on failure (see Error() and Scrambled()).
    int ReadBlocks(unsigned char* buffer, int maxBlocks);
    // One block: 2,048 while data remains, 0 at the end or on failure.
    int ReadVobBlock(unsigned char* block);
    bool Scrambled() const { return m_scrambled; }
    QString Error() const { return m_error; }

private:
    friend class DvdSource;
    VobBlockReader(dvd_file_s* file, std::int64_t first, std::int64_t blocks, QString name);
    dvd_file_s* m_file;
    std::int64_t m_first;
    std::int64_t m_blocks;
    std::int64_t m_position = 0;
    QString m_name;
    bool m_scrambled = false;
    bool m_protected = false; // the source is a CSS disc in a drive
    QString m_error;
};

// The message for a disc whose video is encrypted.
QString EncryptedDiscMessage();

} // namespace disc
