// A menu of many videos played as a viewer with a remote would: pages, Previous and Next,
// and every video reached with the arrow keys.
#include "DvdMenuTestSupport.h"
#include "DvdNavigator.h"
#include "disc/DvdJobAuthoring.h"
#include "disc/DvdMenuPrepare.h"
#include "support/TestJobHost.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <array>
#include <map>
#include <optional>
#include <queue>
#include <set>

namespace {

// Runs the authoring job in a local event loop and returns the outcome its finished signal
// carries. If the loop is left by the timer instead, a Failed outcome stands in.
JobOutcome Author(const QStringList& entries, const QStringList& files, bool pal, const QString& work) {
    TestJobHost host;
    host.handleEvents = true;
    DvdAuthoringJob job(host, {entries, files, pal, work});
    std::optional<JobOutcome> outcome;
    QEventLoop loop;
    QObject::connect(&job, &Job::finished, &loop, [&](const JobOutcome& o) {
        outcome = o;
        loop.quit();
    });
    // Five minutes (300000 ms). If the timer fires first, the loop quits with `outcome` still
    // empty.
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    job.Start();
    // Start may emit finished before it returns. Entering the loop then would wait out the whole
    // timer.
    if (!outcome)
        loop.exec();
    return outcome.value_or(JobOutcome{JobEnd::Failed, QStringLiteral("the job did not end"), {}});
}

using Key = DvdNavigator::Key;
// A key's index here is the index used in `links` and in `cameFrom`, so a stored index presses the
// same key again.
constexpr Key kKeys[] = {Key::Up, Key::Down, Key::Left, Key::Right};

// Moves the highlight of the menu on screen to `target` with the arrow keys alone: the keys'
// effect on every button is tried first, then the shortest way is pressed.
void MoveTo(DvdNavigator& nav, int target) {
    const int from = nav.CurrentButton();
    std::map<int, std::array<int, 4>> links;
    // Maps the menu as a graph: where each of the four keys leads from each button. Every press
    // moves the highlight, so the button is selected again before each press.
    for (int b = 1; b <= nav.ButtonCount(); ++b) {
        for (int k = 0; k < 4; ++k) {
            ASSERT_TRUE(nav.SelectButton(b));
            ASSERT_TRUE(nav.Press(kKeys[k]));
            links[b][k] = nav.CurrentButton();
        }
    }
    // The route is pressed from the starting button, so the highlight must be put back after the
    // mapping.
    ASSERT_TRUE(nav.SelectButton(from));
    std::map<int, std::pair<int, int>> cameFrom; // button -> (previous button, key)
    std::queue<int> todo;
    todo.push(from);
    // Breadth-first search, so the route found uses the fewest presses. Buttons are numbered from
    // 1, so 0 marks the start as having no predecessor.
    cameFrom[from] = {0, -1};
    while (!todo.empty()) {
        const int b = todo.front();
        todo.pop();
        for (int k = 0; k < 4; ++k)
            if (!cameFrom.count(links[b][k])) {
                cameFrom[links[b][k]] = {b, k};
                todo.push(links[b][k]);
            }
    }
    // The search covers every button only if all of them can be reached from the start; otherwise
    // no route can be built.
    ASSERT_EQ(int(cameFrom.size()), nav.ButtonCount()) << "some buttons cannot be reached from button " << from;
    std::vector<int> keys;
    // Walking back from the target prepends each key, so `keys` ends in pressing order. When the
    // target is already highlighted, no key is pressed.
    for (int b = target; b != from; b = cameFrom[b].first)
        keys.insert(keys.begin(), cameFrom[b].second);
    for (int k : keys)
        ASSERT_TRUE(nav.Press(kKeys[k]));
    ASSERT_EQ(nav.CurrentButton(), target);
}

// Forty videos, more than one page holds. On each page every video button must play its own title
// and then return to that page with the same button highlighted. Previous and Next must lead to
// the neighbouring pages.
TEST(DvdMenuPages, FortyVideosAreAllReachedThroughThePages) {
    const QString clip = disctest::DvdClip(1, false);
    QStringList entries, files;
    for (int i = 1; i <= 40; ++i) {
        entries << QStringLiteral("/home/ann/Videos/Video number %1 of the summer.mp4").arg(i);
        files << clip;
    }
    const QString work = testenv::ScratchDir();
    const JobOutcome o = Author(entries, files, false, work);
    ASSERT_EQ(o.end, JobEnd::Done) << o.message.toStdString();

    const std::vector<int> pages = MenuPageSizes(DvdMenuRequest{work, false, entries, files, {}});
    ASSERT_GT(pages.size(), 1u);
    DvdNavigator nav(work + QStringLiteral("/DVD"));
    ASSERT_TRUE(nav.IsOpen()) << nav.Error().toStdString();
    ASSERT_TRUE(nav.RunToMenu()) << nav.Error().toStdString();
    std::set<int> played;
    int first = 1;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        // A page numbers its video buttons first, then Previous, then Next; 0 means the button is
        // absent. For example, a first page of 20 videos has Next as 21. A later page of 20 has
        // Previous as 21 and, if it is not the last, Next as 22.
        const int previous = p > 0 ? pages[p] + 1 : 0;
        const int next = p + 1 < pages.size() ? pages[p] + (p > 0 ? 2 : 1) : 0;
        ASSERT_EQ(nav.ButtonCount(), pages[p] + (previous ? 1 : 0) + (next ? 1 : 0));
        if (p > 0) // entered through Next: Next again (or Previous on the last page)
            EXPECT_EQ(nav.CurrentButton(), next ? next : previous);
        for (int b = 1; b <= pages[p]; ++b) {
            ASSERT_NO_FATAL_FAILURE(MoveTo(nav, b));
            ASSERT_TRUE(nav.Activate());
            const int title = nav.RunToTitle();
            // Titles run on across pages: `first` is the title behind the current page's first
            // button.
            EXPECT_EQ(title, first + b - 1) << "button " << b;
            played.insert(title);
            if (b == 1) { // MENU during the title leads to its page
                ASSERT_TRUE(nav.PressMenuKey(DvdNavigator::MenuKey::Root)) << nav.Error().toStdString();
                ASSERT_TRUE(nav.RunToMenu()) << nav.Error().toStdString();
                EXPECT_EQ(nav.ButtonCount(), pages[p] + (previous ? 1 : 0) + (next ? 1 : 0));
                // After MENU, the highlight is expected back on the page's first button, so
                // activating it plays the same title.
                ASSERT_TRUE(nav.Activate()); // the page's first button again
                ASSERT_EQ(nav.RunToTitle(), title);
            }
            // At its end the title returns to its page, its button highlighted.
            ASSERT_TRUE(nav.RunToMenu()) << nav.Error().toStdString();
            ASSERT_EQ(nav.ButtonCount(), pages[p] + (previous ? 1 : 0) + (next ? 1 : 0));
            EXPECT_EQ(nav.CurrentButton(), b);
        }
        if (previous) { // Previous, then Next there: this page again
            ASSERT_NO_FATAL_FAILURE(MoveTo(nav, previous));
            ASSERT_TRUE(nav.Activate());
            ASSERT_TRUE(nav.RunToMenu()) << nav.Error().toStdString();
            // The page before this one is never the last page, so it always has a Next button and
            // `nextThere` is never 0. It has a Previous button only if it is not the first page.
            const size_t before = p - 1;
            const int previousThere = before > 0 ? pages[before] + 1 : 0;
            const int nextThere = pages[before] + (before > 0 ? 2 : 1);
            EXPECT_EQ(nav.ButtonCount(), nextThere);
            EXPECT_EQ(nav.CurrentButton(), previousThere ? previousThere : nextThere);
            ASSERT_NO_FATAL_FAILURE(MoveTo(nav, nextThere));
            ASSERT_TRUE(nav.Activate());
            ASSERT_TRUE(nav.RunToMenu()) << nav.Error().toStdString();
            // Coming back through Next should highlight this page's Next, or its Previous on the
            // last page, as on first entry.
            EXPECT_EQ(nav.CurrentButton(), next ? next : previous);
        }
        if (next) {
            ASSERT_NO_FATAL_FAILURE(MoveTo(nav, next));
            ASSERT_TRUE(nav.Activate());
            ASSERT_TRUE(nav.RunToMenu()) << nav.Error().toStdString();
        }
        // Moves the title count past this page's videos for the next page.
        first += pages[p];
    }
    // The set holds each title once, so 40 means every video was reached and none was counted
    // twice.
    EXPECT_EQ(played.size(), 40u);
}

TEST(DvdMenuPages, MoreVideosThanADvdHoldsAreRefused) {
    // One hundred entries, one over the limit named in the expected message. The names are not
    // real files.
    const QStringList names(100, QStringLiteral("a"));
    const JobOutcome o = Author(names, names, true, testenv::ScratchDir());
    EXPECT_EQ(o.end, JobEnd::Refused);
    EXPECT_TRUE(o.message.contains(QStringLiteral("at most 99 videos"))) << o.message.toStdString();
}

} // namespace
