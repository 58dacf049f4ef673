/*
 * Drives optical recorders through libburn: it starts the library once, lists drives, reads disc
 * state, erases, writes one data track, reads data back and ejects. Operations that touch a drive
 * take the object's mutex, start the library on demand and grab the drive through GrabbedDrive,
 * whose destructor releases it and hands libburn's queued messages to the log sink. Long jobs run
 * inside libburn; WaitIdle polls the drive status every 50 ms, forwards progress and turns a
 * raised cancel token into a drive cancel. A disc image file appears as libburn's file pseudo
 * drive and counts as a blank or full disc by its size.
 */
#include "platform/LibburnDevices.h"

#include "platform/Volumes.h"

#include <QFile>
#include <QFileInfo>

#include <libburn/libburn.h>

using namespace burn;

#include <atomic>
#include <chrono>
#include <algorithm>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <csignal>
#include <utility>
#include <vector>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

// Read atomically, so SetLibraryLog may switch the sink from another thread while an operation
// drains messages.
std::atomic<LibraryLogSink> g_librarySink{nullptr};

// Hands every queued libburn message to the sink, oldest first.
void DrainLibraryMessages() {
    // Messages are taken even without a sink, so the queue is emptied either way.
    const LibraryLogSink sink = g_librarySink.load();
    char text[BURN_MSGS_MESSAGE_LEN] = {};
    char severity[80] = {};
    int code = 0;
    int osErrno = 0;
    // Severity ALL takes every queued message whatever its level; the loop stops once none is
    // returned.
    while (burn_msgs_obtain(const_cast<char*>("ALL"), &code, text, &osErrno, severity) > 0) {
        if (!sink)
            continue;
        QString line = QStringLiteral("libburn: %1 : %2").arg(QString::fromLatin1(severity),
                                                              QString::fromLocal8Bit(text).trimmed());
        // A nonzero operating-system error code adds its text in parentheses.
        if (osErrno != 0)
            line += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(osErrno)));
        sink(line);
    }
}

// One grabbed drive; released (and ejected when asked) when it goes out of scope.
class GrabbedDrive {
public:
    // Scans for and grabs just this address; on failure get() stays null and the destructor frees
    // only what was allocated.
    explicit GrabbedDrive(const QString& device) {
        QByteArray address = QFile::encodeName(device);
        if (burn_drive_scan_and_grab(&m_info, address.data(), 1) > 0 && m_info)
            m_drive = m_info[0].drive;
    }
    ~GrabbedDrive() {
        // The drive is released before the info array it came from is freed.
        if (m_drive)
            burn_drive_release(m_drive, m_eject ? 1 : 0);
        if (m_info)
            burn_drive_info_free(m_info);
        DrainLibraryMessages(); // every operation grabs a drive: its messages reach the log here
    }
    GrabbedDrive(const GrabbedDrive&) = delete;
    GrabbedDrive& operator=(const GrabbedDrive&) = delete;

    burn_drive* get() const { return m_drive; }
    burn_drive_info* info() const { return m_info; }
    void EjectOnRelease() { m_eject = true; }

