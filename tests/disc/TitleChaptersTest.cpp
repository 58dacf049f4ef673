// Where a title's chapters start: the source's own marks, else a point every N minutes.
#include "disc/TitleChapters.h"

#include <gtest/gtest.h>

namespace {

TEST(TitleChapters, MarksOrEveryNMinutes) {
    using V = std::vector<double>;
    const struct {
        const char* name;
        V marks;
        double seconds;
        int minutes;
        V starts;
    } cases[] = {
        {"12 minutes, every 5", {}, 720, 5, {0, 300, 600}},
        {"exactly 10 minutes: no point in the last second", {}, 600, 5, {0, 300}},
        {"none asked", {}, 720, 0, {0}},
        {"shorter than one step", {}, 200, 5, {0}},
        {"unknown length", {}, -1, 5, {0}},
        {"the source's marks win", {0, 61.5, 130}, 720, 5, {0, 61.5, 130}},
        {"marks not at 0, past the end or too close", {10, 10.2, 700, 800}, 720, 5, {0, 10, 700}},
        {"one mark is no chapter list", {0}, 720, 5, {0, 300, 600}},
        {"marks with an unknown length", {0, 50}, -1, 5, {0, 50}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TitleChapterStarts(c.marks, c.seconds, c.minutes), c.starts) << c.name;
    // A DVD title holds at most 99 chapters.
    EXPECT_EQ(TitleChapterStarts({}, 3 * 3600, 1).size(), 99u);
}

} // namespace
