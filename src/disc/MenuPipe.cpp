#include "disc/MenuPipe.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Between looks at the reader's progress. dvdauthor reads the menu only after the titles, so
// this wait may last minutes: a few wake-ups a second would do, but each one here may add to
// the build's end.
constexpr int kWaitMs = 5;

QString ErrnoText(const QString& what) {
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

MenuPipe::~MenuPipe() {
    Close();
    if (!m_path.isEmpty())
        ::unlink(QFile::encodeName(m_path).constData());
}

void MenuPipe::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool MenuPipe::Create(const QString& path, QString& error) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkfifo(name.constData(), 0600) != 0) {
        error = ErrnoText(QStringLiteral("cannot make the pipe %1").arg(path));
        return false;
    }
    m_path = path;
    // Read and write: the open does not wait for a reader, and the pipe exists as long
    // as this end is open.
    m_fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        error = ErrnoText(QStringLiteral("cannot open the pipe %1").arg(path));
        return false;
    }
    return true;
}

bool MenuPipe::Feed(const QByteArray& data, const std::function<bool()>& keepGoing, QString& error) {
    if (m_fd < 0) {
        error = QStringLiteral("the pipe is not open");
        return false;
    }
    // Room for the whole file where the system allows it, so one write suffices.
    ::fcntl(m_fd, F_SETPIPE_SZ, int(std::min<qsizetype>(data.size(), 1 << 20)));
    qsizetype written = 0;
    bool ok = true;
    while (ok) {
        if (written < data.size()) {
            const ssize_t n = ::write(m_fd, data.constData() + written, size_t(data.size() - written));
            if (n > 0) {
                written += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                error = ErrnoText(QStringLiteral("cannot write to the pipe %1").arg(m_path));
                ok = false;
                break;
            }
        } else {
            int unread = 0;
            if (::ioctl(m_fd, FIONREAD, &unread) != 0 || unread == 0)
                break; // the reader holds the pipe and has taken everything
        }
        if (!keepGoing()) {
            ok = false;
            break;
        }
        if (written < data.size()) {
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, kWaitMs); // until the reader makes room
        } else {
            ::usleep(kWaitMs * 1000); // the pipe stays writable while the reader drains it
        }
    }
    Close(); // the reader sees the end of the file
    return ok;
}
