/*
 * Copies a DVD-Video source's VIDEO_TS files into an existing folder, one destination file per
 * listed source file. Before it writes anything, it refuses a source that cannot be opened, cannot
 * be played, has cut-short title video, does not fit the free space or has a scrambled title set.
 * Run chooses one of three paths for each file: information files are read whole, VOB files with a
 * plain extent go to CopyExtent, and any other VOB is read in runs through a VobBlockReader. Both
 * video paths share the report lambda and the stop token, and every failure sets m_error and
 * returns a DvdToHdResult code.
 */
#include "dvdtools/DvdToHd.h"

#include "disc/DvdInfoFiles.h"
#include "dvdtools/ExtractMerge.h"
#include "platform/Volumes.h"
#include "shell/Log.h"
#include "workflow/Job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace dvdtools {
namespace {

// A destination file opened for writing; never through a symbolic link.
class OutputFile {
public:
    // O_TRUNC empties an existing file of the same name, and O_NOFOLLOW makes the open fail on a
    // final symbolic link. On any failure IsOpen is false and m_error holds the errno text.
    explicit OutputFile(const QString& path) : m_path(path) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                      0644);
        if (m_fd < 0)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    // Closing here releases the descriptor on each early return from Run, including the paths that
    // never call Close.
    ~OutputFile() { Close(); }
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    QString Error() const { return m_error; }
    // Records an errno from a copy that bypassed Write, so that Error can name it.
    void SetError(int error) { m_error = QString::fromLocal8Bit(std::strerror(error)); }

    // Loops because write may accept fewer bytes than asked, and EINTR retries the same chunk. A
    // zero-byte write is reported with the ENOSPC text, because errno is not meaningful then.
    bool Write(const void* data, size_t size) {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(m_fd, p, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
                return false;
            }
            p += n;
            size -= size_t(n);
        }
        return true;
    }

    // True only when the close succeeded and no earlier error was recorded, so a failed Write
    // still makes Close fail. A second call sees m_fd -1 and only reports whether m_error is
    // empty.
    bool Close() {
        if (m_fd < 0)
            return m_error.isEmpty();
        const int rc = ::close(m_fd);
        // Reset before rc is checked, so that the destructor never closes the same descriptor
        // twice.
        m_fd = -1;
        if (rc != 0 && m_error.isEmpty())
            m_error = QString::fromLocal8Bit(std::strerror(errno));
        return rc == 0 && m_error.isEmpty();
    }

private:
    QString m_path;
    int m_fd = -1;
    QString m_error;
};

QString CannotCreate(const QString& path, const QString& why) {
    return QStringLiteral("Couldn't create the file %1: %2").arg(QDir::toNativeSeparators(path), why);
}

QString CannotWrite(const QString& path, const QString& why) {
    return QStringLiteral("Couldn't write the file %1: %2").arg(QDir::toNativeSeparators(path), why);
}

} // namespace

// The default probe asks for the volume's available bytes. m_stop is built from `cancel`, so
// raising that token also stops Run.
DVDtoHD::DVDtoHD(IJobHost* host, const platform::CancelToken* cancel)
    : m_host(host), m_freeSpace([](const QString& folder) { return VolumeSpaceOf(folder).available; }),
      m_stop(cancel) {}

void DVDtoHD::Stop() {
    WriteLog(L"DVDtoHD::Stop");
    m_stop.Cancel();
}