    // Waits until the drive's running job has ended; `progress` gets 0..100.
    void WaitIdle(const DeviceProgress& progress, const CancelToken* cancel, bool erasing) {
        // Waits first for the job to leave the spawning state, so the idle test below is not met
        // before the job has begun.
        burn_progress p{};
        while (burn_drive_get_status(m_drive, nullptr) == BURN_DRIVE_SPAWNING)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        bool cancelled = false;
        while (burn_drive_get_status(m_drive, &p) != BURN_DRIVE_IDLE) {
            // Cancel is sent once; the loop then keeps waiting for idle, so WaitIdle returns only
            // after the drive has stopped.
            if (cancel && !cancelled && cancel->IsCancelled()) {
                burn_drive_cancel(m_drive);
                cancelled = true;
            }
            if (progress) {
                // While erasing, p.sector is set against a fixed 65536; while writing, against the
                // job's sector count, and nothing is reported while that is 0. Example: sector
                // 1000 of 4000 gives 25.
                const double whole = erasing ? 65536.0 : double(p.sectors);
                if (whole > 0)
                    progress(std::min(100.0, 100.0 * double(p.sector) / whole));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

private:
    // Array from the scan; its first entry holds the grabbed drive.
    burn_drive_info* m_info = nullptr;
    burn_drive* m_drive = nullptr;
    // Set by EjectOnRelease and read only when the drive is released.
    bool m_eject = false;
};

DeviceResult NoDriveResult(const QString& device) {
    return {DeviceStatus::NoDrive, QStringLiteral("Cannot open the drive %1").arg(device)};
}

// Kinds that can be blanked and written again; QueryDisc calls a disc erasable only when libburn
// agrees and the kind is one of these.
bool IsRewritable(int type) {
    return type == kDiscCdRw || type == kDiscDvdRwRestricted || type == kDiscDvdRwSequential ||
           type == kDiscDvdPlusRw || type == kDiscDvdRam || type == kDiscBdRe || type == kDiscHdDvdRw;
}

// libburn's random-access pseudo drive on a file (role 2).
bool IsFileDrive(burn_drive* drive) { return burn_drive_get_drive_role(drive) == 2; }

// Kinds of disc a recorder writes, from its profile list and its write capability bits.
std::vector<int> WritableKinds(burn_drive* drive, const burn_drive_info& info) {
    // A file pseudo drive writes only to files.
    if (IsFileDrive(drive))
        return {kDiscStdioFile};
    int count = 0;
    int profiles[64] = {};
    char current[64] = {};
    std::vector<int> kinds;
    // A failed profile query yields an empty list.
    if (burn_drive_get_all_profiles(drive, &count, profiles, current) <= 0)
        count = 0;
    for (int i = 0; i < count; ++i) {
        const int type = DiscTypeFromProfile(profiles[i]);
        const bool cd = type == kDiscCdR || type == kDiscCdRw;
        // Read-only kinds, no disc and unknown profiles are dropped; CD kinds also need the drive
        // to report CD-R or CD-RW writing.
        const bool writable = type != kDiscUnknown && type != kDiscCdRom && type != kDiscDvdRom &&
                              type != kDiscBdRom && type != kDiscHdDvdRom && type != kDiscNone;
        if (!writable)
            continue;
        if (cd && !(info.write_cdr || info.write_cdrw))
            continue;
        kinds.push_back(type);
    }
    return kinds;
}

// Distinct from -1 so WriteTrack reports a stop rather than a source error.
constexpr int kOpenCancelled = -2;

// Opens the track for reading. A named pipe is opened without waiting for its writer, and
// then waited on until the writer has sent data or gone, so that a stop (or a writer that
// was stopped before it opened its end) never leaves the burn blocked in open().
// kOpenCancelled when `cancel` was raised while waiting.
int OpenTrack(const QString& path, const CancelToken& cancel) {
    // O_NONBLOCK lets open return at once even on a pipe with no writer yet; it is cleared again
    // below so libburn reads blocking.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    // A regular file polls ready at once, so for it this loop ends on the first pass.
    for (;;) {
        if (cancel.IsCancelled()) {
            ::close(fd);
            return kOpenCancelled;
        }
        pollfd ready{fd, POLLIN, 0};
        // Wakes every 100 ms to look at the token; any returned event, data or hang-up, ends the
        // wait.
        const int n = ::poll(&ready, 1, 100);
        if (n > 0)
            break;
        // An interrupted poll is retried; any other poll error closes the descriptor and fails.
        if (n < 0 && errno != EINTR) {
            ::close(fd);
            return -1;
        }
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Messages drained while no sink is set are dropped.
void SetLibraryLog(LibraryLogSink sink) { g_librarySink.store(sink); }

// Maps a drive profile number to the program's disc kinds; several profiles can share a kind, and
// one not listed becomes kDiscUnknown.
int DiscTypeFromProfile(int profile) {
    switch (profile) {
    case 0x00: return kDiscNone;
    case 0x08: return kDiscCdRom;
    case 0x09: return kDiscCdR;
    case 0x0a: return kDiscCdRw;
    case 0x10: return kDiscDvdRom;
    case 0x11: return kDiscDvdR;
    case 0x12: return kDiscDvdRam;
    case 0x13: return kDiscDvdRwRestricted;
    case 0x14: return kDiscDvdRwSequential;
    case 0x15:
    case 0x16: return kDiscDvdRDl;
    case 0x1a: return kDiscDvdPlusRw;
    case 0x1b: return kDiscDvdPlusR;
    case 0x2a: return kDiscDvdPlusRw; // DVD+RW DL
    case 0x2b: return kDiscDvdPlusRDl;
    case 0x40: return kDiscBdRom;
    case 0x41:
    case 0x42: return kDiscBdR;
    case 0x43: return kDiscBdRe;
    case 0x50: return kDiscHdDvdRom;
    case 0x51: return kDiscHdDvdR;
    case 0x52:
    case 0x53: return kDiscHdDvdRw;
    case 0xffff: return kDiscStdioFile;
    default: return kDiscUnknown;
    }
}

// burn_finish runs only if Start succeeded.
LibburnDevices::~LibburnDevices() {
    if (m_started)
        burn_finish();
}

bool LibburnDevices::Start() {
    if (m_started)
        return true;
    // The program's own crash and interrupt handling stays in charge of signals: libburn has no
    // mode that leaves them alone (its "ignore" mode would make a stop signal do nothing), so
    // every disposition is put back as it was once the library is set up.
    std::vector<std::pair<int, struct sigaction>> saved;
    // Saves each disposition from 1 up to the first real-time signal, leaving out the two that
    // cannot be caught.
    for (int signal = 1; signal < SIGRTMIN; ++signal) {
        struct sigaction action {};
        if (signal != SIGKILL && signal != SIGSTOP && ::sigaction(signal, nullptr, &action) == 0)
            saved.emplace_back(signal, action);
    }
    const bool initialized = burn_initialize() != 0;
    if (initialized)
        burn_set_signal_handling(nullptr, nullptr, 2);
    // Restored whether or not initialisation succeeded.
    for (const auto& [signal, action] : saved)
        ::sigaction(signal, &action, nullptr);
    if (!initialized)
        return false;
    // Nothing is printed; notes and worse are queued for the log (DrainLibraryMessages).
    burn_msgs_set_severities(const_cast<char*>("NOTE"), const_cast<char*>("NEVER"), const_cast<char*>("libburn: "));
    // Set only after success, so a failed Start is tried again on the next call.
    m_started = true;
    return true;
}

std::vector<OpticalDriveId> LibburnDevices::Drives() {
    std::vector<OpticalDriveId> ids;
    const QStringList nodes = ListOpticalDevices();
    if (nodes.isEmpty())
        return ids; // no drive: spare the bus scan
    // Held across the scan, so it never overlaps a grab made by another operation.
    std::lock_guard<std::mutex> guard(m_lock);
    // If the library cannot start, the nodes are still listed, with empty vendor and model.
    if (!Start()) {
        for (const QString& node : nodes)
            ids.push_back({node, {}, {}});
        return ids;
    }
    burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    // The scan is repeated every 50 ms until it returns non-zero.
    while (!burn_drive_scan(&infos, &count))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (unsigned int i = 0; i < count; ++i) {
        char address[BURN_DRIVE_ADR_LEN] = {};
        // Drives whose address cannot be read are left out.
        if (burn_drive_get_adr(&infos[i], address) <= 0)
            continue;
        ids.push_back({QFile::decodeName(address), QString::fromLatin1(infos[i].vendor).trimmed(),
                       QString::fromLatin1(infos[i].product).trimmed()});
    }
    if (infos)
        burn_drive_info_free(infos);
    DrainLibraryMessages();
    // Sorted by device path, so the list order does not depend on the scan.
    std::sort(ids.begin(), ids.end(),
              [](const OpticalDriveId& a, const OpticalDriveId& b) { return a.device < b.device; });
    return ids;
}

int LibburnDevices::InsertedDiscType(const QString& device) {
    const DiscInfo info = QueryDisc(device);
    // A drive that cannot be grabbed, or a library that cannot start, gives kDiscUnknown rather
    // than no disc.
    return info.read ? info.discType : kDiscUnknown;
}

DiscInfo LibburnDevices::QueryDisc(const QString& device) {
    DiscInfo info;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!Start())
        return info;
    GrabbedDrive drive(device);
    if (!drive.get())
        return info;
    // Set once the drive is grabbed; the fields below may still keep their defaults.
    info.read = true;
    const burn_disc_status status = burn_disc_get_status(drive.get());
    int profile = 0;
    char name[80] = {};
    burn_disc_get_profile(drive.get(), &profile, name);
    // An empty tray overrides the profile; otherwise the kind follows the current profile.
    info.discType = status == BURN_DISC_EMPTY ? kDiscNone : DiscTypeFromProfile(profile);
    if (IsFileDrive(drive.get())) {
        // libburn calls a file blank whatever it holds; a file with data is a used disc here,
        // so that nothing is written over it.
        const QFileInfo file(FileRecorderPath(device));
        info.discType = kDiscStdioFile;
        info.state = file.exists() && file.size() > 0 ? DiscState::Full : DiscState::Blank;
        if (info.state == DiscState::Blank)
            info.freeBlocks = qint64(burn_disc_available_space(drive.get(), nullptr) / 2048);
        info.writable = true;
        return info;
    }
    switch (status) {
    case BURN_DISC_EMPTY: info.state = DiscState::Empty; break;
    case BURN_DISC_BLANK: info.state = DiscState::Blank; break;
    case BURN_DISC_APPENDABLE: info.state = DiscState::Appendable; break;
    case BURN_DISC_FULL: info.state = DiscState::Full; break;
    default: info.state = DiscState::Unknown; break;
    }
    // Free space in 2048-byte blocks; 4700000000 bytes give 2294921.
    if (info.state == DiscState::Blank || info.state == DiscState::Appendable)
        info.freeBlocks = qint64(burn_disc_available_space(drive.get(), nullptr) / 2048);
    // Needs both libburn's answer and a rewritable kind, so a closed write-once disc is never
    // offered for erasing.
    info.erasable = burn_disc_erasable(drive.get()) == 1 && IsRewritable(info.discType);
    // Writable when the drive can write the inserted kind; an empty tray's kDiscNone never
    // matches, since WritableKinds drops it.
    for (int kind : WritableKinds(drive.get(), *drive.info()))
        info.writable = info.writable || kind == info.discType;
    return info;
}

std::vector<int> LibburnDevices::WritableDiscTypes(const QString& device) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!Start())
        return {};
    GrabbedDrive drive(device);
    if (!drive.get())
        return {};
    return WritableKinds(drive.get(), *drive.info());
}

DeviceResult LibburnDevices::Erase(const QString& device, bool fast, const DeviceProgress& progress,
                                   const CancelToken& cancel) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!Start())
        return NoDriveResult(device);
    GrabbedDrive drive(device);
    if (!drive.get())
        return NoDriveResult(device);
    const burn_disc_status status = burn_disc_get_status(drive.get());
    if (status == BURN_DISC_EMPTY)
        return {DeviceStatus::NoDisc, QStringLiteral("No disc")};
    if (burn_disc_erasable(drive.get()) != 1)
        return {DeviceStatus::NotWritable, QStringLiteral("The disc is not erasable")};
    // 0 is reported before blanking starts.
    if (progress)
        progress(0);
    burn_disc_erase(drive.get(), fast ? 1 : 0);
    // A running blank cannot be stopped safely; the token is seen when it has ended.
    drive.WaitIdle(progress, nullptr, true);
    // Success is judged by the drive's report after the job, not by the call that started it.
    if (burn_drive_wrote_well(drive.get()) != 1)
        return {DeviceStatus::WriteError, QStringLiteral("Erasing the disc failed")};
    if (progress)
        progress(100);
    // A stop during erasing is reported only afterwards, after the final 100 has been sent.
    if (cancel.IsCancelled())
        return {DeviceStatus::Cancelled, {}};
    return {};
}

