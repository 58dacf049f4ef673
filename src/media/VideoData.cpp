/*
 * Builds probe records and turns FFmpeg's raw numbers into the whole, clamped values they hold.
 * Each converter returns 0 or a given fallback for missing or negative input, and holds results at
 * the largest int instead of overflowing.
 */
#include "media/VideoData.h"

#include "shell/Log.h"

#include <limits>

extern "C" {
#include <libavutil/avutil.h>
}

namespace {
// A 64-bit copy of the int limit, so comparisons with 64-bit results do not narrow.
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
}

QString FormatDurationText(int seconds) {
    if (seconds < 0)
        seconds = 0;
    // Hours are not wrapped: 3725 gives "01:02:05" and 360000 gives "100:00:00".
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

VideoData MakeVideoData(int durationSeconds, int audioKbps, int framesPerSecond, const QString& codecName) {
    VideoData data;
    data.durationText = FormatDurationText(durationSeconds);
    data.audioBitRateText = QString::asprintf("%d Kbps", audioKbps);
    data.frameRateText = QString::asprintf("%d fps", framesPerSecond);
    data.codecName = codecName;
    data.duration = durationSeconds;
    data.audioBitRate = audioKbps;
    data.frameRate = framesPerSecond;
    return data;
}

int DurationSecondsFromMicroseconds(std::int64_t microseconds) {
    if (microseconds == AV_NOPTS_VALUE || microseconds < 0)
        return 0;
    // AV_TIME_BASE is FFmpeg's microseconds per second, so 90,500,000 gives 90.
    const std::int64_t seconds = microseconds / AV_TIME_BASE;
    return static_cast<int>(seconds > kIntMax ? kIntMax : seconds);
}

int KilobitsPerSecond(std::int64_t bitsPerSecond) {
    if (bitsPerSecond < 0)
        return 0;
    const std::int64_t kbps = bitsPerSecond / 1000;
    return static_cast<int>(kbps > kIntMax ? kIntMax : kbps);
}

int AudioKbpsFromSize(std::int64_t bytes, double seconds) {
    // The negated test also rejects a NaN duration; 1,000,000 bytes over 62.5 s gives 128.
    if (bytes <= 0 || !(seconds > 0))
        return 0;
    const double kbps = double(bytes) * 8.0 / seconds / 1000.0;
    return kbps >= double(kIntMax) ? static_cast<int>(kIntMax) : static_cast<int>(kbps);
}

QString UnknownBitRateText() { return QStringLiteral("unknown"); }

int WholeFrameRate(int numerator, int denominator, int current) {
    if (denominator == 0)
        return current;
    // Integer division in 64 bits: 30000/1001 gives 29.
    const std::int64_t rate = static_cast<std::int64_t>(numerator) / denominator;
    return rate >= 0 && rate <= kIntMax ? static_cast<int>(rate) : current;
}

int GetTotalDuration(const QList<VideoData>& records) {
    WriteLog(L"CTrovikVideoConverter1Dlg::GetTotalDuration");
    std::int64_t total = 0;
    for (const VideoData& record : records)
        total += record.duration > 0 ? record.duration : 0;
    return static_cast<int>(total > kIntMax ? kIntMax : total);
}
