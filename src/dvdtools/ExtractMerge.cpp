/*
 * Concatenates the chosen pieces of a title's VOB files into one merge file, on a thread of its
 * own. MergeInFirstFileThread opens its own DvdSource and handles each piece in one of two ways.
 * When plainCopy is set and the source gives a plain extent, it copies the bytes straight from the
 * backing file through CopyExtent. Otherwise it reads whole blocks through a VobBlockReader and
 * writes them with WriteAll. Both paths report bytes to one advance lambda, which feeds
 * MergeProgress and a ProgressThrottle before calling the listener. FdCloser holds the merge
 * descriptor by reference so that every return closes it, and StartMergeThread moves the request
 * onto a new thread and hands the result to the ended callback there.
 */
#include "dvdtools/ExtractMerge.h"

#include "shell/Log.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace dvdtools {
namespace {

// Loops because write may store fewer bytes than asked. Each pass moves past what was written and
// retries on EINTR; any other failure stores errno in error and returns false.
bool WriteAll(int fd, const unsigned char* data, size_t size, int& error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Closes the descriptor kept in the caller's variable at scope exit and sets that variable to -1.
// Because it holds a reference, a caller that sets the variable to -1 first takes over the close
// itself.
class FdCloser {
public:
    explicit FdCloser(int& fd) : m_fd(fd) {}
    ~FdCloser() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int& m_fd;
};

} // namespace

// Each file gets an equal share of 100, whatever its size, and the sum is halved onto the first
// half of the bar. Example: file 1 of 4 with 50 of 100 bytes done gives (25 + 12.5) / 2 = 18.75. A
// size of 0 counts as nothing done within the file.
double MergeProgress(int index, int count, std::int64_t done, std::int64_t size) {
    if (count <= 0)
        return 0.0;
    const double n = count;
    const double withinFile = size > 0 ? double(done) / double(size) : 0.0;
    return (double(index) / n * 100.0 + withinFile * 100.0 / n) / 2.0;
}

bool ProgressThrottle::Accept(double percent) {
    // m_last starts at 0, so values up to 0.01 are never passed on. A value that falls is dropped
    // until it rises more than 0.01 above the last accepted one.
    if (percent - m_last <= 0.01)
        return false;
    m_last = percent;
    return true;
}

namespace {

// The user message for a failure on the merge file: the fixed sentence, then the path and the
// system text for the errno in error.
QString MergeProblem(const QString& path, int error) {
    return QStringLiteral("Problem while converting DVD files to a single output video. Please try again.\n\n%1: %2")
        .arg(path, GetSystemErrorText(error));
}

} // namespace

CopyEnd CopyExtent(int in, std::int64_t offset, std::int64_t length, int out, const std::function<bool()>& stop,
                   const std::function<void(std::int64_t)>& advance, int& error, std::int64_t chunk) {
    // Starts with copy_file_range and, once the kernel reports it cannot copy between these two
    // files, uses pread and write for the rest of this call.
    bool kernelCopy = true;
    std::vector<unsigned char> buffer;
    std::int64_t left = length;
    off_t at = off_t(offset);
    while (left > 0) {
        if (stop())
            return CopyEnd::Stopped;
        ssize_t n = -1;
        if (kernelCopy) {
            // Passing &at makes the kernel read from at and advance it, leaving in's own file
            // position alone. The nullptr output offset writes at out's file position and moves it
            // forward.
            n = ::copy_file_range(in, &at, out, nullptr, size_t(std::min(left, chunk)), 0);
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                kernelCopy = false;
                // The refused call copied nothing, so the same chunk is retried through pread and
                // write.
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                // Running out of space, quota or file size is charged to the output; every other
                // error is charged to the input.
                return error == ENOSPC || error == EDQUOT || error == EFBIG ? CopyEnd::WriteFailed : CopyEnd::ReadFailed;
            }
        } else {
            // The fallback reads runs of kMergeRunBlocks blocks rather than `chunk`, so stop is
            // polled every 128 KiB on this path.
            if (buffer.empty())
                buffer.resize(size_t(kMergeRunBlocks) * disc::kDvdBlockSize);
            n = ::pread(in, buffer.data(), size_t(std::min<std::int64_t>(left, std::int64_t(buffer.size()))), at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                return CopyEnd::ReadFailed;
            }
            if (n > 0 && !WriteAll(out, buffer.data(), size_t(n), error))
                return CopyEnd::WriteFailed;
            at += n;
        }
        // A read of zero bytes while bytes are still left means the input ended early. Without
        // this the loop would never finish.
        if (n == 0) {
            error = EIO; // the file ends before its listed size
            return CopyEnd::ReadFailed;
        }
        left -= n;
        // advance is called once per chunk, with the bytes actually moved.
        advance(n);
    }
    return CopyEnd::Done;
}

