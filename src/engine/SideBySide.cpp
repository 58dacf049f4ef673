/*
 * Runs several conversions at once but shows the window one file at a time. Each worker thread
 * names its task with SetCurrentTask. Under a lock, OnPing keeps each task's highest percentage.
 * Forward turns the sum of those percentages into whole files ended and begun, plus the percentage
 * of the next file.
 */
#include "engine/SideBySide.h"

#include "engine/ConvertFileTask.h"

#include <algorithm>
#include <cmath>

namespace {
thread_local int t_task = -1;
} // namespace

int SideBySideEncodes(int cores, int tasks) {
    if (cores < 2 || tasks < 2)
        return 1;
    // This allows about one encode per one and a half cores: 8 cores and 10 tasks give min(10,
    // ceil(5.33)) = 6.
    return std::min(tasks, int(std::ceil(cores / 1.5)));
}

SideBySidePings::SideBySidePings(PingReceiver* receiver, std::vector<ConvertFileTask>& tasks)
    : m_receiver(receiver), m_tasks(tasks), m_percent(tasks.size(), 0), m_progress(receiver) {}

void SideBySidePings::SetCurrentTask(int index) { t_task = index; }

int SideBySidePings::OnPing(int value, Pinger* sender) {
    std::lock_guard guard(m_lock);
    if (!m_receiver)
        return 0;
    const int task = t_task;
    if (dynamic_cast<ProgressPinger*>(sender)) {
        if (task >= 0 && task < int(m_percent.size()))
            m_percent[std::size_t(task)] = std::max(m_percent[std::size_t(task)], std::clamp(value, 0, 100));
    } else if (dynamic_cast<ConvertFileTask*>(sender)) {
        if (value == end_converting && task >= 0 && task < int(m_percent.size()))
            m_percent[std::size_t(task)] = 100;
        if (value == begin_converting && !m_begun && !m_tasks.empty()) {
            m_begun = true;
            m_receiver->OnPing(begin_converting, &m_tasks.front());
        }
    } else { // the list's own pings pass unchanged
        return m_receiver->OnPing(value, sender);
    }
    Forward();
    return 0;
}

void SideBySidePings::Forward() {
    int sum = 0;
    for (int p : m_percent)
        sum += p;
    // With three tasks at 100, 40 and 70 the sum is 210, so two files count as ended and 10 % is
    // shown for the third, whatever order the tasks actually finished in.
    const int whole = std::min<int>(sum / 100, int(m_tasks.size()));
    while (m_ended < whole) {
        m_receiver->OnPing(end_converting, &m_tasks[std::size_t(m_ended)]);
        ++m_ended;
        m_lastPercent = -1;
        if (m_ended < int(m_tasks.size()))
            m_receiver->OnPing(begin_converting, &m_tasks[std::size_t(m_ended)]);
    }
    const int part = sum - whole * 100;
    if (m_ended < int(m_tasks.size()) && part > m_lastPercent) {
        m_lastPercent = part;
        m_receiver->OnPing(part, &m_progress);
    }
}
