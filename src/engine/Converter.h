#pragma once
// Converts one input file into one output file; its pings carry percentages.
#include "engine/Pinger.h"

class Converter : public ProgressPinger {
public:
    using ProgressPinger::ProgressPinger;
    ~Converter() override = default;
    virtual void Convert() = 0;
};
