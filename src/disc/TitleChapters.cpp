#include "disc/TitleChapters.h"

#include <cmath>

namespace {

constexpr int kMaxChapters = 99;
constexpr double kNearEnd = 1.0;   // a chapter needs at least this much of the title after it
constexpr double kNearMark = 0.5;  // marks closer than this to the one before are one point

} // namespace

std::vector<double> TitleChapterStarts(const std::vector<double>& sourceMarks, double titleSeconds, int everyMinutes) {
    std::vector<double> starts{0.0};
    const auto fits = [&](double t) {
        return (titleSeconds < 0 || t < titleSeconds - kNearEnd) && t >= starts.back() + kNearMark &&
               int(starts.size()) < kMaxChapters;
    };
    if (sourceMarks.size() >= 2) {
        for (double t : sourceMarks)
            if (fits(t))
                starts.push_back(t);
        return starts;
    }
    if (everyMinutes <= 0 || titleSeconds < 0)
        return starts;
    for (double t = everyMinutes * 60.0; fits(t); t += everyMinutes * 60.0)
        starts.push_back(t);
    return starts;
}
