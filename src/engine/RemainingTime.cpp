#include "engine/RemainingTime.h"

#include <algorithm>

namespace {

// A kind's rate counts as measured after this much time in its steps.
constexpr double kMeasuredAfterSeconds = 0.5;

double ExpectedRate(StepKind kind) {
    switch (kind) {
    case StepKind::Disk: return kExpectedDiskBytesPerSecond;
    case StepKind::Burn: return kExpectedBurnBytesPerSecond;
    case StepKind::Encoder: break;
    }
    return kExpectedEncoderSpeed;
}

// What it costs to start the encoder on a file, to draw a DVD menu and start the authoring
// tools, to start the image writer, and to lead in and close a burned disc.
constexpr double kEncoderStartSeconds = 0.5;
constexpr double kAuthoringStartSeconds = 0.75;
constexpr double kImageStartSeconds = 0.5;
constexpr double kBurnStartSeconds = 30.0;

} // namespace

void RemainingTime::Begin(std::vector<JobStep> steps, double now) {
    m_steps = std::move(steps);
    m_progress.assign(m_steps.size(), Progress());
    m_current = 0;
    m_begin = now;
    m_last = now;
    m_moved = false;
    if (!m_progress.empty())
        m_progress[0].started = now;
}

void RemainingTime::End() {
    m_steps.clear();
    m_progress.clear();
}

void RemainingTime::Update(double bar, double now) {
    if (m_steps.empty())
        return;
    if (bar < m_steps[size_t(m_current)].barFrom - 0.5) {
        End();
        return;
    }
    // The bar at a step's end belongs to that step; it moves on once the bar is past the next
    // step's start, or stands at it again after the step was complete.
    int step = m_current;
    while (step + 1 < int(m_steps.size())) {
        const double next = m_steps[size_t(step) + 1].barFrom;
        const bool complete = step == m_current && m_progress[size_t(step)].fraction >= 1.0;
        if (bar > next || (bar >= next && complete))
            ++step;
        else
            break;
    }
    // A step ends when the bar was last seen in it: what follows belongs to the next one
    // (starting the encoder, drawing a menu).
    for (int k = m_current; k < step; ++k) {
        m_progress[size_t(k)].fraction = 1.0;
        m_progress[size_t(k)].ended = m_last;
        m_progress[size_t(k) + 1].started = m_last;
    }
    m_current = step;
    const JobStep& s = m_steps[size_t(step)];
    const double span = s.barTo - s.barFrom;
    const double fraction = span > 0 ? std::clamp((bar - s.barFrom) / span, 0.0, 1.0) : 1.0;
    Progress& p = m_progress[size_t(step)];
    if (p.movedAt < 0 && fraction > 0.0) {
        p.movedAt = now;
        p.movedFrom = fraction;
    }
    p.fraction = std::max(p.fraction, fraction);
    m_last = std::max(m_last, now);
    if (bar > m_steps.front().barFrom)
        m_moved = true;
}

bool RemainingTime::PlansFrom(double bar) const {
    return std::any_of(m_steps.begin(), m_steps.end(), [bar](const JobStep& s) { return s.barFrom >= bar; });
}

double RemainingTime::Rate(StepKind kind) const {
    double work = 0.0;
    double seconds = 0.0;
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        const Progress& p = m_progress[i];
        if (m_steps[i].kind != kind || p.movedAt < 0)
            continue;
        const double end = p.ended >= 0 ? p.ended : m_last;
        work += (p.fraction - p.movedFrom) * m_steps[i].work;
        seconds += std::max(end - p.movedAt, 0.0);
    }
    if (seconds >= kMeasuredAfterSeconds && work > 0.0)
        return work / seconds;
    return ExpectedRate(kind);
}

double RemainingTime::StartSeconds(const JobStep& step) const {
    // What the steps of its kind took before they moved, when one has; else the expected.
    double total = 0.0;
    int count = 0;
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        const Progress& p = m_progress[i];
        if (m_steps[i].kind == step.kind && p.movedAt >= 0 && p.started >= 0) {
            total += p.movedAt - p.started;
            ++count;
        }
    }
    return count > 0 ? total / count : step.fixedSeconds;
}

double RemainingTime::ExpectedSeconds(const JobStep& step) const {
    return StartSeconds(step) + step.work / Rate(step.kind);
}

std::optional<double> RemainingTime::SecondsLeft() const {
    if (m_steps.empty() || !m_moved || m_last - m_begin < kTimeLeftAfterSeconds)
        return std::nullopt;
    const JobStep& step = m_steps[size_t(m_current)];
    const Progress& p = m_progress[size_t(m_current)];
    // The rest of the current step at its kind's pace (its own and that of the earlier steps
    // of its kind, so a slow start of one file does not count for the whole of it).
    double left;
    if (p.movedAt >= 0)
        left = (1.0 - p.fraction) * step.work / Rate(step.kind);
    else
        left = std::max(ExpectedSeconds(step) - (m_last - p.started), step.work / Rate(step.kind));
    for (std::size_t i = size_t(m_current) + 1; i < m_steps.size(); ++i)
        left += ExpectedSeconds(m_steps[i]);
    return std::max(left, 0.0);
}

std::vector<JobStep> ExtractJobSteps(double bytes, double seconds) {
    return {{0.0, 50.0, StepKind::Disk, bytes, 0.0},
            {50.0, 100.0, StepKind::Encoder, std::max(seconds, 1.0), kEncoderStartSeconds}};
}

std::vector<JobStep> ConversionRunSteps(const std::vector<double>& seconds, double barShare, double dvdBytes,
                                        bool burn) {
    std::vector<JobStep> steps;
    const double n = double(std::max<std::size_t>(seconds.size(), 1));
    for (std::size_t i = 0; i < seconds.size(); ++i)
        steps.push_back({100.0 * barShare * double(i) / n, 100.0 * barShare * double(i + 1) / n, StepKind::Encoder,
                         std::max(seconds[i], 1.0), kEncoderStartSeconds});
    if (dvdBytes > 0.0) {
        // The authoring tools read the MPEG files and write the disc's video files, mostly
        // from and into the page cache.
        steps.push_back({75.0, 85.0, StepKind::Disk, 1.5 * dvdBytes, kAuthoringStartSeconds});
        steps.push_back(burn ? JobStep{85.0, 95.0, StepKind::Burn, dvdBytes, kBurnStartSeconds}
                             : JobStep{85.0, 95.0, StepKind::Disk, dvdBytes, kImageStartSeconds});
    }
    return steps;
}
