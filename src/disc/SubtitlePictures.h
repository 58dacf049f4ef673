#pragma once
// Subtitles drawn as DVD subpictures: every stretch of time in which the same cues are on
// screen becomes one picture of four colours (transparent, fill, outline, the blend between
// them), drawn by libass as players draw subtitles, inside the TV-safe area of the title's
// frame, with the font fallback of the menus (fontconfig: CJK and other scripts from
// whichever installed font has them). A 16:9 title's pictures are squeezed horizontally so
// they look right once the player stretches the frame. Long cues wrap to at most three lines
// (the font is made smaller until they fit).
//
// Thread contract: a renderer is used by one thread at a time; several may exist at once.
#include "media/SubtitleFile.h"
#include "platform/CancelToken.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct SubtitleFrame {
    int width = 720;
    int height = 576;  // 576 PAL, 480 NTSC
    bool wide = false; // a 16:9 picture stored anamorphic in the frame
};

// The rectangle subtitles stay inside: a tenth of the frame off every edge.
QRect SubtitleSafeArea(const SubtitleFrame& frame);

// Four-colour pictures as spumux takes them.
enum class SubtitleInk : unsigned char { Clear = 0, Fill = 1, Outline = 2, Blend = 3 };

struct SubtitlePicture {
    qint64 startMs = 0;
    qint64 endMs = 0;
    QPoint offset;  // top left on the frame (even coordinates)
    QSize size;     // even height
    std::vector<SubtitleInk> pixels; // row by row
};

// An 8-bit RGBA PNG of a picture: clear pixels transparent, fill white, outline black, blend grey.
QByteArray SubtitlePng(const SubtitlePicture& picture);

// The script libass is given: an SSA/ASS document's own header and events; SubRip and WebVTT
// cues under one style made for the frame.
QString SubtitleAssScript(const SubtitleDocument& document, const SubtitleFrame& frame);

class SubtitleRenderer {
public:
    SubtitleRenderer(const SubtitleDocument& document, const SubtitleFrame& frame);
    ~SubtitleRenderer();
    SubtitleRenderer(const SubtitleRenderer&) = delete;
    SubtitleRenderer& operator=(const SubtitleRenderer&) = delete;

    // Empty when libass could not be set up or the script not read.
    QString Error() const { return m_error; }

    // Every picture, in order of time, without overlaps. Stops early (returning what it has)
    // when `stop` is raised.
    std::vector<SubtitlePicture> Render(const platform::CancelToken* stop = nullptr);
    // The picture on screen at `ms` (an empty size when nothing is).
    SubtitlePicture RenderAt(qint64 ms);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    QString m_error;
    std::vector<std::pair<qint64, qint64>> m_cues;
};

// spumux's description of one subtitle stream: an <spu> per picture, with its image file
// (`images[i]` for `pictures[i]`), forced ones shown even with subtitles off.
QString SpumuxSubtitleXml(const std::vector<SubtitlePicture>& pictures, const QStringList& images, bool pal,
                          bool forced);