int DVDtoHD::Run(const QString& sourcePath, const QString& destinationFolder, QString& label) {
    WriteLog(L"DVDtoHD::Run");
    // Clearing the failure text and the stop flag means a Stop issued before Run has no effect on
    // it.
    m_error.clear();
    m_stop.Reset();

    QString openError;
    const std::unique_ptr<disc::DvdSource> source = disc::DvdSource::Open(sourcePath, openError);
    // An empty file list is treated as no DVD-Video, the same as a failed open.
    if (!source || source->Files().empty()) {
        WriteLog(L"DVDtoHD::Run: no DVD-Video in %s: %s", sourcePath, openError);
        return kDvdToHdNoDvdVideo;
    }
    // A disc without a readable video manager, or whose titles have no video, is refused before
    // anything is copied: its copy would be a disc of information files only.
    if (const QString unplayable = disc::UnplayableReason(*source); !unplayable.isEmpty()) {
        WriteLog(L"DVDtoHD::Run: %s", unplayable);
        m_error = unplayable;
        return kDvdToHdReadFailed;
    }
    // A title VOB cut short (a folder copied in part) would burn a disc that stops mid-film.
    if (const QString missing = disc::MissingTitleVideo(*source); !missing.isEmpty()) {
        WriteLog(L"DVDtoHD::Run: %s", missing);
        m_error = QStringLiteral("This DVD's video is damaged or incomplete, so it cannot be copied.\n\n") + missing;
        return kDvdToHdReadFailed;
    }
    // label is filled only after both playability checks pass; earlier returns leave the caller's
    // value as it was.
    label = source->Label();
    const std::vector<disc::VideoTsFile> files = source->Files();
    // Used only to build the status text of progress reports.
    const QString sourceFolder = QDir(source->ReaderPath()).filePath(QStringLiteral("VIDEO_TS"));

    QString destination = destinationFolder;
    // The trailing slash lets file names be appended below by plain concatenation.
    if (!destination.endsWith(QLatin1Char('/')))
        destination += QLatin1Char('/');
    if (!QFileInfo(destination).isDir())
        return kDvdToHdNoDestination;

    // Sum of the sizes in the source's listing: for example, three 1 GiB VOBs plus a few small
    // IFO/BUP files need slightly more than 3 GiB.
    std::int64_t total = 0;
    for (const disc::VideoTsFile& f : files)
        total += f.size;
    // A missing probe gives -1. Unknown space and too little space both return kDvdToHdNoRoom,
    // while exactly enough space is accepted.
    const std::int64_t available = m_freeSpace ? m_freeSpace(destination) : -1;
    WriteLog(L"DVDtoHD::Run: %I64d bytes to copy, %I64d free", total, available);
    if (available < 0 || available < total)
        return kDvdToHdNoRoom;

    // Every title set is tested before the first destination file is opened, so a scrambled disc
    // leaves nothing behind.
    for (int titleSet : source->TitleSets()) {
        if (source->TitleSetScrambled(titleSet)) {
            m_error = disc::EncryptedDiscMessage();
            return kDvdToHdEncrypted;
        }
    }

    // One run of kRunBlocks blocks, allocated once and reused by every block-reader loop.
    std::vector<unsigned char> buffer(size_t(kRunBlocks) * disc::kDvdBlockSize);
    for (const disc::VideoTsFile& file : files) {
        WriteLog(L"DVDtoHD::decodeFile");
        // The stop flag is checked before each destination file is created, so no empty file is
        // made for a file the copy never reached.
        if (m_stop.IsCancelled())
            return kDvdToHdStopped;
        const QString target = destination + file.name;
        OutputFile out(target);
        if (!out.IsOpen()) {
            m_error = CannotCreate(target, out.Error());
            return kDvdToHdWriteFailed;
        }

        // Information and backup files are read whole into memory and written with a single Write
        // call.
        if (file.kind != disc::VideoTsKind::Vob) {
            const std::optional<QByteArray> bytes = source->ReadInfoFile(file);
            if (!bytes) {
                m_error = QStringLiteral("Couldn't read %1 from the DVD.").arg(file.name);
                return kDvdToHdReadFailed;
            }
            // A failing Close counts as a write failure as well.
            if (!out.Write(bytes->constData(), size_t(bytes->size())) || !out.Close()) {
                m_error = CannotWrite(target, out.Error());
                return kDvdToHdWriteFailed;
            }
            continue;
        }

        const QString shown = QDir(sourceFolder).filePath(file.name);
        WriteLog(L"dvdtohdGetFileSize(%s)", shown);
        WriteLog(L"fileSize = %I64d", file.size);
        std::int64_t handled = 0;
        // Reports start at 1 MiB, so a file smaller than that reports nothing.
        std::int64_t nextReport = 1 << 20; // a report for every MiB copied
        const auto report = [&](std::int64_t bytes) {
            handled += bytes;
            if (handled >= nextReport && m_host) {
                // Moves the threshold to the next whole MiB above handled. For example, handled at
                // 3.5 MiB gives (3+1)<<20 = 4 MiB, so a large step still yields only one report.
                nextReport = (handled / (1 << 20) + 1) << 20;
                m_host->SetJobStatus(QLatin1Char(' ') + shown);
                // Percentage of this file, truncated to a whole number: 700 MiB of 1 GiB gives 68.
                m_host->SetJobProgress(double(int(double(handled) / double(file.size) * 100.0)));
                // Lets the host run its events, which is where Stop may arrive.
                m_host->ProcessEvents();
            }
        };

        // A folder's or an image's file is copied by the kernel from where its bytes lie: no
        // pass through this process (the sampled sectors above showed no scrambling).
        if (const std::optional<disc::PlainExtent> extent = source->PlainExtentOf(file)) {
            // If the extent's file cannot be opened, the code drops through to the block reader
            // below.
            const int in = ::open(QFile::encodeName(extent->path).constData(), O_RDONLY | O_CLOEXEC);
            if (in >= 0) {
                ::posix_fadvise(in, off_t(extent->offset), off_t(extent->length), POSIX_FADV_SEQUENTIAL);
                int error = 0;
                // CopyExtent receives the stop test, the report callback and a step of one run. It
                // returns how it ended, and `error` receives the errno of a failed read or write.
                const CopyEnd end = CopyExtent(
                    in, extent->offset, extent->length, out.Fd(), [this] { return m_stop.IsCancelled(); }, report,
                    error, std::int64_t(kRunBlocks) * disc::kDvdBlockSize);
                ::close(in);
                if (end == CopyEnd::WriteFailed) {
                    // Write was not used on this path, so the errno from CopyExtent is stored in
                    // out for CannotWrite to name.
                    out.SetError(error);
                    m_error = CannotWrite(target, out.Error());
                    return kDvdToHdWriteFailed;
                }
                if (end == CopyEnd::ReadFailed) {
                    m_error = QStringLiteral("Couldn't read %1 from the DVD: %2")
                                  .arg(file.name, QString::fromLocal8Bit(std::strerror(error)));
                    return kDvdToHdReadFailed;
                }
                // The destination is closed before a stop is returned, so a stopped file is still
                // closed.
                if (!out.Close()) {
                    m_error = CannotWrite(target, out.Error());
                    return kDvdToHdWriteFailed;
                }
                if (end == CopyEnd::Stopped) {
                    WriteLog(L"DVDtoHD::Run: stopped in %s", file.name);
                    return kDvdToHdStopped;
                }
                continue;
            }
        }

        // Reached when the source offers no plain extent, or when the extent's file could not be
        // opened.
        QString readerError;
        const std::unique_ptr<disc::VobBlockReader> reader = source->OpenVobReader(file, readerError);
        if (!reader) {
            m_error = readerError;
            return kDvdToHdReadFailed;
        }
        // The stop flag is checked before each run. A result of 0 blocks ends the file; a negative
        // result is an error, and Scrambled decides its code.
        while (!m_stop.IsCancelled()) {
            const int got = reader->ReadBlocks(buffer.data(), kRunBlocks);
            if (got == 0)
                break;
            if (got < 0) {
                m_error = reader->Error();
                return reader->Scrambled() ? kDvdToHdEncrypted : kDvdToHdReadFailed;
            }
            // got blocks are written as got times the block size bytes.
            if (!out.Write(buffer.data(), size_t(got) * disc::kDvdBlockSize)) {
                m_error = CannotWrite(target, out.Error());
                return kDvdToHdWriteFailed;
            }
            report(std::int64_t(got) * disc::kDvdBlockSize);
        }
        // The stop flag is read once after the loop, so a stop raised after the last run still
        // returns kDvdToHdStopped once the file has been closed.
        const bool stopped = m_stop.IsCancelled();
        if (!out.Close()) {
            m_error = CannotWrite(target, out.Error());
            return kDvdToHdWriteFailed;
        }
        if (stopped) {
            WriteLog(L"DVDtoHD::Run: stopped in %s", file.name);
            return kDvdToHdStopped;
        }
    }
    return kDvdToHdCopied;
}

} // namespace dvdtools
