/*
 * Turns dvdauthor's STAT lines into a percentage that only rises. Reading the inputs fills the
 * first 90 %, weighted by each input's bytes out of the total; the VOBU fixing pass fills the
 * rest. Feed returns the new percentage, or -1 when a line changes nothing.
 */
#include "disc/DvdImageProgress.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
constexpr double kReadShare = 90.0;
constexpr double kMb = 1024.0 * 1024.0;
} // namespace

DvdImageProgress::DvdImageProgress(std::vector<Input> inputs) : m_inputs(std::move(inputs)) {
    for (const Input& i : m_inputs)
        m_total += i.bytes;
}

double DvdImageProgress::Raise(double p) {
    p = std::clamp(p, 0.0, 100.0);
    // Returns -1 unless the value is strictly higher than before.
    if (p <= m_percent)
        return -1;
    m_percent = p;
    return p;
}

double DvdImageProgress::Feed(const QString& line) {
    static const QRegularExpression processing(QStringLiteral("^STAT: Processing (.*)\\.\\.\\.\\s*$"));
    static const QRegularExpression vobu(QStringLiteral("^STAT: VOBU \\d+ at (\\d+)MB"));
    static const QRegularExpression fixing(QStringLiteral("^STAT: fixing VOBU at \\d+MB \\(\\d+/\\d+, (\\d+)%\\)"));
    // An empty total would divide by zero below.
    if (m_total <= 0)
        return -1;
    if (line.startsWith(QLatin1String("INFO: dvdauthor creating"))) {
        m_startMb = m_lastMb = 0; // a new part counts its megabytes from zero
        return -1;
    }
    if (auto m = processing.match(line); m.hasMatch()) {
        // Bytes of earlier files are fixed in m_doneBefore. The current size comes from an exact
        // path match; an unknown path gets 0, so its VOBU lines add nothing.
        m_doneBefore = std::max(m_doneBefore, m_readBytes);
        const QString path = m.captured(1);
        m_currentSize = 0;
        for (const Input& i : m_inputs)
            if (i.path == path)
                m_currentSize = i.bytes;
        m_readBytes = m_doneBefore;
        m_startMb = m_lastMb;
        return Raise(kReadShare * m_readBytes / m_total);
    }
    if (auto m = vobu.match(line); m.hasMatch()) {
        const double mb = m.captured(1).toDouble();
        // A count below the part's start means the counter restarted.
        if (mb < m_startMb)
            m_startMb = 0;
        m_lastMb = mb;
        // Example: start 100, line at 350 MB, file of 200 MB: min(250 MB, 200 MB) = 200 MB.
        const double inFile = std::min((mb - m_startMb) * kMb, m_currentSize);
        m_readBytes = std::max(m_readBytes, m_doneBefore + inFile);
        return Raise(kReadShare * m_readBytes / m_total);
    }
    if (auto m = fixing.match(line); m.hasMatch()) {
        const double fraction = m_readBytes / m_total;
        // Example: everything read, fixing at 50 %: 90 + 10 × 1 × 0.5 = 95.
        return Raise(kReadShare * fraction + (100.0 - kReadShare) * fraction * m.captured(1).toDouble() / 100.0);
    }
    return -1;
}
