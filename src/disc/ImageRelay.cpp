#include "disc/ImageRelay.h"

#include "disc/StableImage.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace disc {
namespace {

// Waits until `fd` is ready for `events`; false when `stop` was raised first.
bool WaitFor(int fd, short events, const platform::CancelToken& stop) {
    for (;;) {
        pollfd p[2] = {{stop.PollFd(), POLLIN, 0}, {fd, events, 0}};
        const int r = ::poll(p, 2, -1);
        if (r > 0 && (p[0].revents & POLLIN))
            return false;
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return true; // the read or write that follows reports the error
    }
}

} // namespace

struct ImageDigest::Hash {
    QCryptographicHash hash{QCryptographicHash::Md5};
};

ImageDigest::ImageDigest() : m_hash(new Hash) {}
ImageDigest::~ImageDigest() { delete m_hash; }
void ImageDigest::Add(const char* data, qint64 size) { m_hash->hash.addData(QByteArrayView(data, size)); }
QByteArray ImageDigest::Result() { return m_hash->hash.result(); }

RelayResult Relay(int in, int out, qint64 expectedBytes, const std::function<void(double)>& progress,
                  const platform::CancelToken& stop, StableImageFilter* filter, bool keepDigest) {
    RelayResult result;
    ImageDigest digest;
    std::vector<char> buffer(1 << 20);
    size_t held = 0; // bytes at the buffer's start not sent yet (a sector's beginning)
    int lastPermille = -1;
    auto account = [&](qint64 size) {
        result.bytes += size;
        if (expectedBytes > 0 && progress) {
            const int permille = int(std::min<qint64>(1000, result.bytes * 1000 / expectedBytes));
            if (permille != lastPermille) {
                lastPermille = permille;
                progress(permille / 10.0);
            }
        }
    };
    auto send = [&](size_t size) {
        if (keepDigest)
            digest.Add(buffer.data(), qint64(size));
        for (size_t sent = 0; sent < size;) {
            if (!WaitFor(out, POLLOUT, stop)) {
                result.stopped = true;
                return false;
            }
            const ssize_t put = ::write(out, buffer.data() + sent, size - sent);
            if (put < 0) {
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                result.error =
                    QStringLiteral("Writing the image failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
                return false;
            }
            sent += size_t(put);
        }
        account(qint64(size));
        return true;
    };
    // Bytes that go from `in` to `out` inside the kernel (splice), never read here: all of
    // them without a filter, else the runs the filter leaves as they are. Not when a digest
    // is kept, which must see every byte.
    bool splicing = !keepDigest;
    qint64 run = 0;        // bytes left of the current run
    qint64 runSectors = 0; // its length, told to the filter when it is done
    for (;;) {
        if (splicing && held == 0 && run == 0) {
            runSectors = filter ? filter->PassThrough() : 0;
            run = filter ? runSectors * StableImageFilter::kSector : std::numeric_limits<qint64>::max();
        }
        if (splicing && run > 0) {
            if (!WaitFor(in, POLLIN, stop)) {
                result.stopped = true;
                break;
            }
            const ssize_t moved = ::splice(in, nullptr, out, nullptr, size_t(std::min<qint64>(run, 1 << 20)),
                                           SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
            if (moved == 0)
                break; // the maker closed its end
            if (moved < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN) { // the output is full (a pipe), or the input was drained
                    if (!WaitFor(out, POLLOUT, stop)) {
                        result.stopped = true;
                        break;
                    }
                    continue;
                }
                if ((errno == EINVAL || errno == ENOSYS) &&
                    (!filter || run == runSectors * StableImageFilter::kSector)) {
                    splicing = false; // the output takes no splice: everything is read and written
                    run = 0;
                    continue;
                }
                result.error = QStringLiteral("Writing the image failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
                break;
            }
            run -= moved;
            account(qint64(moved));
            if (run == 0 && filter)
                filter->Skip(runSectors);
            continue;
        }
        if (!WaitFor(in, POLLIN, stop)) {
            result.stopped = true;
            break;
        }
        // Up to the next run the filter lets by, so that the run starts at a buffer's start.
        size_t want = buffer.size() - held;
        if (filter && splicing) {
            const qint64 toRun = filter->SectorsToPassThrough();
            if (toRun > 0)
                want = size_t(std::clamp<qint64>(toRun * StableImageFilter::kSector - qint64(held), 1, qint64(want)));
        }
        const ssize_t got = ::read(in, buffer.data() + held, want);
        if (got == 0) {
            send(held); // the maker closed its end: a last part sector goes as it is
            break;
        }
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            result.error = QStringLiteral("Reading the image failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            break;
        }
        const size_t have = held + size_t(got);
        const size_t ready = filter ? have / StableImageFilter::kSector * StableImageFilter::kSector : have;
        if (filter)
            filter->Filter(buffer.data(), qint64(ready / StableImageFilter::kSector));
        if (!send(ready))
            break;
        held = have - ready;
        std::memmove(buffer.data(), buffer.data() + ready, held);
    }
    if (keepDigest)
        result.digest = digest.Result();
    return result;
}

RelayResult StabilizeImageFile(int fd, StableImageFilter& filter, const platform::CancelToken& stop) {
    RelayResult result;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.error = QStringLiteral("Reading the image failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return result;
    }
    const qint64 sectors = qint64(st.st_size) / StableImageFilter::kSector;
    constexpr qint64 kRun = 256; // sectors read at a time where the filter must look
    std::vector<char> buffer(size_t(kRun) * StableImageFilter::kSector);
    while (filter.Next() < sectors) {
        if (stop.IsCancelled()) {
            result.stopped = true;
            return result;
        }
        if (const qint64 pass = std::min(filter.PassThrough(), sectors - filter.Next()); pass > 0) {
            filter.Skip(pass);
            continue;
        }
        qint64 count = std::min(kRun, sectors - filter.Next());
        if (const qint64 toPass = filter.SectorsToPassThrough(); toPass > 0)
            count = std::min(count, toPass);
        const off_t at = off_t(filter.Next() * StableImageFilter::kSector);
        const size_t size = size_t(count * StableImageFilter::kSector);
        if (::pread(fd, buffer.data(), size, at) != ssize_t(size)) {
            result.error = QStringLiteral("Reading the image failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return result;
        }
        const std::vector<char> before(buffer.begin(), buffer.begin() + std::ptrdiff_t(size));
        filter.Filter(buffer.data(), count);
        if (std::memcmp(before.data(), buffer.data(), size) != 0 && ::pwrite(fd, buffer.data(), size, at) != ssize_t(size)) {
            result.error = QStringLiteral("Writing the image failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return result;
        }
    }
    result.bytes = qint64(st.st_size);
    return result;
}

} // namespace disc
