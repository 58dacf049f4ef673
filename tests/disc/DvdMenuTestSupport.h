#pragma once
// Converted DVD files for the disc tests, made once per build with ffmpeg.
#include "support/TestEnv.h"

#include <QString>

namespace disctest {

// A DVD MPEG-2 program stream of `seconds` seconds (PAL or NTSC), as the conversion makes.
inline QString DvdClip(int seconds, bool pal = true, int tone = 440) {
    const QString size = pal ? QStringLiteral("720x576") : QStringLiteral("720x480");
    const QString rate = pal ? QStringLiteral("25") : QStringLiteral("30000/1001");
    return testenv::MakeClip(
        QStringLiteral("dvd_%1_%2s_%3.mpg").arg(pal ? QStringLiteral("pal") : QStringLiteral("ntsc")).arg(seconds).arg(tone),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=%1:rate=%2:duration=%3").arg(size, rate).arg(seconds), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(tone).arg(seconds),
         QStringLiteral("-target"), pal ? QStringLiteral("pal-dvd") : QStringLiteral("ntsc-dvd"),
         QStringLiteral("-aspect"), QStringLiteral("4:3"), QStringLiteral("-shortest")});
}

} // namespace disctest