DeviceResult LibburnDevices::WriteTrack(const QString& device, const TrackSource& source,
                                        const DeviceProgress& progress, const CancelToken& cancel) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!Start())
        return NoDriveResult(device);
    GrabbedDrive drive(device);
    if (!drive.get())
        return NoDriveResult(device);
    const burn_disc_status status = burn_disc_get_status(drive.get());
    if (status == BURN_DISC_EMPTY)
        return {DeviceStatus::NoDisc, QStringLiteral("No disc")};
    // Only blank or appendable discs are written; a full disc gives NotBlank.
    if (status != BURN_DISC_BLANK && status != BURN_DISC_APPENDABLE)
        return {DeviceStatus::NotBlank, QStringLiteral("The disc is not blank")};
    // An image file with data counts as used, matching QueryDisc, so it is never written over.
    if (IsFileDrive(drive.get()) && QFileInfo(FileRecorderPath(device)).size() > 0)
        return {DeviceStatus::NotBlank, QStringLiteral("The file is not empty")};
    // Space is checked against the whole track before the source is opened, so a pipe's writer is
    // never waited on for a disc too small.
    if (burn_disc_available_space(drive.get(), nullptr) < source.bytes)
        return {DeviceStatus::NoSpace, QStringLiteral("The track does not fit on the disc")};

    const int fd = OpenTrack(source.path, cancel);
    if (fd == kOpenCancelled)
        return {DeviceStatus::Cancelled, {}};
    if (fd < 0)
        return {DeviceStatus::SourceError, QStringLiteral("Cannot open %1").arg(source.path)};
    // The data source owns the descriptor from here on and closes it when freed.
    burn_source* data = burn_fd_source_new(fd, -1, source.bytes);
    if (!data) {
        ::close(fd);
        return {DeviceStatus::SourceError, QStringLiteral("Cannot read the track")};
    }
    // Buffers the fd source in 2048-byte chunks between it and the drive.
    burn_source* fifo = burn_fifo_source_new(data, 2048, 4096, 0); // 8 MB buffer
    if (!fifo) {
        burn_source_free(data);
        return {DeviceStatus::SourceError, QStringLiteral("Cannot buffer the track")};
    }
    // One disc with one session holding one data track fed from the fifo.
    burn_disc* disc = burn_disc_create();
    burn_session* session = burn_session_create();
    burn_disc_add_session(disc, session, BURN_POS_END);
    burn_track* track = burn_track_create();
    burn_track_define_data(track, 0, 0, 1, BURN_MODE1);
    burn_track_set_source(track, fifo);
    burn_session_add_track(session, track, BURN_POS_END);

    burn_write_opts* options = burn_write_opts_new(drive.get());
    // No power calibration, no multi-session, underrun protection on.
    burn_write_opts_set_perform_opc(options, 0);
    burn_write_opts_set_multi(options, 0);
    burn_write_opts_set_underrun_proof(options, 1);
    char reasons[BURN_REASONS_LEN] = {};
    DeviceResult result;
    // libburn picks the write type; when none fits, its reasons text becomes the message.
    if (burn_write_opts_auto_write_type(options, disc, reasons, 0) == BURN_WRITE_NONE) {
        result = {DeviceStatus::NotWritable, QString::fromLocal8Bit(reasons)};
    } else {
        burn_drive_set_speed(drive.get(), 0, 0); // the fastest the disc allows
        burn_disc_write(options, disc);
        drive.WaitIdle(progress, &cancel, false);
        // The token is checked before the drive's verdict, so a stopped burn is Cancelled whatever
        // the drive reports.
        if (cancel.IsCancelled())
            result = {DeviceStatus::Cancelled, {}};
        else if (burn_drive_wrote_well(drive.get()) != 1)
            result = {DeviceStatus::WriteError, QStringLiteral("The drive reported a write error")};
        else if (progress)
            progress(100);
    }
    // Every object is freed whether or not the write ran.
    burn_write_opts_free(options);
    burn_source_free(fifo);
    burn_source_free(data);
    burn_track_free(track);
    burn_session_free(session);
    burn_disc_free(disc);
    return result;
}

