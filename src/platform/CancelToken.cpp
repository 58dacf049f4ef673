#include "platform/CancelToken.h"

#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {
namespace {

// Keeps the descriptor at 3 or above (close-on-exec), away from what a child's standard
// streams are made of.
int Raised(int fd) {
    if (fd < 0 || fd > 2)
        return fd;
    const int raised = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return raised;
}

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

} // namespace

CancelToken::CancelToken() : m_fd(Raised(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))), m_poll(m_fd) {}

CancelToken::CancelToken(const CancelToken* parent) : CancelToken() {
    if (!parent)
        return;
    // An epoll set polls readable while any of its members is: one descriptor for both, so
    // every poll of PollFd (the child process loop included) sees either request.
    const int set = Raised(::epoll_create1(EPOLL_CLOEXEC));
    epoll_event own{};
    own.events = EPOLLIN;
    epoll_event inherited{};
    inherited.events = EPOLLIN;
    if (set < 0 || ::epoll_ctl(set, EPOLL_CTL_ADD, m_fd, &own) != 0 ||
        ::epoll_ctl(set, EPOLL_CTL_ADD, parent->PollFd(), &inherited) != 0) {
        // Cannot link: the child starts raised, so the part stops rather than outlive a stop.
        if (set >= 0)
            ::close(set);
        Cancel();
        return;
    }
    m_poll = set;
}

CancelToken::~CancelToken() {
    if (m_poll >= 0 && m_poll != m_fd)
        ::close(m_poll);
    if (m_fd >= 0)
        ::close(m_fd);
}

void CancelToken::Cancel() noexcept {
    // The counter only grows; it stays readable (non-zero) until Reset.
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_fd, &one, sizeof one);
}

void CancelToken::Reset() noexcept {
    std::uint64_t value = 0;
    [[maybe_unused]] ssize_t n = ::read(m_fd, &value, sizeof value);
}

bool CancelToken::IsCancelled() const noexcept { return Readable(m_poll); }

} // namespace platform
