#pragma once
// The Convert command's run as one job: the conversion, then for DVD, VCD and SVCD the disc
// job made of the converted files, as the two steps of a sequence. The conversion fills the
// first three quarters of the bar when a disc step may follow (all of it otherwise) and the
// disc job the rest, so the bar only rises; a stop ends the run with the ending of the step
// that was running.
//
// Thread contract: as Job; construct, Start, Cancel and the accessors on the model's thread.
#include "workflow/ConversionJob.h"
#include "workflow/DiscFollowUp.h"

#include <functional>
#include <memory>

class ConversionRun : public SequenceJob {
    Q_OBJECT
public:
    // Makes the conversion step (the model's ConversionJob, reporting through `host`).
    using ConversionMaker = std::function<std::unique_ptr<ConversionJob>(IJobHost& host)>;
    // Makes the disc step after a conversion that went through its list; null: none (the
    // run ends with the conversion's outcome).
    using DiscMaker =
        std::function<std::unique_ptr<Job>(IJobHost& host, const JobOutcome& conversion, const ConversionResult& result)>;

    // `disc` empty: a run without a disc step (the conversion fills the whole bar).
    ConversionRun(IJobHost& host, ConversionMaker conversion, DiscMaker disc, QObject* parent = nullptr);
    ~ConversionRun() override;

    // The conversion step; null before it was made.
    ConversionJob* Conversion() const { return m_conversion; }
    // Valid once the conversion step has ended.
    const ConversionResult& Result() const;
    // The conversion step's outcome (valid once it has ended).
    const JobOutcome& ConversionOutcome() const { return m_conversionOutcome; }
    // A disc step was made (and started).
    bool DiscStepRan() const { return m_discStepRan; }

protected:
    bool GoesOn(int index, const JobOutcome& outcome) override;

private:
    ConversionJob* m_conversion = nullptr;
    JobOutcome m_conversionOutcome;
    bool m_discStepRan = false;
};
