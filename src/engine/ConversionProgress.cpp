#include "engine/ConversionProgress.h"

#include "engine/ConvertTaskList.h"
#include "shell/Log.h"

namespace {
constexpr int kDvdFormat = 4;
constexpr int kFirstDiscFormat = 4;
constexpr int kLastDiscFormat = 6;
} // namespace

double ConversionBarShare(int format, bool secondEngine) {
    const bool leavesAQuarter =
        secondEngine ? format >= kFirstDiscFormat && format <= kLastDiscFormat : format == kDvdFormat;
    return leavesAQuarter ? 0.75 : 1.0;
}

void ConversionProgress::BeginRun(int fileCount) {
    WriteLog(L"ConversionProgress::BeginRun %d", fileCount);
    m_currentFile = 1;
    m_fileCount = fileCount;
    m_cancelled = false;
    SetBar(0);
    SetStatus(QStringLiteral("Completed: 0.00%"));
}

void ConversionProgress::SetBar(int position) {
    m_bar = position;
    m_position = position;
    if (m_hooks.setBar)
        m_hooks.setBar(position);
}

void ConversionProgress::SetStatus(const QString& text) {
    m_status = text;
    if (m_hooks.setStatus)
        m_hooks.setStatus(text);
}

int ConversionProgress::OnPingMessage(int value, Pinger* sender) {
    if (dynamic_cast<ProgressPinger*>(sender)) {
        OnPercentage(value);
    } else if (dynamic_cast<ConvertFileTask*>(sender)) {
        if (value == end_converting)
            ++m_currentFile;
    } else if (dynamic_cast<ConvertTaskList*>(sender)) {
        if (!m_cancelled)
            OnRunEnd();
    }
    return 0;
}

void ConversionProgress::OnPercentage(int percent) {
    int overall;
    if (m_extract) {
        overall = percent / 2 + 50;
        if (!(m_position < overall && overall < 100))
            return;
    } else {
        const int n = m_fileCount > 0 ? m_fileCount : 1;
        const int share = FullScale / n;
        const int i = m_currentFile;
        overall = share * (i - 1) + percent / n;
        if (!(share * (i - 1) - 1 <= overall && overall <= share * i + 1 && overall - m_position < share))
            return;
    }
    double shown = overall;
    if (!m_extract)
        shown *= ConversionBarShare(m_outputFormat, false);
    m_bar = static_cast<int>(shown);
    m_position = overall;
    if (m_hooks.setBar)
        m_hooks.setBar(m_bar);
    SetStatus(logfmt::Format(L"%s Completed: %0.2lf%%", m_statusPrefix, shown));
}

void ConversionProgress::OnRunEnd() {
    if (!m_extract) {
        if (m_hooks.conversionTaskEnd)
            m_hooks.conversionTaskEnd();
        return;
    }
    WriteLog(L"delete ripped DVD files");
    SetStatus(QStringLiteral("Clear temporary files..."));
    if (m_hooks.deleteRippedFile)
        m_hooks.deleteRippedFile();
    m_extract = false;
    SetBar(FullScale);
    SetStatus(QStringLiteral("Ready"));
    m_statusPrefix.clear();
    if (m_hooks.extractEnd)
        m_hooks.extractEnd();
}
