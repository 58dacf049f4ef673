/*
 * Maps the imaging library's step reports to the authoring job's 0..100 and throttles repaints.
 */
#include "disc/DvdJobProgress.h"

#include <algorithm>

double AuthoringPercent(double p, int k, int m) {
    if (m == 0)
        m = 1;
    return std::min(100.0 * (100.0 * k + p) / (100.0 * m), 100.0);
}

bool ShowsAuthoringValue(double v) { return static_cast<long long>(100.0 * v) % 5 == 0; }
