// The encoder's "time=" status read from raw output chunks and turned into percentages.
#include "EngineTestSupport.h"

#include "engine/EngineExceptions.h"
#include "engine/FfmpegProcess.h"

using namespace enginetest;

// Each case feeds its chunks in order to one fresh process and expects exactly its percentages.
// The cases show that a split key or value still parses and that only the newest status in a chunk
// counts. Percentages are truncated, not rounded: 21.56 s of 43 s is 50.1 %, giving 50, and 6.99 s
// of 7 s gives 99.
TEST(FfmpegProgress, TimeStatusInChunksBecomesPercentPings) {
    const struct {
        const char* name;
        double duration;
        std::vector<std::string> chunks;
        std::vector<int> percents;
    } cases[] = {
        {"seconds amid counters",
         40,
         {"frame=  538 fps=530 q=2.0 size=   16128kB time=10.00 bitrate=6127.3kbits/s speed=21.3x\r"},
         {25}},
        {"clock form", 43, {"size=     256kB time=00:00:21.56 bitrate= 97.2kbits/s speed=21.3x\r"}, {50}},
        {"hours", 7200, {"time=01:00:00.00 bitrate=1\r"}, {50}},
        {"zero sends nothing", 40, {"time=0.00 bitrate=1\r", "time=00:00:00.00 bitrate=1\r"}, {}},
        {"N/A sends nothing", 40, {"size=N/A time=N/A bitrate=N/A\r"}, {}},
        {"negative sends nothing", 40, {"time=-00:00:00.04 bitrate=1\r"}, {}},
        {"half", 7, {"time=3.5 x"}, {50}},
        {"truncated", 7, {"time=6.99 x"}, {99}},
        {"value cut by the chunk end", 25, {"frame=1 size=1kB time=00:00:1", "2.50 bitrate=1.0\r"}, {50}},
        {"key cut by the chunk end", 10, {"size=1kB ti", "me=00:00:05.00 b"}, {50}},
        {"blanks after the key cut", 10, {"time=  ", " 00:00:02.00\r"}, {20}},
        {"value ended by the end marker",
         10,
         {"time=00:00:08.00", "\r\n<TEST INFO>: Child process ended\r\n"},
         {80}},
        {"newest status of a chunk", 10, {"time=00:00:01.00 x\rframe=2 time=00:00:02.00 x"}, {20}},
        {"unknown duration", 0, {"time=00:00:05.00 x"}, {}},
        {"no duration", -9223372036854.0, {"time=00:00:05.00 x"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReceiver receiver;
        // The parser is driven directly: each chunk goes into WriteStdOut, and the receiver
        // records what it would show.
        FfmpegProcess process("", {}, &receiver, c.duration);
        for (const std::string& chunk : c.chunks)
            process.WriteStdOut(chunk);
        std::vector<int> got;
        // Only percentage pings may come out. Zero, N/A, negative times, and a zero or negative
        // duration all produce none.
        for (const Ping& p : receiver.Pings()) {
            EXPECT_EQ('p', p.kind);
            got.push_back(p.value);
        }
        EXPECT_EQ(c.percents, got);
    }
}

// The token is cancelled before the first chunk, so both a status chunk and the end marker must
// throw, and no ping may get through.
TEST(FfmpegProgress, StopRequestRaisesOnAnyChunk) {
    RecordingReceiver receiver;
    platform::CancelToken stop;
    FfmpegProcess process("", {}, &receiver, 10, &stop);
    stop.Cancel();
    EXPECT_THROW(process.WriteStdOut("time=00:00:01.00 x"), stop_by_user_exception);
    EXPECT_THROW(process.WriteStdOut("\r\n<TEST INFO>: Child process ended\r\n"), stop_by_user_exception);
    EXPECT_TRUE(receiver.Pings().empty());
    // The stop exception shares the base message, and its message-box form adds the copy hint
    // after a blank line.
    try {
        throw stop_by_user_exception();
    } catch (const troviksoft_exception& e) {
        EXPECT_STREQ("stopped by user", e.what());
        EXPECT_EQ("stopped by user\n\nTo copy this error message press Ctrl+C", S(e.MessageBoxText()));
    }
}
