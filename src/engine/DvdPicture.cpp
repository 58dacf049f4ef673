/*
 * Works out how a source picture fits a DVD, VCD or SVCD frame and how its motion fits a DVD's
 * frame rate, expressed as ffmpeg filter strings. FitDvdPicture chooses the frame aspect and, when
 * the source's shape differs from the frame, scales the picture into it and pads the rest black.
 * FitDvdMotion takes that filter and adds deinterlacing, per-field scaling, field interleaving or
 * telecine depending on the source's field order and rate. Other targets, or an unknown source
 * aspect or rate, get the input back unchanged.
 */
#include "engine/DvdPicture.h"

#include <cmath>
#include <cwchar>

#include <QRegularExpression>

namespace {

constexpr double kWideFrom = 1.55;  // 16:10 (1.6) and wider: 16:9
constexpr double kSameShape = 0.03; // aspects this close are the same shape

// Rounds to the nearest even number: 345.95 halves to 172.97, rounds to 173 and gives 346.
int Even(double v) {
    return int(std::lround(v / 2)) * 2;
}

} // namespace

DvdPictureFit FitDvdPicture(const EncodingParameters& p, double sourceAspect) {
    DvdPictureFit fit{p.aspect, {}};
    const bool dvd = p.targetKind && std::wcscmp(p.targetKind, L"dvd") == 0;
    const bool vcd = p.targetKind && std::wcscmp(p.targetKind, L"vcd") == 0;
    const bool svcd = p.targetKind && std::wcscmp(p.targetKind, L"svcd") == 0;
    if (!(dvd || vcd || svcd) || !(sourceAspect > 0))
        return fit;
    // A video CD has no 16:9 flag: its picture is always shown as 4:3.
    const bool wide = dvd && (p.aspect ? std::wcscmp(p.aspect, L"16:9") == 0 : sourceAspect >= kWideFrom);
    const double frame = wide ? 16.0 / 9 : 4.0 / 3;
    // A 1.78 source against 16/9 (about 1.778) differs by about 0.1%, well inside 3%, so it is
    // used without scaling or bars.
    const bool sameShape = std::fabs(sourceAspect / frame - 1) <= kSameShape;
    if (!p.aspect && wide)
        fit.aspect = L"16:9";
    if (sameShape)
        return fit;
    // A VCD or SVCD always ends as 4:3, even when 16:9 was requested; a DVD keeps the aspect it
    // has.
    if (!fit.aspect || !dvd)
        fit.aspect = L"4:3";
    int w = p.width, h = p.height;
    // With no frame size given: DVD 720, VCD 352, SVCD 480 wide; 576 or 288 tall when the codec
    // name contains pal, else 480 or 240.
    if (w <= 0 || h <= 0) {
        const bool pal = p.videoCodec && std::wcsstr(p.videoCodec, L"pal");
        w = dvd ? 720 : vcd ? 352 : 480;
        h = dvd || svcd ? (pal ? 576 : 480) : (pal ? 288 : 240);
    }
    // The part of the frame the picture takes, the rest black on both sides.
    int cw = w, ch = h;
    // DVD 720x480 in a 4:3 frame from a 1.85 source: ch = Even(640/1.85) = 346, so the filter is
    // scale=720:346,pad=720:480:0:66, since the offset (480-346)/2 = 67 is masked to even.
    if (sourceAspect > frame)
        ch = Even(h * frame / sourceAspect);
    else
        cw = Even(w * sourceAspect / frame);
    fit.filter = QStringLiteral("scale=%1:%2,pad=%3:%4:%5:%6")
                     .arg(cw)
                     .arg(ch)
                     .arg(w)
                     .arg(h)
                     .arg(((w - cw) / 2) & ~1)
                     .arg(((h - ch) / 2) & ~1);
    return fit;
}

namespace {
// Within 0.5% of the target: 30.0 counts as 29.97 (0.1% off), while 24 and 25 do not.
bool Near(double rate, double target) { return std::fabs(rate - target) <= target * 0.005; }
} // namespace

DvdMotionFit FitDvdMotion(const EncodingParameters& p, const QString& pictureFilter, int sourceFieldOrder,
                          double sourceFrameRate) {
    DvdMotionFit fit{kProgressive, pictureFilter};
    if (!p.targetKind || std::wcscmp(p.targetKind, L"dvd") != 0 || !(sourceFrameRate > 0))
        return fit;
    const bool pal = p.videoCodec && std::wcsstr(p.videoCodec, L"pal");
    const double discRate = pal ? 25.0 : 30000.0 / 1001;
    int w = p.width, h = p.height;
    if (w <= 0 || h <= 0) {
        w = 720;
        h = pal ? 576 : 480;
    }
    // The frame's size before a filter that makes fields: scaled later they would mix.
    const QString scaled = pictureFilter.isEmpty() ? QStringLiteral("scale=%1:%2").arg(w).arg(h) : pictureFilter;
    // An interlaced source at the disc rate keeps its field order and has each field scaled
    // separately; at any other rate it is deinterlaced with yadif before scaling and comes out
    // progressive.
    if (sourceFieldOrder == kTopFieldFirst || sourceFieldOrder == kBottomFieldFirst) {
        if (Near(sourceFrameRate, discRate)) {
            fit.fieldOrder = sourceFieldOrder;
            // Each field scaled on its own.
            if (pictureFilter.isEmpty())
                fit.filter = QStringLiteral("scale=%1:%2:interl=1").arg(w).arg(h);
            else
                fit.filter = QString(pictureFilter).replace(QRegularExpression(QStringLiteral("^scale=(\\d+):(\\d+)")),
                                                            QStringLiteral("scale=\\1:\\2:interl=1"));
        } else {
            fit.filter = QStringLiteral("yadif,") + scaled;
        }
        return fit;
    }
    const QString film = pal ? QStringLiteral("telecine=first_field=top:pattern=222222222223")
                             : QStringLiteral("telecine=first_field=top:pattern=23");
    // Progressive at twice the disc rate (50 or about 59.94): each pair of frames is woven into
    // one interlaced frame, top field first.
    if (Near(sourceFrameRate, 2 * discRate)) {
        fit.fieldOrder = kTopFieldFirst;
        fit.filter = scaled + QStringLiteral(",tinterlace=mode=interleave_top");
    } else if (Near(sourceFrameRate, 24000.0 / 1001) || Near(sourceFrameRate, 24.0)) {
        fit.fieldOrder = kTopFieldFirst;
        fit.filter = scaled + QLatin1Char(',') + film;
    }
    // Any other progressive rate returns progressive with the picture filter passed in unchanged,
    // not the default scale.
    return fit;
}
