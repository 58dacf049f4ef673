#pragma once
// Moves a disc image from the pipe its maker writes into to where it goes (an image file, or
// the pipe a recorder reads), counting the bytes and keeping a digest of every byte sent.
//
// Threads: Relay runs on its caller's thread until the input ends, `stop` is raised, or the
// output fails; `progress` is called from that thread.
#include <QByteArray>
#include <QString>

#include "platform/CancelToken.h"

#include <functional>

namespace disc {

class StableImageFilter;

struct RelayResult {
    qint64 bytes = 0;  // bytes moved
    QByteArray digest; // of the bytes moved, as they were sent (when asked for)
    bool stopped = false;
    QString error; // the output could not be written (or the input read)
    bool ok() const { return !stopped && error.isEmpty(); }
};

// Reads `in` (a pipe, opened non-blocking) to its end and writes everything to `out` (a file,
// or a non-blocking pipe), through `filter` when given (whole sectors, from the image's
// first), keeping their digest when `digest` is set. Without a digest, what the filter leaves
// as it is (the files' own sectors) is spliced from `in` to `out` in the kernel, never read
// here. `expectedBytes` > 0 gives `progress`
// 0..100. Both descriptors stay open. A wait on either side ends at once when `stop` is
// raised.
RelayResult Relay(int in, int out, qint64 expectedBytes, const std::function<void(double)>& progress,
                  const platform::CancelToken& stop, StableImageFilter* filter = nullptr, bool digest = false);

// Pins the image genisoimage has written whole into the file `fd` (open for reading and
// writing) with `filter`, in place: only the sectors the filter must see are read and
// written back (the descriptors, the directories, the gaps between the files and what
// follows them); the files' own sectors are never read. `bytes` of the result is the
// image's size.
RelayResult StabilizeImageFile(int fd, StableImageFilter& filter, const platform::CancelToken& stop);

// The digest Relay keeps, for comparing what was sent with what reads back.
class ImageDigest {
public:
    ImageDigest();
    ~ImageDigest();
    void Add(const char* data, qint64 size);
    QByteArray Result();

private:
    struct Hash;
    Hash* m_hash;
};

} // namespace disc
