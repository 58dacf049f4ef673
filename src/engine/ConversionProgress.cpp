#include "engine/ConversionProgress.h"

#include "engine/ConvertTaskList.h"
#include "shell/Log.h"

#include <algorithm>
#include <chrono>

namespace {

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

void ConversionProgress::BeginRun(int fileCount) {
    WriteLog(L"ConversionProgress::BeginRun %d", fileCount);
    m_currentFile = 1;
    m_fileCount = fileCount;
    m_cancelled = false;
    m_runStart = m_clock ? m_clock() : SteadySeconds();
    m_position = m_extract ? -1 : 0;
    SetBar(0);
    SetStatus(QStringLiteral("Completed: 0.00%"));
    UpdateDetail(0);
}

QString ConversionProgress::TimeLeftText(int seconds) {
    seconds = std::max(seconds, 1);
    if (seconds < 60)
        return QStringLiteral("about %1 s left").arg(seconds);
    const int minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return QStringLiteral("about %1 min left").arg(minutes);
    return QStringLiteral("about %1 h %2 min left").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void ConversionProgress::UpdateDetail(int overall) {
    const int n = std::max(m_fileCount, 1);
    QString text = QStringLiteral("File %1 of %2").arg(std::clamp(m_currentFile, 1, n)).arg(n);
    const double elapsed = (m_clock ? m_clock() : SteadySeconds()) - m_runStart;
    if (overall >= 2 && overall < FullScale && elapsed >= 3)
        text += QStringLiteral(", ") + TimeLeftText(int(elapsed * (FullScale - overall) / overall + 0.5));
    if (text == m_detail)
        return;
    m_detail = text;
    if (m_hooks.setDetail)
        m_hooks.setDetail(text);
}

void ConversionProgress::SetBar(int position) {
    m_bar = position;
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
        if (value == end_converting) {
            ++m_currentFile;
            if (m_currentFile <= m_fileCount)
                UpdateDetail(m_position);
        }
    } else if (dynamic_cast<ConvertTaskList*>(sender)) {
        if (!m_cancelled)
            OnRunEnd();
    }
    return 0;
}

void ConversionProgress::OnPercentage(int percent) {
    // After Stop the bar and the status line show the cancel; an encoder that reports
    // while it winds down does not bring its percentage back.
    if (m_cancelled)
        return;
    int overall;
    if (m_extract) {
        overall = percent;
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
    // The acceptance window above lets a value pass a little beyond the file's share (an
    // encoder reporting past the probed duration); the display never goes beyond full.
    const double shown = overall < FullScale ? overall : FullScale;
    m_position = overall;
    UpdateDetail(std::min(overall, int(FullScale))); // first: a status line may show it
    if (m_hooks.report) {
        m_hooks.report(shown, m_statusPrefix);
        return;
    }
    SetBar(static_cast<int>(shown));
    SetStatus(logfmt::Format(L"%s Completed: %0.2lf%%", m_statusPrefix, shown));
}

void ConversionProgress::OnRunEnd() {
    m_detail.clear();
    if (m_hooks.setDetail)
        m_hooks.setDetail(m_detail);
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
