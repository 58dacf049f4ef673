// The window's side of the pings: progress arithmetic, acceptance of values, end of run.
#include "EngineTestSupport.h"

#include "engine/ConversionProgress.h"

using namespace enginetest;

namespace {

// For 't' steps the value is begin_converting or end_converting. For 'p' steps it is a percentage
// of the current file.
struct Step {
    char kind; // 'p' percentage, 't' file task
    int value;
};

// The format goes to SetOutputFormat, where 4 marks the DVD cases. Files is passed to BeginRun.
// Bar and status are the expected final values.
struct ProgressCase {
    const char* name;
    int format;
    bool extract;
    int files;
    std::vector<Step> steps;
    int bar;
    const char* status;
};

// One file: begin, the given percentages, end.
std::vector<Step> File(std::initializer_list<int> percents, bool last = false) {
    // With last set, the end ping is left out, so the run stops inside the final file.
    std::vector<Step> steps{{'t', begin_converting}};
    for (int p : percents)
        steps.push_back({'p', p});
    if (!last)
        steps.push_back({'t', end_converting});
    return steps;
}

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

// The bar is an average over the run's files. In the first case, one finished file plus 40 % of
// the second gives (100 + 40) / 2 = 70. A value above 100 shows as 100. In an extract run, 0 is
// shown and 100 is never accepted.
TEST(ConversionProgress, PercentagesBecomeBarAndStatus) {
    const ProgressCase cases[] = {
        {"two files, 40 % of the second", 0, false, 2, Join({File({50, 100}), File({40}, true)}), 70,
         "Converting... Completed: 70.00%"},
        {"three files end at 99", 0, false, 3,
         Join({File({50, 100}), File({50, 100}), File({50, 100}, true)}), 99,
         "Converting... Completed: 99.00%"},
        // The run's own progress: a DVD run's share of the bar is its owner's to place.
        {"DVD single file at 100", 4, false, 1, File({50, 100}, true), 100, "Converting... Completed: 100.00%"},
        {"DVD half way", 4, false, 1, File({50}, true), 50, "Converting... Completed: 50.00%"},
        {"first ping of 100 dropped", 0, false, 1, File({100}, true), 0, "Completed: 0.00%"},
        {"100 accepted after earlier pings", 0, false, 1, File({30, 100}, true), 100,
         "Converting... Completed: 100.00%"},
        {"a value past the end shows 100", 0, false, 1, File({30, 101}, true), 100,
         "Converting... Completed: 100.00%"},
        {"DVD: a value past the end shows 100", 4, false, 1, File({30, 101}, true), 100,
         "Converting... Completed: 100.00%"},
        {"stale 100 of the previous file dropped", 0, false, 2, Join({File({50, 100}), File({100}, true)}),
         50, "Converting... Completed: 50.00%"},
        {"extract: 0 % is shown", 0, true, 1, File({0}, true), 0, "Converting... Completed: 0.00%"},
        {"extract: 100 % never accepted", 4, true, 1, File({0, 98, 100}, true), 98,
         "Converting... Completed: 98.00%"},
        {"DVD with four files reaches 100", 4, false, 4,
         Join({File({50, 100}), File({50, 100}), File({50, 100}), File({50, 100}, true)}), 100,
         "Converting... Completed: 100.00%"},
    };
    // The window tells the two kinds of ping apart by their sender: percentages come from the
    // encoder pinger, begin and end from the file task.
    ProgressPinger encoder;
    ConvertFileTask task(nullptr, "/in", "/out", EncodingParameters{});
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh object, so no case inherits a previous case's file count or last
        // percentage.
        ConversionProgress progress;
        // This starts at -1, so a run that never calls the bar hook fails the comparison even when
        // the expected bar is 0.
        int shownBar = -1;
        progress.SetHooks({.setBar = [&](int v) { shownBar = v; }});
        progress.SetOutputFormat(c.format);
        progress.SetExtract(c.extract);
        progress.BeginRun(c.files);
        progress.SetStatusPrefix("Converting...");
        for (const Step& s : c.steps)
            EXPECT_EQ(
                0, progress.OnPingMessage(s.value, s.kind == 'p' ? static_cast<Pinger*>(&encoder) : &task));
        EXPECT_EQ(c.bar, progress.Bar());
        EXPECT_EQ(c.bar, shownBar);
        EXPECT_EQ(c.status, S(progress.Status()));
    }
}

