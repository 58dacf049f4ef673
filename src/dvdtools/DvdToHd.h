#pragma once
// Copies the VIDEO_TS files of a DVD-Video source (a drive, a folder or an ISO image) into a
// folder on a hard disk, so that the copy can be burned again. Information and backup files
// are copied whole; video object files of a folder or an image are copied by the kernel from
// where their bytes lie (copy_file_range), a drive's are read through the DVD reader; both
// in runs of one mebibyte, each followed by a progress report (status
// " <source file>", percentage of that file) and the host's event processing. A source whose
// title video is cut short (disc::MissingTitleVideo) is refused before anything is written.
//
// Thread contract: Run works on the calling thread and reports through the host on that
// thread (a host on the window thread, or a forwarding host for a worker). Stop, or raising
// the cancel token given at construction, may happen on any thread, also inside the host's
// ProcessEvents; the file in hand ends after the run of blocks being read, and Run returns
// kStopped.
#include "platform/CancelToken.h"

#include <QString>

#include <cstdint>
#include <functional>

class IJobHost;

namespace dvdtools {

// Results of DVDtoHD::Run.
enum DvdToHdResult : int {
    kDvdToHdCopied = 0,        // all files copied
    kDvdToHdNoDvdVideo = 1,    // the source is no readable DVD-Video
    kDvdToHdStopped = 2,       // stopped by the user during a video file
    kDvdToHdNoDestination = 3, // the destination folder does not exist
    kDvdToHdNoRoom = 4,        // too little free space there, or the source's size is unknown
    kDvdToHdWriteFailed = 5,   // a destination file could not be created or written
    kDvdToHdEncrypted = 6,     // the video is scrambled (CSS); nothing was written
    kDvdToHdReadFailed = 7,    // a file of the source could not be read, or it cannot be played
};

class DVDtoHD {
public:
    // Free bytes available to this user in `folder`; negative when unknown.
    using FreeSpaceProbe = std::function<std::int64_t(const QString& folder)>;

    // `host` receives the progress and processes events; nullptr reports nothing. A copy
    // stops when `cancel` (a job's token) is raised, as after Stop. Neither is owned; both
    // outlive this object.
    explicit DVDtoHD(IJobHost* host = nullptr, const platform::CancelToken* cancel = nullptr);
    virtual ~DVDtoHD() = default;

    // Copies the VIDEO_TS files of `source` into the existing folder `destination` (files of
    // the same name there are replaced). `label` receives the source's volume label. Nothing
    // is written unless the source opens, the destination exists, the whole copy fits in the
    // free space and the video is not scrambled.
    virtual int Run(const QString& source, const QString& destination, QString& label);
    // Logs "DVDtoHD::Stop" and asks a running copy to end (a Stop before Run counts for
    // nothing: Run begins afresh).
    void Stop();

    // The sentence for the user about the last failure (codes 5 to 7); empty otherwise.
    QString ErrorText() const { return m_error; }
    // Replaces the free-space question (tests).
    void SetFreeSpaceProbe(FreeSpaceProbe probe) { m_freeSpace = std::move(probe); }

    // The blocks moved per read: one mebibyte, the step of progress and of a stop.
    static constexpr int kRunBlocks = 512;

private:
    IJobHost* m_host;
    FreeSpaceProbe m_freeSpace;
    platform::CancelToken m_stop; // raised by Stop or with the token given at construction
    QString m_error;
};

} // namespace dvdtools
