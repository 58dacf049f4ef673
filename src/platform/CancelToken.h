#pragma once
// The stop request of a job or a step: raised by any thread, polled by the workers and by
// the child processes' output loops (ChildProcess.h), so a stop reaches even a silent child.

namespace platform {

// A stop request that any thread may raise (Cancel is also async-signal-safe). It stays
// raised until Reset. Not copyable; it must outlive the runs that poll it.
class CancelToken {
public:
    CancelToken();
    ~CancelToken();
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    void Cancel() noexcept;
    void Reset() noexcept;
    bool IsCancelled() const noexcept;
    // A descriptor that polls readable while the token is raised.
    int PollFd() const noexcept { return m_fd; }

private:
    int m_fd = -1; // eventfd
};

} // namespace platform
