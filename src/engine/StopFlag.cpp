/*
 * Process-wide stop flag kept in step with its cancel token: setting it cancels the token, and
 * clearing it resets it.
 */
#include "engine/StopFlag.h"

#include "shell/Log.h"

StopFlag& StopFlag::Instance() {
    static StopFlag flag;
    return flag;
}

void StopFlag::Set(bool value) {
    m_value.store(value, std::memory_order_relaxed);
    if (value)
        m_token.Cancel();
    else
        m_token.Reset();
    WriteLog(L"StopFlag set to: %d", value ? 1 : 0);
}
