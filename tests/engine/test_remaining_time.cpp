// The time a job has left: its steps weighed by their kinds' rates, checked against the
// progress of real runs recorded once (data/*.txt, made with data/record-progress.sh).
#include "engine/RemainingTime.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <cmath>
#include <optional>
#include <vector>

namespace {

struct Recording {
    std::vector<JobStep> steps;
    double begin = -1;
    double end = -1;
    std::vector<std::pair<double, double>> points; // seconds, bar
};

// "plan extract BYTES SECONDS" or "plan dvd|convert SHARE BYTES BURN SECONDS...", then
// "begin T", "T BAR" lines and "end T".
Recording Load(const QString& name) {
    Recording r;
    QFile f(QStringLiteral(TROVIK_SOURCE_DIR "/tests/engine/data/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << name.toStdString();
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QStringList w = QString::fromLatin1(raw).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.isEmpty() || w[0].startsWith(QLatin1Char('#')))
            continue;
        if (w[0] == QLatin1String("plan") && w.value(1) == QLatin1String("extract")) {
            r.steps = ExtractJobSteps(w.value(2).toDouble(), w.value(3).toDouble());
        } else if (w[0] == QLatin1String("plan")) {
            std::vector<double> seconds;
            for (qsizetype i = 5; i < w.size(); ++i)
                seconds.push_back(w[i].toDouble());
            r.steps = ConversionRunSteps(seconds, w.value(2).toDouble(), w.value(3).toDouble(), w.value(4) == "1");
        } else if (w[0] == QLatin1String("begin")) {
            r.begin = w.value(1).toDouble();
        } else if (w[0] == QLatin1String("end")) {
            r.end = w.value(1).toDouble();
        } else if (w.size() == 2) {
            r.points.emplace_back(w[0].toDouble(), w[1].toDouble());
        }
    }
    return r;
}

} // namespace

// Once a fifth of the job's time has gone (and the first few seconds, before which nothing is
// told), the estimate is within 30 % of the time that was really left, or within 2 s in the
// last seconds (the recordings' status lines come about every half second).
TEST(RemainingTime, ReplayedRunsAreWithinThirtyPercentOnceAFifthIsDone) {
    for (const char* name : {"extract-run.txt", "dvd-run.txt", "dvd-run-2.txt"}) {
        SCOPED_TRACE(name);
        const Recording r = Load(QString::fromLatin1(name));
        ASSERT_FALSE(r.steps.empty());
        ASSERT_GE(r.begin, 0);
        ASSERT_GT(r.end, r.begin);
        ASSERT_GT(r.points.size(), 20u);
        RemainingTime estimate;
        estimate.Begin(r.steps, r.begin);
        int checked = 0;
        double worst = 0;
        for (const auto& [t, bar] : r.points) {
            estimate.Update(bar, t);
            // A fifth of the job, and the few seconds before which nothing is told.
            if (t - r.begin < std::max(0.2 * (r.end - r.begin), kTimeLeftAfterSeconds))
                continue;
            const std::optional<double> left = estimate.SecondsLeft();
            ASSERT_TRUE(left) << "nothing told at " << t << " s, bar " << bar;
            const double real = r.end - t;
            EXPECT_LE(std::abs(*left - real), std::max(0.3 * real, 2.0))
                << "at " << t << " s, bar " << bar << ": " << *left << " s told, " << real << " s left";
            worst = std::max(worst, real > 1 ? std::abs(*left - real) / real : 0.0);
            ++checked;
        }
        EXPECT_GT(checked, 10);
        std::printf("%s: %d points checked, worst error %.0f %%\n", name, checked, worst * 100);
    }
}

// Nothing is told before a few seconds of the job or before the bar moves; a step counts at
// its kind's measured pace (the time before a step first moves is its start-up), a kind not
// measured yet at its expected rate.
TEST(RemainingTime, MeasuredPacesExpectedRatesAndNothingTooEarly) {
    RemainingTime estimate;
    EXPECT_FALSE(estimate.SecondsLeft());
    // 200 MB merged, then 100 s of video converted.
    estimate.Begin(ExtractJobSteps(200e6, 100), 0);
    estimate.Update(0, 2);
    EXPECT_FALSE(estimate.SecondsLeft()) << "the bar has not moved";
    estimate.Update(10, 2.5);
    EXPECT_FALSE(estimate.SecondsLeft()) << "too early";
    estimate.Update(25, 5); // 60 MB in the 2.5 s since the merge moved
    ASSERT_TRUE(estimate.SecondsLeft());
    // The rest of the merge at its pace, the conversion at the encoder's expected speed.
    EXPECT_NEAR(*estimate.SecondsLeft(), 100e6 / (60e6 / 2.5) + 0.5 + 100 / kExpectedEncoderSpeed, 0.01);
    estimate.Update(50, 10);
    estimate.Update(55, 12); // the encoder starts in 2 s ...
    estimate.Update(75, 22); // ... and converts 40 s of video in 10 s
    EXPECT_NEAR(*estimate.SecondsLeft(), 50 / 4.0, 0.01);
    // The bar going back (another engine starts over) ends the estimate.
    estimate.Update(10, 23);
    EXPECT_FALSE(estimate.Running());
    EXPECT_FALSE(estimate.SecondsLeft());

    // A DVD run: two files of 20 s, then the authoring and the image at the disk rate expected;
    // the second file starts as slowly as the first.
    estimate.Begin(ConversionRunSteps({20, 20}, 0.75, 10e6), 0);
    estimate.Update(3.75, 1);   // the first file moves after 1 s
    estimate.Update(37.5, 5.5); // and converts at 4 times its speed
    const double authoring = 0.75 + 1.5 * 10e6 / kExpectedDiskBytesPerSecond;
    const double image = 0.5 + 10e6 / kExpectedDiskBytesPerSecond;
    ASSERT_TRUE(estimate.SecondsLeft());
    EXPECT_NEAR(*estimate.SecondsLeft(), 1 + 20 / 4.0 + authoring + image, 0.01);
}
