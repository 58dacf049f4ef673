// Titles encoded side by side: how many at once, and their pings as one run's in order.
#include "EngineTestSupport.h"

#include "engine/ConvertFileTask.h"
#include "engine/SideBySide.h"

using namespace enginetest;

TEST(SideBySide, EncodesAtOnceFollowTheCores) {
    const struct {
        int cores, tasks, expected;
    } cases[] = {{1, 4, 1}, {2, 1, 1}, {2, 4, 2}, {4, 4, 3}, {8, 3, 3}, {16, 20, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, SideBySideEncodes(c.cores, c.tasks)) << c.cores << " cores, " << c.tasks << " tasks";
}

// Two files at once, their percentages interleaved: the receiver sees one file after the
// other, its bar only rising, each end once and in order.
TEST(SideBySide, PingsOfFilesAtOnceRiseAsOneRun) {
    RecordingReceiver receiver;
    std::vector<ConvertFileTask> tasks;
    for (int i = 0; i < 3; ++i)
        tasks.emplace_back(nullptr, QString("in%1").arg(i), QString("out%1").arg(i), EncodingParameters());
    SideBySidePings merged(&receiver, tasks);
    ProgressPinger encoder(&merged);
    const auto as = [&](int task, int value, Pinger* sender) {
        SideBySidePings::SetCurrentTask(task);
        merged.OnPing(value, sender);
    };
    as(0, begin_converting, &tasks[0]);
    as(1, begin_converting, &tasks[1]);
    as(0, 30, &encoder);
    as(1, 40, &encoder); // 0.7 of a file
    as(1, 90, &encoder); // 1.2: the first file's end
    as(1, 100, &encoder);
    as(1, end_converting, &tasks[1]);
    as(1, begin_converting, &tasks[2]);
    as(0, 80, &encoder); // 1.8
    as(0, end_converting, &tasks[0]);
    as(2, 50, &encoder); // 2.5
    as(2, end_converting, &tasks[2]);
    SideBySidePings::SetCurrentTask(-1);
    EXPECT_EQ("t2 p t3 t2 p t3 t2 p t3", receiver.Sequence());
    // Overall: file i of 3 at percent p is (i - 1 + p / 100) / 3; it never goes back.
    double last = -1;
    int file = 0;
    for (const Ping& ping : receiver.Pings()) {
        if (ping.kind == 't' && ping.value == end_converting)
            ++file;
        if (ping.kind != 'p')
            continue;
        const double overall = (file + ping.value / 100.0) / 3;
        EXPECT_GE(overall, last);
        last = overall;
    }
    EXPECT_NEAR(last, 2.5 / 3, 0.01);
}
