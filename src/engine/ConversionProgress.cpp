#include "engine/ConversionProgress.h"

#include "engine/ConvertTaskList.h"
#include "shell/Log.h"

#include <QStringList>

#include <algorithm>
#include <chrono>

namespace {

// Output formats from DVD on (DVD, VCD, SVCD) make a disc after the conversion, which then
// fills the first three quarters of the bar.
constexpr int kFirstDiscFormat = 4;
constexpr double kDiscConversionShare = 75.0;

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

double ConversionProgress::Now() const { return m_clock ? m_clock() : SteadySeconds(); }

void ConversionProgress::BeginRun(int fileCount) {
    WriteLog(L"ConversionProgress::BeginRun %d", fileCount);
    m_currentFile = 1;
    m_fileCount = fileCount;
    m_cancelled = false;
    m_position = m_extract ? -1 : 0;
    m_converting = true;
    // Files of equal length over the whole bar, until the run's owner plans its steps.
    m_remaining.Begin(ConversionRunSteps(std::vector<double>(size_t(std::max(fileCount, 1)), 0.0), 1.0), Now());
    SetBar(0);
    SetStatus(QStringLiteral("Completed: 0.00%"));
    UpdateDetail();
}

void ConversionProgress::BeginEstimate(std::vector<JobStep> steps) {
    m_remaining.Begin(std::move(steps), Now());
    UpdateDetail();
}

void ConversionProgress::EndEstimate() {
    m_remaining.End();
    m_converting = false;
    UpdateDetail();
}

void ConversionProgress::OnJobProgress(double bar) {
    m_remaining.Update(bar, Now());
    UpdateDetail();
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

void ConversionProgress::UpdateDetail() {
    QStringList parts;
    if (m_converting && !m_extract) {
        const int n = std::max(m_fileCount, 1);
        parts << QStringLiteral("File %1 of %2").arg(std::clamp(m_currentFile, 1, n)).arg(n);
    }
    if (const std::optional<double> left = m_remaining.SecondsLeft(); left && *left >= 0.5)
        parts << TimeLeftText(int(*left + 0.5));
    const QString text = parts.join(QStringLiteral(", "));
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
                UpdateDetail();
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
    if (m_hooks.report) {
        // The owner places the value in the bar; the estimate follows the bar (OnJobProgress).
        UpdateDetail(); // first: a status line may show it
        m_hooks.report(shown, m_statusPrefix);
        return;
    }
    m_remaining.Update(shown, Now());
    UpdateDetail();
    SetBar(static_cast<int>(shown));
    SetStatus(logfmt::Format(L"%s Completed: %0.2lf%%", m_statusPrefix, shown));
}

void ConversionProgress::OnRunEnd() {
    // The estimate goes on when a disc step follows (its steps are planned after the
    // conversion's share of the bar); else the run's end ends it.
    m_converting = false;
    const bool discFormat = m_outputFormat >= kFirstDiscFormat;
    if (m_extract || !m_remaining.PlansFrom(discFormat ? kDiscConversionShare : double(FullScale)))
        m_remaining.End();
    UpdateDetail();
    if (!m_extract) {
        if (m_hooks.conversionTaskEnd)
            m_hooks.conversionTaskEnd();
        return;
    }
    if (m_hooks.report) {
        // The owner's job reports its own ending (the Extract job deletes its merge file and
        // says so once the conversion has ended): nothing is said or cleared here.
        m_extract = false;
        m_statusPrefix.clear();
        if (m_hooks.extractEnd)
            m_hooks.extractEnd();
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
