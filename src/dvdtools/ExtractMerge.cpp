#include "dvdtools/ExtractMerge.h"

#include "shell/Log.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace dvdtools {
namespace {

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

double MergeProgress(int index, int count, std::int64_t done, std::int64_t size) {
    if (count <= 0)
        return 0.0;
    const double n = count;
    const double withinFile = size > 0 ? double(done) / double(size) : 0.0;
    return (double(index) / n * 100.0 + withinFile * 100.0 / n) / 2.0;
}

bool ProgressThrottle::Accept(double percent) {
    if (percent - m_last <= 0.01)
        return false;
    m_last = percent;
    return true;
}

MergeResult MergeInFirstFileThread(MergeRequest& request, MergeListener& listener) {
    WriteLog(L"MergeInFirstFileThread");
    FdCloser closer(request.mergeFd);
    MergeResult result;
    if (request.mergeFd < 0) {
        result.end = MergeResult::End::Failed;
        result.error = QStringLiteral("Problem while converting DVD files to a single output video. Please try again.");
        return result;
    }
    QString error;
    const std::unique_ptr<DvdSource> source = DvdSource::Open(request.source, error);
    if (!source) {
        result.end = MergeResult::End::Failed;
        result.error = error;
        return result;
    }
    ::posix_fadvise(request.mergeFd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<unsigned char> buffer(size_t(kMergeRunBlocks) * kDvdBlockSize);
    ProgressThrottle throttle;
    const auto& files = request.files.Files();
    const int count = int(files.size());
    for (int i = 0; i < count; ++i) {
        const VideoTsFile& file = files[size_t(i)].file;
        WriteLog(L"Merging file: %s", file.name);
        if (listener.MergeStopRequested()) {
            result.end = MergeResult::End::Stopped;
            return result;
        }
        const std::unique_ptr<VobBlockReader> reader = source->OpenVobReader(file, error);
        if (!reader) {
            WriteLog(L"Cannot open %s: %s", file.name, error);
            continue;
        }
        if (file.size % kDvdBlockSize != 0)
            WriteLog(L"%s does not end on a block boundary; its last %d bytes are left out", file.name,
                     int(file.size % kDvdBlockSize));
        const std::int64_t size = reader->BlockCount() * kDvdBlockSize;
        std::int64_t done = 0;
        for (;;) {
            if (listener.MergeStopRequested()) {
                WriteLog(L"Merge stopped in %s", file.name);
                result.end = MergeResult::End::Stopped;
                return result;
            }
            const int got = reader->ReadBlocks(buffer.data(), kMergeRunBlocks);
            if (got == 0)
                break;
            if (got < 0) {
                result.end = MergeResult::End::Failed;
                result.encrypted = reader->Scrambled();
                result.error = reader->Scrambled()
                                   ? EncryptedDiscMessage()
                                   : QStringLiteral("The DVD could not be read (%1). Please clean the disc and try again.")
                                         .arg(reader->Error());
                return result;
            }
            const size_t bytes = size_t(got) * kDvdBlockSize;
            int writeError = 0;
            if (!WriteAll(request.mergeFd, buffer.data(), bytes, writeError)) {
                WriteLog(L"Writing %s failed: %s", request.mergePath, GetSystemErrorText(writeError));
                result.end = MergeResult::End::Failed;
                result.error = QStringLiteral("Problem while converting DVD files to a single output video. "
                                              "Please try again.\n\n%1: %2")
                                   .arg(request.mergePath, GetSystemErrorText(writeError));
                return result;
            }
            done += std::int64_t(bytes);
            result.bytes += std::int64_t(bytes);
            const double p = MergeProgress(i, count, done, size);
            if (throttle.Accept(p))
                listener.OnMergeProgress(p);
        }
    }
    // The bar ends the merge at its half even when the last step was too small to show.
    if (count > 0 && throttle.Last() < 50.0)
        listener.OnMergeProgress(50.0);
    if (::close(request.mergeFd) != 0) {
        const int closeError = errno;
        request.mergeFd = -1;
        result.end = MergeResult::End::Failed;
        result.error = QStringLiteral("Problem while converting DVD files to a single output video. "
                                      "Please try again.\n\n%1: %2")
                           .arg(request.mergePath, GetSystemErrorText(closeError));
        return result;
    }
    request.mergeFd = -1;
    WriteLog(L"Merged %d files, %lld bytes", count, (long long)result.bytes);
    return result;
}

std::thread MergeAndConvertDVDFiles(MergeRequest request, MergeListener& listener,
                                    std::function<void(const MergeResult&)> ended) {
    return std::thread([request = std::move(request), &listener, ended = std::move(ended)]() mutable {
        const MergeResult result = MergeInFirstFileThread(request, listener);
        ended(result);
    });
}

} // namespace dvdtools
