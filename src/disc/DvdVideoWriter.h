#pragma once
// The one road of a DVD-Video folder to a disc or an image file, for the burning library and
// the burning kit alike: genisoimage makes the ISO 9660 + UDF file system. For an image file
// it writes into the file itself (through our descriptor), whose dates, checksums and padding
// are then made the same for the same folder in place (disc/StableImage.h; the files' own
// sectors are not read again). For a recorder it writes into a pipe in a private work folder
// and the bytes pass through this process (made the same likewise, with a digest of all of
// them) into the recorder's track. What was written is then read back (a
// recorder's disc byte for byte against the digest, an image through the DVD reader); only
// then is an image, or a file recorder's file, given its name.
//
// An image and a file recorder's file are written under a pending-output name beside their
// final name (disc/ImageFiles.h) and renamed into place without replacing anything, so a
// stopped, failed or killed write never leaves a file that looks finished.
//
// Threads: WriteDvdVideo runs on the calling thread and calls `events` from it; `cancel` may
// be raised from any thread and ends the write promptly (genisoimage, the relay and the
// recorder at once).
#include "disc/IsoWriter.h"

#include <QString>

#include <functional>

namespace disc {

struct DvdWriteRequest {
    QString root;          // the folder holding VIDEO_TS (DvdVideoRoot)
    DvdVolumeTexts texts;  // label and identification texts of the file system
    QString device;        // a recorder, a file recorder ("stdio:/path"), or kImageFileDevice
    QString imageFolder;   // the image target: "<imageFolder>/<imageBase>.iso", or the next
    QString imageBase;     // free "<imageBase>(N).iso"
    bool verify = true;    // read back what was written
    bool eject = true;     // eject a recorder's disc at the end
};

struct DvdWriteEvents {
    std::function<void(double percent)> progress; // the write, 0..100
    std::function<void()> finalizing;             // the data is written; closing and checking follow
};

struct DvdWriteResult {
    int status = 0;     // a burnstatus code (disc/BurningErrors.h); 0 written
    QString text;       // the failure's words when more than the code's text is known
    QString file;       // the image (or file recorder's file) made
    bool ok() const { return status == 0; }
    bool cancelled() const;
    // `text`, else the code's text with its "%s" filled where the code names a file.
    QString Message() const;
};

DvdWriteResult WriteDvdVideo(const DvdWriteRequest& request, const DvdWriteEvents& events,
                             const platform::CancelToken& cancel);

} // namespace disc
