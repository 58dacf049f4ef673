#pragma once
// Engine objects report small integers ("pings") to a receiver, the main window.
// What a value means depends on the sender's dynamic type: a ProgressPinger sends the
// completed percentage of the current file, a ConvertFileTask sends begin_converting /
// end_converting, a ConvertTaskList sends list_finished.

class Pinger;

// Ping values of file tasks and task lists.
enum PingValue : int {
    list_finished = 0,    // ConvertTaskList: the run is over (last task ran or it was stopped)
    begin_converting = 2, // ConvertFileTask: a file is about to be converted
    end_converting = 3,   // ConvertFileTask: a file's conversion ended, normally or not
};

// Implemented by the main window. OnPing is called on the sender's (worker) thread and
// must not return before the window has handled the ping: the sender is alive only
// while the call lasts.
class PingReceiver {
public:
    virtual ~PingReceiver() = default;
    virtual int OnPing(int value, Pinger* sender) = 0;
};

class Pinger {
public:
    explicit Pinger(PingReceiver* receiver = nullptr) : m_receiver(receiver) {}
    Pinger(const Pinger&) = default;
    Pinger& operator=(const Pinger&) = default;
    virtual ~Pinger() = default;

    // Hands `value` to the receiver; 0 without a receiver.
    virtual int Ping(int value);

    PingReceiver* GetReceiver() const { return m_receiver; }
    void SetReceiver(PingReceiver* receiver) { m_receiver = receiver; }

private:
    PingReceiver* m_receiver; // not owned, may be null
};

// Marker type: the pings of its objects carry a percentage of the current file.
class ProgressPinger : public Pinger {
public:
    using Pinger::Pinger;
};

// Pings `first` when built and `second` when the scope is left, also by an exception.
class ScopedPing {
public:
    ScopedPing(Pinger& pinger, int first, int second);
    ~ScopedPing();
    ScopedPing(const ScopedPing&) = delete;
    ScopedPing& operator=(const ScopedPing&) = delete;

private:
    Pinger& m_pinger;
    int m_second;
};
