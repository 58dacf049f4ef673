#include "engine/Pinger.h"

#include "shell/Log.h"

#include <exception>

int Pinger::Ping(int value) {
    if (!m_receiver)
        return 0;
    return m_receiver->OnPing(value, this);
}

ScopedPing::ScopedPing(Pinger& pinger, int first, int second) : m_pinger(pinger), m_second(second) {
    m_pinger.Ping(first);
}

ScopedPing::~ScopedPing() {
    // Runs while an exception may be unwinding: a throwing receiver must not end the program.
    try {
        m_pinger.Ping(m_second);
    } catch (const std::exception& e) {
        WriteLog(L"ScopedPing::~ScopedPing - ping %d failed: %s", m_second, e.what());
    } catch (...) {
        WriteLog(L"ScopedPing::~ScopedPing - ping %d failed", m_second);
    }
}
