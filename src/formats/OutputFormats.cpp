/*
 * Owns one output format per kind, each at the slot of its kind's index, and forwards set-wide
 * operations to all of them: a quality step, a reset to defaults and loading or saving through one
 * settings key. The objects are made once in the constructor and stay at their slots until the
 * collection is destroyed.
 */
#include "formats/OutputFormats.h"

#include "formats/OutputFormatKinds.h"
#include "shell/Log.h"

OutputFormats::OutputFormats() {
    m_formats[kFormatAVI] = std::make_unique<CPageAVI_Ffmpeg>();
    m_formats[kFormatMPEG] = std::make_unique<CPageMPEG_Ffmpeg>();
    m_formats[kFormatWMV] = std::make_unique<CPageWMV_Ffmpeg>();
    m_formats[kFormatRM] = std::make_unique<CPageRM_Ffmpeg>();
    m_formats[kFormatDVD] = std::make_unique<CPageDVD_Ffmpeg>();
    m_formats[kFormatVCD] = std::make_unique<CPageVCD_Ffmpeg>();
    m_formats[kFormatSVCD] = std::make_unique<CPageSVCD_Ffmpeg>();
}

OutputFormats::~OutputFormats() = default;

OutputFormat* OutputFormats::Get(int index) {
    return index >= 0 && index < kFormatCount ? m_formats[index].get() : nullptr;
}

const OutputFormat* OutputFormats::Get(int index) const {
    return index >= 0 && index < kFormatCount ? m_formats[index].get() : nullptr;
}

void OutputFormats::SetVideoQuality(int step) {
    WriteLog(L"CTrovikVideoConverter1Dlg::SetVideoQuality - only for ffmpeg quality parameter");
    for (auto& format : m_formats)
        format->SetQualityStep(step);
}

void OutputFormats::ResetToDefaults() {
    for (auto& format : m_formats)
        format->ResetToDefaults();
}

void OutputFormats::UpdateRegistryData(CRegistry& registry) {
    // Loops over a fixed list rather than the array, so the store is visited in this order, not by
    // index.
    for (int index : {kFormatAVI, kFormatDVD, kFormatVCD, kFormatSVCD, kFormatWMV, kFormatMPEG, kFormatRM})
        m_formats[index]->UpdateRegistryData(registry);
}