MergeResult MergeInFirstFileThread(MergeRequest& request, MergeListener& listener) {
    WriteLog(L"MergeInFirstFileThread");
    // closer is set up before the first return, so every stopped or failed exit closes the merge
    // file unless the descriptor was already handed off at the end.
    FdCloser closer(request.mergeFd);
    MergeResult result;
    // fail changes result by reference and returns a copy, so the bytes already counted stay in a
    // failed result.
    const auto fail = [&result](const QString& error) {
        result.end = MergeResult::End::Failed;
        result.error = error;
        return result;
    };
    if (request.mergeFd < 0)
        return fail(QStringLiteral("Problem while converting DVD files to a single output video. Please try again."));
    QString error;
    const std::unique_ptr<disc::DvdSource> source = disc::DvdSource::Open(request.source, error);
    if (!source)
        return fail(error);
    const std::function<bool()> stop = [&listener] { return listener.MergeStopRequested(); };
    std::vector<unsigned char> buffer;
    ProgressThrottle throttle;
    const auto& files = request.files.Files();
    const int count = int(files.size());
    for (int i = 0; i < count; ++i) {
        const MainDVDVideoFile& piece = files[size_t(i)];
        const disc::VideoTsFile& file = piece.file;
        WriteLog(L"Merging file: %s", request.source + QStringLiteral("/VIDEO_TS/") + file.name);
        if (stop()) {
            result.end = MergeResult::End::Stopped;
            return result;
        }
        std::int64_t done = 0;
        std::int64_t size = piece.Bytes();
        // done is per file, while result.bytes runs over the whole merge. size is captured by
        // reference because it is reassigned below, once the real amount to copy is known.
        const auto advance = [&](std::int64_t bytes) {
            done += bytes;
            result.bytes += bytes;
            const double p = MergeProgress(i, count, done, size);
            if (throttle.Accept(p))
                listener.OnMergeProgress(p);
        };

        // Without an extent, or when open fails, in stays -1 and the file goes through the library
        // path below.
        std::optional<disc::PlainExtent> extent = request.plainCopy ? source->PlainExtentOf(file) : std::nullopt;
        int in = extent ? ::open(QFile::encodeName(extent->path).constData(), O_RDONLY | O_CLOEXEC) : -1;
        if (in >= 0) {
            FdCloser inCloser(in);
            // The piece is clipped to the extent. With an extent of 10240 bytes at 4096 and a
            // piece of 4096 bytes at 8192, from is 12288 and size is min(4096, 2048) = 2048. A
            // piece lying beyond the extent gets size 0 and copies nothing.
            const std::int64_t from = extent->offset + std::min(piece.offset, extent->length);
            size = std::min(piece.Bytes(), extent->length - (from - extent->offset));
            ::posix_fadvise(in, off_t(from), off_t(size), POSIX_FADV_SEQUENTIAL);
            int copyError = 0;
            switch (CopyExtent(in, from, size, request.mergeFd, stop, advance, copyError)) {
            case CopyEnd::Done: break;
            case CopyEnd::Stopped:
                WriteLog(L"Merge stopped in %s", file.name);
                result.end = MergeResult::End::Stopped;
                return result;
            case CopyEnd::ReadFailed:
                WriteLog(L"Reading %s failed: %s", extent->path, GetSystemErrorText(copyError));
                return fail(QStringLiteral("The DVD could not be read (%1: %2). Please clean the disc and try again.")
                                .arg(file.name, GetSystemErrorText(copyError)));
            case CopyEnd::WriteFailed:
                WriteLog(L"Writing %s failed: %s", request.mergePath, GetSystemErrorText(copyError));
                return fail(MergeProblem(request.mergePath, copyError));
            }
            // The direct copy has handled this file, so the block reader is skipped.
            continue;
        }

        // Through the library, in runs of whole blocks.
        const std::unique_ptr<disc::VobBlockReader> reader = source->OpenVobReader(file, error);
        // A file that cannot be opened adds nothing, and the merge goes on with the next one.
        if (!reader) {
            WriteLog(L"Cannot open %s: %s", file.name, error);
            continue;
        }
        // Only a whole file can end in a partial block; pieces are whole blocks by construction.
        if (piece.length < 0 && file.size % disc::kDvdBlockSize != 0)
            WriteLog(L"%s does not end on a block boundary; its last %d bytes are left out", file.name,
                     int(file.size % disc::kDvdBlockSize));
        // Restrict takes block units, so the byte offset and length are divided by the block size.
        if (piece.length >= 0)
            reader->Restrict(piece.offset / disc::kDvdBlockSize, piece.length / disc::kDvdBlockSize);
        // Progress within the file is measured against what the reader will return, not against
        // the listed size.
        size = reader->BlockCount() * disc::kDvdBlockSize;
        if (buffer.empty())
            buffer.resize(size_t(kMergeRunBlocks) * disc::kDvdBlockSize);
        for (;;) {
            if (stop()) {
                WriteLog(L"Merge stopped in %s", file.name);
                result.end = MergeResult::End::Stopped;
                return result;
            }
            const int got = reader->ReadBlocks(buffer.data(), kMergeRunBlocks);
            // A run of zero blocks ends the file or the restricted range; a negative count is a
            // failure.
            if (got == 0)
                break;
            if (got < 0) {
                return fail(reader->Scrambled()
                                ? disc::EncryptedDiscMessage()
                                : QStringLiteral("The DVD could not be read (%1). Please clean the disc and try again.")
                                      .arg(reader->Error()));
            }
            const size_t bytes = size_t(got) * disc::kDvdBlockSize;
            int writeError = 0;
            if (!WriteAll(request.mergeFd, buffer.data(), bytes, writeError)) {
                WriteLog(L"Writing %s failed: %s", request.mergePath, GetSystemErrorText(writeError));
                return fail(MergeProblem(request.mergePath, writeError));
            }
            advance(std::int64_t(bytes));
        }
    }
    // The bar ends the merge at its half even when the last step was too small to show.
    if (count > 0 && throttle.Last() < 50.0)
        listener.OnMergeProgress(50.0);
    // mergeFd is set to -1 before the close so that FdCloser does not close the descriptor again.
    // Closing it here lets an error reported only by close fail the merge.
    const int fd = request.mergeFd;
    request.mergeFd = -1;
    if (::close(fd) != 0)
        return fail(MergeProblem(request.mergePath, errno));
    WriteLog(L"Merged %d files, %lld bytes", count, (long long)result.bytes);
    return result;
}

std::thread StartMergeThread(MergeRequest request, MergeListener& listener,
                             std::function<void(const MergeResult&)> ended) {
    // The lambda owns the request and is mutable because MergeInFirstFileThread changes
    // request.mergeFd. The listener is held by reference, so it must outlive the thread, which the
    // caller joins.
    return std::thread([request = std::move(request), &listener, ended = std::move(ended)]() mutable {
        const MergeResult result = MergeInFirstFileThread(request, listener);
        ended(result);
    });
}

} // namespace dvdtools
