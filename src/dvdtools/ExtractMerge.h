#pragma once
// The merge of the Extract command: the main-movie VOB files, in list order, concatenated
// into one file at disk speed. Files of a folder or an image are copied by the kernel
// (copy_file_range) from where their bytes lie; a drive's are read through DvdSource in
// runs of blocks, which refuses scrambled sectors.
//
// Thread contract: MergeInFirstFileThread runs on the merge thread and opens a DvdSource of
// its own there; the listener is called on that thread. StartMergeThread starts that thread;
// its caller joins it. (The conversion of the merge file is the Extract job's next step.)
#include "dvdtools/ExtractSelection.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <thread>

namespace dvdtools {

// Bytes the kernel copies per call for a folder or an image: 8 MiB, a few milliseconds.
constexpr std::int64_t kMergeCopyChunk = 8LL << 20;

// Blocks (2,048 bytes) copied per read: 128 KiB, small enough to stay in the processor's
// cache between the read and the write; a stop request waits at most one run.
constexpr int kMergeRunBlocks = 64;

// The share of the whole Extract job (0..50, the first half of the bar) reached after `done`
// bytes of file `index` (0-based) of `count` files, that file being `size` bytes long:
// (index / count * 100 + done / size * 100 / count) / 2.
double MergeProgress(int index, int count, std::int64_t done, std::int64_t size);

// Passes a rising percentage on only when it has grown by more than 0.01 since the last
// value passed on (the status line would otherwise be rewritten for every block).
class ProgressThrottle {
public:
    bool Accept(double percent);
    double Last() const { return m_last; }

private:
    double m_last = 0.0;
};

enum class CopyEnd { Done, Stopped, ReadFailed, WriteFailed };

// Copies `length` bytes from `offset` of `in` to where `out` stands (its file position), in
// chunks of `chunk` bytes, polling `stop` before each and reporting each chunk's bytes to
// `advance`. The kernel copies when it can (no copy through this process); read and write
// otherwise. `error` receives the errno of a failure; a file shorter than `length` fails as
// a read (EIO).
CopyEnd CopyExtent(int in, std::int64_t offset, std::int64_t length, int out, const std::function<bool()>& stop,
                   const std::function<void(std::int64_t)>& advance, int& error,
                   std::int64_t chunk = kMergeCopyChunk);

struct MergeRequest {
    QString source; // what DvdSource::Open opens: a drive, a DVD-Video folder or an image
    AllMainDVDVideoFiles files;
    QString mergePath; // the merge file, for the log
    // The merge file, open for writing and empty. The merge closes it.
    int mergeFd = -1;
    // Copy the bytes of folders and images directly (PlainExtentOf); false reads every
    // source through the library, as for a drive.
    bool plainCopy = true;
};

struct MergeResult {
    enum class End { Done, Stopped, Failed } end = End::Done;
    QString error;          // for Failed: the sentence for the user
    std::int64_t bytes = 0; // bytes written to the merge file
};

class MergeListener {
public:
    virtual ~MergeListener() = default;
    // Polled before every run of blocks; true ends the merge (Stopped).
    virtual bool MergeStopRequested() = 0;
    // The job's progress (MergeProgress), passed through ProgressThrottle; 50 at the end.
    virtual void OnMergeProgress(double percent) = 0;
};

// Copies every listed file, in order, to the end of the merge file. A file that cannot be
// opened contributes nothing and the merge goes on; a read that fails in the middle of a
// file, a scrambled sector or a failed write ends it (Failed). On a stop the merge file is
// left as it is, for the caller to delete. Always closes request.mergeFd.
MergeResult MergeInFirstFileThread(MergeRequest& request, MergeListener& listener);

// Starts the merge thread (normal priority): it runs MergeInFirstFileThread and then hands
// the result to `ended`, on the merge thread. The caller joins the returned thread.
std::thread StartMergeThread(MergeRequest request, MergeListener& listener,
                             std::function<void(const MergeResult&)> ended);

} // namespace dvdtools
