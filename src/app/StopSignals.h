/*
 * Routes SIGTERM, SIGINT and SIGHUP to a callback on the thread that owns the notifier. The
 * handler writes each signal number as one byte to a non-blocking pipe, and a QSocketNotifier on
 * the read end drains it and calls onSignal once per byte. The pipe ends are static, shared by the
 * handler and the object.
 */
#pragma once
// SIGTERM, SIGINT and SIGHUP as a close request of the window: the handler only writes to
// a pipe; a socket notifier runs `onSignal` on the main thread.
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

class StopSignals {
public:
    explicit StopSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
        // If pipe2 fails, no notifier or handlers are installed and the three signals keep their
        // previous action.
        if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, [this] {
            unsigned char signal = 0;
            // The non-blocking read end lets this loop drain every pending byte and stop when the
            // pipe is empty instead of blocking.
            while (::read(s_pipe[0], &signal, 1) == 1)
                m_onSignal(signal);
        });
        struct sigaction action {};
        action.sa_handler = &StopSignals::Handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(s, &action, nullptr);
    }
    ~StopSignals() {
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            ::signal(s, SIG_DFL);
        delete m_notifier;
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    static void Handler(int signal) {
        // Saving and restoring errno keeps a failing write from changing errno in the interrupted
        // code.
        const int saved = errno;
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] ssize_t n = ::write(s_pipe[1], &byte, 1);
        errno = saved;
    }

    static inline int s_pipe[2] = {-1, -1};
    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};