DeviceResult LibburnDevices::CloseSession(const QString& device) {
    // WriteTrack writes the session closed (the disc is finalised as it ends); nothing is left open.
    return {};
}

DeviceResult LibburnDevices::Eject(const QString& device) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!Start())
        return NoDriveResult(device);
    GrabbedDrive drive(device);
    if (!drive.get())
        return NoDriveResult(device);
    // A file drive is not ejected; the eject happens when the GrabbedDrive is released on return.
    if (!IsFileDrive(drive.get()))
        drive.EjectOnRelease();
    return {};
}

DeviceResult LibburnDevices::ReadTrack(const QString& device, qint64 bytes,
                                       const std::function<bool(const char*, qint64)>& sink,
                                       const CancelToken& cancel) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!Start())
        return NoDriveResult(device);
    GrabbedDrive drive(device);
    if (!drive.get())
        return NoDriveResult(device);
    // 32 blocks a read: what every drive transfers in one command.
    constexpr qint64 kChunk = 32 * 2048;
    std::vector<char> buffer(kChunk);
    // Reads from byte 0 in 65536-byte steps, the last one shorter. Example: 100000 bytes read
    // 65536, then 34464.
    for (qint64 at = 0; at < bytes;) {
        if (cancel.IsCancelled())
            return {DeviceStatus::Cancelled, {}};
        const qint64 want = std::min(kChunk, bytes - at);
        // A failed or short read ends with the byte position reached, at + got.
        off_t got = 0;
        // bit1: no message of libburn's own for a read error; it is reported here.
        if (burn_read_data(drive.get(), off_t(at), buffer.data(), off_t(want), &got, 2) <= 0 || got != want)
            return {DeviceStatus::SourceError,
                    QStringLiteral("The disc in %1 cannot be read at byte %2").arg(device).arg(at + got)};
        // A sink returning false ends the read early with success, not Cancelled.
        if (!sink(buffer.data(), want))
            break;
        at += want;
    }
    return {};
}

} // namespace platform
