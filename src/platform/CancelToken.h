#pragma once
// The stop request of a job or a step: raised by any thread, polled by the workers and by
// the child processes' output loops (ChildProcess.h), so a stop reaches even a silent child.

namespace platform {

// A stop request that any thread may raise (Cancel is also async-signal-safe). It stays
// raised until Reset. Not copyable; it must outlive the runs that poll it.
//
// A child token (made with a parent) is raised by its own Cancel and also whenever its parent
// is: a part of a job that must be able to stop alone (a producer whose consumer failed) takes
// a child of the job's token. Reset lowers the child's own request only. The parent must
// outlive the child.
class CancelToken {
public:
    CancelToken();
    explicit CancelToken(const CancelToken* parent);
    ~CancelToken();
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    void Cancel() noexcept;
    void Reset() noexcept;
    bool IsCancelled() const noexcept;
    // A descriptor that polls readable while the token (or, for a child, its parent) is raised.
    int PollFd() const noexcept { return m_poll; }

private:
    int m_fd = -1;   // eventfd: this token's own request
    int m_poll = -1; // m_fd, or for a child an epoll set of m_fd and the parent's PollFd
};

} // namespace platform
