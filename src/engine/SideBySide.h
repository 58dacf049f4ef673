#pragma once
// Titles encoded side by side: how many encoders a machine keeps busy at once, and the merge
// of their pings into the pings of one run in order, so the bar still rises as one.
#include "engine/Pinger.h"

#include <mutex>
#include <vector>

class ConvertFileTask;

// The MPEG-2 encoder keeps about one and a half cores busy: `cores` / 1.5, rounded up (a core
// left half idle is worth a second encoder), at most `tasks`; 1 with one core or one task.
int SideBySideEncodes(int cores, int tasks);

// Receives the pings of tasks running at once on several threads (each thread names its task
// with SetCurrentTask before running it) and hands `receiver` the pings of one run that
// converts the same files one after another: a file's end when the files' finished parts add
// up to one more whole file, and the percentage of the part beyond. Thread-safe; the receiver
// is called by one thread at a time. The tasks must outlive it.
class SideBySidePings : public PingReceiver {
public:
    SideBySidePings(PingReceiver* receiver, std::vector<ConvertFileTask>& tasks);
    // The task the calling thread runs from now on.
    static void SetCurrentTask(int index);

    int OnPing(int value, Pinger* sender) override;

private:
    void Forward(); // under m_lock

    PingReceiver* m_receiver;
    std::vector<ConvertFileTask>& m_tasks;
    std::vector<int> m_percent; // of each task, 0..100
    ProgressPinger m_progress;  // the sender of the merged percentages
    int m_ended = 0;            // whole files handed on as ended
    int m_lastPercent = -1;
    bool m_begun = false;
    std::mutex m_lock;
};
