/*
 * Builds the Convert command's sequence: a conversion step weighted 75 and a disc step weighted 25
 * when a disc maker is given, or else one conversion step weighted 100. The step lambdas record
 * the conversion job, so Result and the disc maker can read its ConversionResult. After the
 * conversion ends, GoesOn decides whether the disc step is made.
 */
#include "workflow/ConversionRun.h"

namespace {
// Returned by Result before the conversion step exists, so callers always get a valid reference.
const ConversionResult kNoResult;
} // namespace

ConversionRun::ConversionRun(IJobHost& host, ConversionMaker conversion, DiscMaker disc, QObject* parent)
    : SequenceJob(host,
                  disc ? std::vector<Step>{{75,
                                            [this, conversion](IJobHost& h, const JobOutcome&) -> std::unique_ptr<Job> {
                                                auto job = conversion(h);
                                                m_conversion = job.get();
                                                return job;
                                            }},
                                           {25,
                                            [this, disc](IJobHost& h, const JobOutcome& done) -> std::unique_ptr<Job> {
                                                // Result() reads the conversion job's result here,
                                                // which is complete because this step is made only
                                                // after the conversion ended and GoesOn let the run
                                                // go on.
                                                auto job = disc(h, done, Result());
                                                // The disc maker may return null, and then no disc
                                                // step counts as run.
                                                m_discStepRan = job != nullptr;
                                                return job;
                                            }}}
                       : std::vector<Step>{{100,
                                            [this, conversion](IJobHost& h, const JobOutcome&) -> std::unique_ptr<Job> {
                                                auto job = conversion(h);
                                                m_conversion = job.get();
                                                return job;
                                            }}},
                  parent) {}

// The steps are torn down here, while this class's members still exist.
ConversionRun::~ConversionRun() { DestroySteps(); }

const ConversionResult& ConversionRun::Result() const { return m_conversion ? m_conversion->Result() : kNoResult; }

bool ConversionRun::GoesOn(int index, const JobOutcome& outcome) {
    // Only the conversion's end is judged, because the disc step is the last one.
    if (index != 0)
        return false;
    // The conversion's outcome is kept for the run's end; the disc follows a list that was
    // gone through, even when some files failed (they are reported with the disc).
    m_conversionOutcome = outcome;
    return Result().listEnded && outcome.end != JobEnd::Stopped;
}