// A task's begin and end ping move the file counter. The list's finished ping ends the run, and
// which hooks it calls depends on the cancelled and extract flags.
TEST(ConversionProgress, FileTasksCountFilesAndListEndsTheRun) {
    ConvertFileTask task(nullptr, "/in", "/out", EncodingParameters{});
    ConvertTaskList list({}, {}, EncodingParameters{}, nullptr);
    Pinger other;

    ConversionProgress progress;
    std::vector<std::string> calls;
    progress.SetHooks({.setBar = [&](int v) { calls.push_back("bar " + std::to_string(v)); },
                       .setStatus = [&](const QString& t) { calls.push_back("status " + S(t)); },
                       .conversionTaskEnd = [&] { calls.push_back("task end"); },
                       .deleteRippedFile = [&] { calls.push_back("delete ripped"); },
                       .extractEnd =
                           [&] {
                               calls.push_back("extract end");
                               EXPECT_FALSE(progress.IsExtract());
                               EXPECT_TRUE(progress.StatusPrefix().isEmpty());
                           }});
    progress.BeginRun(3);
    progress.OnPingMessage(begin_converting, &task);
    progress.OnPingMessage(end_converting, &task);
    progress.OnPingMessage(end_converting, &other); // unknown senders change nothing
    // One file out of three ended, so the window now stands at the second file.
    EXPECT_EQ(2, progress.CurrentFile());

    calls.clear();
    progress.SetCancelled(true); // Stop already reset the window
    progress.OnPingMessage(list_finished, &list);
    EXPECT_TRUE(calls.empty());

    progress.SetCancelled(false);
    progress.OnPingMessage(list_finished, &list);
    // A plain run ends with the task-end hook alone.
    EXPECT_EQ((std::vector<std::string>{"task end"}), calls);

    calls.clear();
    // An extract run ends with cleanup instead, in this order: status text, ripped-file deletion,
    // full bar, Ready, and the extract-end hook. By the time that hook runs, the extract flag and
    // the prefix have already been reset.
    progress.SetExtract(true);
    progress.SetStatusPrefix("Extracting...");
    progress.OnPingMessage(list_finished, &list);
    EXPECT_EQ((std::vector<std::string>{"status Clear temporary files...", "delete ripped", "bar 100",
                                        "status Ready", "extract end"}),
              calls);
}

// Beside the bar: which file of how many, and the time left once the pace is known.
TEST(ConversionProgress, DetailNamesTheFileAndTheTimeLeft) {
    ProgressPinger encoder;
    ConvertFileTask task(nullptr, "/in", "/out", EncodingParameters{});
    double now = 1000;
    ConversionProgress progress;
    QStringList details;
    progress.SetHooks({.setDetail = [&](const QString& t) { details << t; }});
    // An injected clock makes the elapsed times exact, so each estimate can be compared as text.
    progress.SetClock([&] { return now; });
    progress.BeginRun(3);
    // The file count is shown right after BeginRun, before any ping arrives.
    EXPECT_EQ(progress.Detail(), "File 1 of 3");
    progress.OnPingMessage(begin_converting, &task);
    now += 1;
    progress.OnPingMessage(30, &encoder); // 10 % after 1 s: too early to tell
    EXPECT_EQ(progress.Detail(), "File 1 of 3");
    now += 29;
    progress.OnPingMessage(90, &encoder); // 60 % of the file in 29 s after a start of 1 s
    EXPECT_EQ(progress.Detail(), "File 1 of 3, about 2 min left");
    progress.OnPingMessage(100, &encoder);
    progress.OnPingMessage(end_converting, &task);
    EXPECT_TRUE(progress.Detail().startsWith("File 2 of 3")) << progress.Detail().toStdString();
    progress.OnPingMessage(begin_converting, &task);
    now += 15;
    progress.OnPingMessage(50, &encoder); // the second file moves after 15 s; the rest at the pace so far
    EXPECT_EQ(progress.Detail(), "File 2 of 3, about 1 min left");
    ConvertTaskList list({}, {}, EncodingParameters{}, nullptr);
    // A ping from the list ends the run, clears the detail, and passes the empty text to the hook.
    progress.OnPingMessage(0, &list); // the run ended
    EXPECT_EQ(progress.Detail(), "");
    EXPECT_EQ(details.last(), "");

    // Minutes are rounded to the nearest whole: 89 s is 1.48 min, shown as 1, and 90 s is 1.5 min,
    // shown as 2. Zero is shown as 1 s. A count that rounds to 60 min moves to hours, so 3599 s
    // reads 1 h 00 min and 3930 s (65.5 min, rounded to 66) reads 1 h 06 min.
    const struct {
        int seconds;
        const char* text;
    } times[] = {{0, "about 1 s left"}, {59, "about 59 s left"}, {89, "about 1 min left"},
                 {90, "about 2 min left"}, {3500, "about 58 min left"}, {3599, "about 1 h 00 min left"}, {3930, "about 1 h 06 min left"}};
    for (const auto& t : times)
        EXPECT_EQ(ConversionProgress::TimeLeftText(t.seconds), t.text) << t.seconds;
}
