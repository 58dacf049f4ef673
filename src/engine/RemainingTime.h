#pragma once
// How long a job has left. A job is a row of steps over the progress bar, each with an amount
// of work of its kind: bytes moved at disk speed (a merge, authoring, an image), seconds of
// video through the encoder, bytes burned to a disc. A kind's rate is measured while a step
// of that kind runs and then used for its later steps; until then the rate expected of the
// kind stands in. The time left is the rest of the current step at the pace measured in it
// (at its kind's rate while that pace is not known yet) plus the later steps at their kinds'
// rates. Nothing is told until the job has run a few seconds and moved.
//
// A plain value, used on one thread (the window's).
#include <optional>
#include <vector>

enum class StepKind { Disk, Encoder, Burn };

struct JobStep {
    double barFrom = 0.0; // the stretch of the bar the step fills
    double barTo = 100.0;
    StepKind kind = StepKind::Encoder;
    double work = 0.0;         // bytes (Disk, Burn) or seconds of video (Encoder)
    double fixedSeconds = 0.0; // what it costs on top of its work (programs starting, a menu)
};

// The rates a kind is expected to have before one of its steps has been measured.
constexpr double kExpectedDiskBytesPerSecond = 250e6;
constexpr double kExpectedEncoderSpeed = 2.0;         // seconds of video a second
constexpr double kExpectedBurnBytesPerSecond = 5.5e6; // a DVD at 4x
// Nothing is told before the job has run this long.
constexpr double kTimeLeftAfterSeconds = 3.0;

class RemainingTime {
public:
    // A new job of `steps` (in bar order), started at `now` (seconds on any steady clock).
    void Begin(std::vector<JobStep> steps, double now);
    // No job: nothing is told until the next Begin.
    void End();
    bool Running() const { return !m_steps.empty(); }
    // True when a step of the job starts at `bar` or later (a disc step after a conversion).
    bool PlansFrom(double bar) const;

    // The bar stands at `bar` (0..100) at `now`. A bar that goes back before the current
    // step (a run started again another way) ends the estimate.
    void Update(double bar, double now);

    // Seconds left as of the last update; nothing before kTimeLeftAfterSeconds of the job or
    // before the bar has moved, and nothing without a job.
    std::optional<double> SecondsLeft() const;

private:
    struct Progress {
        double started = -1.0;
        double ended = -1.0;
        double fraction = 0.0;
        // The first report of progress inside the step: what came before was its start-up
        // (a program starting, a file probed), not its pace.
        double movedAt = -1.0;
        double movedFrom = 0.0;
    };
    double Rate(StepKind kind) const;
    double StartSeconds(const JobStep& step) const;
    double ExpectedSeconds(const JobStep& step) const;

    std::vector<JobStep> m_steps;
    std::vector<Progress> m_progress;
    int m_current = 0;
    double m_begin = 0.0;
    double m_last = 0.0;
    bool m_moved = false;
};

// The steps of an Extract job: the merge of `bytes` fills the bar's first half at disk speed,
// the conversion of `seconds` of video the second half at the encoder's rate.
std::vector<JobStep> ExtractJobSteps(double bytes, double seconds);

// The steps of a conversion run of files lasting `seconds` each, which fills `barShare` of
// the bar (the whole of it, or 0.75 when a disc step follows); for a DVD run (`dvdBytes` > 0,
// the MPEG data the disc will hold) the authoring (to 85) and the disc image or the burn (to
// 95; the run's end shows 100) follow.
std::vector<JobStep> ConversionRunSteps(const std::vector<double>& seconds, double barShare, double dvdBytes = 0.0,
                                        bool burn = false);
