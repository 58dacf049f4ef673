#pragma once
// The seven output formats of the main window, in index order:
// 0 AVI, 1 MPEG, 2 WMV, 3 RM, 4 DVD, 5 VCD, 6 SVCD.
#include "formats/OutputFormat.h"

#include <array>
#include <memory>

class CRegistry;

class OutputFormats {
public:
    OutputFormats(); // each format with its kind's defaults
    ~OutputFormats();
    OutputFormats(const OutputFormats&) = delete;
    OutputFormats& operator=(const OutputFormats&) = delete;

    static constexpr int Count() { return kFormatCount; }
    // nullptr outside 0..6.
    OutputFormat* Get(int index);
    const OutputFormat* Get(int index) const;

    // Copies the quality slider's step (0..9) into every format.
    void SetVideoQuality(int step);
    // Every format back to its kind's defaults, in index order.
    void ResetToDefaults();
    // Loads or saves every format's stored values, in the store's order:
    // AVI, DVD, VCD, SVCD, WMV, MPEG, RM.
    void UpdateRegistryData(CRegistry& registry);

private:
    std::array<std::unique_ptr<OutputFormat>, kFormatCount> m_formats;
};
