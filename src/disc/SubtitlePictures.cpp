/*
 * Turns subtitle cues into DVD subpicture data. SubtitleAssScript builds a libass script: either
 * an SSA/ASS document's own, or one default style sized to the frame's safe area.
 * SubtitleRenderer's Impl draws that script with libass into the safe area and reduces the
 * coverage to four inks. Render sweeps the cue times so that each span with an unchanged set of
 * cues becomes one picture. SubtitlePng encodes a picture as a PNG by hand, and SpumuxSubtitleXml
 * lists the pictures with their image files and frame offsets for spumux. A failed setup leaves
 * the renderer with no track, so RenderAt and Render then return nothing.
 */
#include "disc/SubtitlePictures.h"

#include "disc/DvdImageXml.h"

#include <QRect>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>

extern "C" {
#include <ass/ass.h>
}

namespace {

constexpr char kSubtitleFont[] = "DejaVu Sans"; // the menus' face; other scripts through fontconfig
// Script height in units: the safe area's height is mapped onto these 288 units, and the width in
// units follows from the picture's shape (see playResX).
constexpr int kPlayResY = 288;
constexpr int kFontSize = 20;  // of kPlayResY: about 32 lines of 576, 27 of 480
// The limit before RenderAt shrinks the font, checked against LinePixels as a picture height, not
// as a count of text lines.
constexpr int kMaxLines = 3;

// Pixel aspect of the stored frame (width of a pixel over its height) as the TV shows it.
double PixelAspect(const SubtitleFrame& f) {
    // A 720x576 frame at 4:3 gives 1.3333 / 1.25 = 1.0667; marked wide, it gives 1.7778 / 1.25 =
    // 1.4222.
    const double display = f.wide ? 16.0 / 9.0 : 4.0 / 3.0;
    return display / (double(f.width) / double(f.height));
}

// Formats as H:MM:SS.CC with centiseconds truncated, so 3723456 ms gives 1:02:03.45; negative
// times are clamped to 0 first.
QString AssTime(qint64 ms) {
    ms = std::max<qint64>(ms, 0);
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000)
        .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 10) % 100, 2, 10, QLatin1Char('0'));
}

// Left-pads the ASS time with zeros to 11 characters, so 0:00:01.00 becomes 00:00:01.00; a time
// already that long is left unchanged.
QString SpuTime(qint64 ms) { return AssTime(ms).rightJustified(11, QLatin1Char('0')); }

void PutU32(QByteArray& out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// The table-driven CRC-32 that ends every PNG chunk; the table is built once, on the first call.
quint32 Crc32(const QByteArray& data) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (char ch : data)
        c = table[(c ^ quint8(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The length written counts the body only, while the CRC covers the four type bytes and the body
// together.
void PutChunk(QByteArray& out, const char* type, const QByteArray& body) {
    PutU32(out, quint32(body.size()));
    const QByteArray typed = QByteArray(type, 4) + body;
    out += typed;
    PutU32(out, Crc32(typed));
}

} // namespace

QRect SubtitleSafeArea(const SubtitleFrame& frame) {
    // For 720x576 this gives dx 72 and dy 57, so the rectangle is at 72,57 with size 576x462;
    // integer division rounds the margins down.
    const int dx = frame.width / 10, dy = frame.height / 10;
    return QRect(dx, dy, frame.width - 2 * dx, frame.height - 2 * dy);
}

QByteArray SubtitlePng(const SubtitlePicture& picture) {
    // Indexed by each pixel's SubtitleInk value, so the enum must keep its values 0 to 3 in this
    // order.
    static const std::array<std::array<char, 4>, 4> rgba = {{{0, 0, 0, 0},
                                                             {char(255), char(255), char(255), char(255)},
                                                             {0, 0, 0, char(255)},
                                                             {char(128), char(128), char(128), char(255)}}};
    const int w = picture.size.width(), h = picture.size.height();
    QByteArray raw;
    raw.reserve((w * 4 + 1) * h);
    for (int y = 0; y < h; ++y) {
        // Every PNG scanline begins with a filter-type byte. pixels must hold width times height
        // entries.
        raw.append('\0'); // no filter
        for (int x = 0; x < w; ++x)
            raw.append(rgba[size_t(picture.pixels[size_t(y) * w + x])].data(), 4);
    }
    // The fixed PNG signature, followed by the IHDR, IDAT and IEND chunks in the order the format
    // requires.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    PutU32(header, quint32(w));
    PutU32(header, quint32(h));
    // Bit depth 8 and colour type 6 (RGBA), then default compression, default filtering and no
    // interlace.
    header.append(char(8)).append(char(6)).append('\0').append('\0').append('\0'); // 8-bit RGBA
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", qCompress(raw, 9).mid(4)); // qCompress: a length, then a zlib stream
    PutChunk(png, "IEND", {});
    return png;
}

QString SubtitleAssScript(const SubtitleDocument& document, const SubtitleFrame& frame) {
    // SSA/ASS input keeps its own header and styles. Only the events section is rebuilt, and a cue
    // with an empty style gets Default.
    if (document.format == SubtitleFormat::SubStationAlpha) {
        QString script = document.assHeader;
        script += QStringLiteral("\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n");
        for (const SubtitleCue& c : document.cues)
            script += QStringLiteral("Dialogue: 0,%1,%2,%3,,0,0,0,,%4\n")
                          .arg(AssTime(c.startMs), AssTime(c.endMs), c.style.isEmpty() ? QStringLiteral("Default") : c.style,
                               c.text);
        return script;
    }
    const QRect safe = SubtitleSafeArea(frame);
    // The script's own coordinates: square units of the picture as shown.
    const int playResX = int(kPlayResY * safe.width() * PixelAspect(frame) / safe.height() + 0.5);
    // One style: white fill, a black outline of 1.6 units, no shadow, bottom-centre alignment (2),
    // and margins of 6, 6 and 2 units.
    QString script = QStringLiteral(
                         "[Script Info]\nScriptType: v4.00+\nWrapStyle: 0\nScaledBorderAndShadow: yes\n"
                         "PlayResX: %1\nPlayResY: %2\n\n[V4+ Styles]\n"
                         "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
                         "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
                         "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
                         "Style: Default,%3,%4,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1.6,0,"
                         "2,6,6,2,1\n\n[Events]\n"
                         "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n")
                         .arg(playResX)
                         .arg(kPlayResY)
                         .arg(QString::fromLatin1(kSubtitleFont))
                         .arg(kFontSize);
    for (const SubtitleCue& c : document.cues) {
        QString text = c.text;
        // A raw newline would end the Dialogue line, so cue line breaks become \N, ASS's forced
        // break.
        text.replace(QLatin1Char('\n'), QLatin1String("\\N"));
        script += QStringLiteral("Dialogue: 0,%1,%2,Default,,0,0,0,,%3\n").arg(AssTime(c.startMs), AssTime(c.endMs), text);
    }
    return script;
}

// State kept across the renderer's calls: the libass objects, the frame with its safe area, and
// whether the font may be shrunk.
struct SubtitleRenderer::Impl {
    ASS_Library* library = nullptr;
    ASS_Renderer* renderer = nullptr;
    ASS_Track* track = nullptr;
    SubtitleFrame frame;
    QRect safe;
    bool ownStyle = false; // SubRip / WebVTT: our style, whose lines we may count

    // Freed in reverse order of creation, because the track and the renderer both come from the
    // library.
    ~Impl() {
        if (track)
            ass_free_track(track);
        if (renderer)
            ass_renderer_done(renderer);
        if (library)
            ass_library_done(library);
    }

    // The pictures of the events on screen at `ms`, as fill and outline coverage of the safe area.
    SubtitlePicture Draw(qint64 ms) {
        int changed = 0;
        // The canvas is the size of the safe area (set in the constructor), so each image's dst
        // coordinates are relative to its top left.
        ASS_Image* image = ass_render_frame(renderer, track, ms, &changed);
        const int w = safe.width(), h = safe.height();
        std::vector<unsigned char> fill(size_t(w) * h, 0), outline(size_t(w) * h, 0);
        int left = w, top = h, right = -1, bottom = -1;
        for (; image; image = image->next) {
            // Glyph bodies go to the fill layer; every other image type (outline, shadow) goes to
            // the outline layer.
            std::vector<unsigned char>& layer = image->type == ASS_Image::IMAGE_TYPE_CHARACTER ? fill : outline;
            // libass keeps transparency in the colour's low byte, with 0 meaning opaque, so 255
            // minus it gives the opacity.
            const unsigned opacity = 255 - (image->color & 0xff);
            for (int y = 0; y < image->h; ++y) {
                const int fy = image->dst_y + y;
                if (fy < 0 || fy >= h)
                    continue;
                for (int x = 0; x < image->w; ++x) {
                    const int fx = image->dst_x + x;
                    if (fx < 0 || fx >= w)
                        continue;
                    const unsigned a = image->bitmap[y * image->stride + x] * opacity / 255;
                    if (a == 0)
                        continue;
                    unsigned char& c = layer[size_t(fy) * w + fx];
                    // Accumulates coverage as alpha over alpha: c 100 with a 100 gives 100 + 100 *
                    // 155 / 255 = 160, and the result never passes 255.
                    c = static_cast<unsigned char>(c + a * (255 - c) / 255);
                    // Grows the bounding box of every pixel that got any coverage inside the
                    // canvas.
                    left = std::min(left, fx), right = std::max(right, fx);
                    top = std::min(top, fy), bottom = std::max(bottom, fy);
                }
            }
        }
        SubtitlePicture p;
        // Nothing was drawn, so the picture is empty and Render skips it.
        if (right < 0)
            return p;
        // Even corners on the frame: the frame's fields take alternate lines.
        const QPoint origin = safe.topLeft();
        // With origin 72,57, top 10 and bottom 40, y0 is 67 & ~1 = 66 and y1 is 98, a height of
        // 32. An odd span gets one extra row or column.
        int x0 = (origin.x() + left) & ~1, y0 = (origin.y() + top) & ~1;
        int x1 = origin.x() + right + 1, y1 = origin.y() + bottom + 1;
        x1 += (x1 - x0) & 1;
        y1 += (y1 - y0) & 1;
        p.offset = QPoint(x0, y0);
        p.size = QSize(x1 - x0, y1 - y0);
        p.pixels.assign(size_t(p.size.width()) * p.size.height(), SubtitleInk::Clear);
        for (int y = y0; y < y1; ++y) {
            const int sy = y - origin.y();
            // Rounding down can reach one row or column outside the canvas; those pixels stay
            // Clear.
            if (sy < 0 || sy >= h)
                continue;
            for (int x = x0; x < x1; ++x) {
                const int sx = x - origin.x();
                if (sx < 0 || sx >= w)
                    continue;
                const unsigned f = fill[size_t(sy) * w + sx], o = outline[size_t(sy) * w + sx];
                SubtitleInk ink = SubtitleInk::Clear;
                // Fill coverage is checked first: 150 or more gives Fill and 60 to 149 gives
                // Blend. Only below that does outline coverage of 90 or more give Outline.
                if (f >= 150)
                    ink = SubtitleInk::Fill;
                else if (f >= 60)
                    ink = SubtitleInk::Blend;
                else if (o >= 90)
                    ink = SubtitleInk::Outline;
                p.pixels[size_t(y - y0) * p.size.width() + (x - x0)] = ink;
            }
        }
        return p;
    }

    // One line's height in pixels, the font size scaled to the canvas plus a quarter. A 462-pixel
    // safe area gives 20 * 462 / 288 = 32, then 40.
    int LinePixels() const { return kFontSize * safe.height() / kPlayResY * 5 / 4; }
};

SubtitleRenderer::SubtitleRenderer(const SubtitleDocument& document, const SubtitleFrame& frame)
    : m(std::make_unique<Impl>()) {
    // Cue times are copied before libass is set up, so m_cues is filled even when setup fails.
    // Each failure below returns with m_error set and no track.
    m->frame = frame;
    m->safe = SubtitleSafeArea(frame);
    m->ownStyle = document.format != SubtitleFormat::SubStationAlpha;
    for (const SubtitleCue& c : document.cues)
        m_cues.emplace_back(c.startMs, c.endMs);
    m->library = ass_library_init();
    if (!m->library) {
        m_error = QStringLiteral("the subtitle library could not be started");
        return;
    }
    // Discards every libass message.
    ass_set_message_cb(m->library, [](int, const char*, va_list, void*) {}, nullptr);
    ass_set_extract_fonts(m->library, 1);
    m->renderer = ass_renderer_init(m->library);
    if (!m->renderer) {
        m_error = QStringLiteral("the subtitle renderer could not be started");
        return;
    }
    // Frame and storage size both equal the safe area, which is the canvas Draw reads.
    ass_set_frame_size(m->renderer, m->safe.width(), m->safe.height());
    ass_set_storage_size(m->renderer, m->safe.width(), m->safe.height());
    // libass widens glyphs by this factor: the inverse of how much wider than high a stored
    // pixel is shown, so that a stretched frame shows them in their own proportions.
    ass_set_pixel_aspect(m->renderer, 1.0 / PixelAspect(frame));
    // kSubtitleFont is the default family, and fontconfig autodetection supplies fonts for
    // characters it lacks.
    ass_set_fonts(m->renderer, nullptr, kSubtitleFont, ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
    QByteArray script = SubtitleAssScript(document, frame).toUtf8();
    // The script is passed as UTF-8 with no codepage conversion requested.
    m->track = ass_read_memory(m->library, script.data(), size_t(script.size()), nullptr);
    if (!m->track)
        m_error = QStringLiteral("the subtitles could not be read for drawing");
}

SubtitleRenderer::~SubtitleRenderer() = default;

SubtitlePicture SubtitleRenderer::RenderAt(qint64 ms) {
    // No track means setup failed, so an empty picture is returned.
    if (!m->track)
        return {};
    SubtitlePicture p = m->Draw(ms);
    // SSA/ASS scripts keep their own styling and are never shrunk.
    if (!m->ownStyle)
        return p;
    // More lines than a viewer can read at a glance: the events on screen get a smaller font.
    for (int scale : {80, 65}) {
        // With a 40-pixel line the limit is 3 * 40 + 13 = 133 pixels. A taller picture is redrawn
        // at 80%, then at 65%, stopping at the first one that fits.
        if (p.size.height() <= kMaxLines * m->LinePixels() + m->LinePixels() / 3)
            break;
        for (int i = 0; i < m->track->n_events; ++i) {
            ASS_Event& e = m->track->events[i];
            // Only events on screen at ms are rescaled. The edit stays in the track, so later
            // calls that show the same event draw it at the smaller size.
            if (e.Start <= ms && ms < e.Start + e.Duration && e.Text) {
                QByteArray text = QByteArray(e.Text);
                // Removes a scale tag added by an earlier pass, so the new scale replaces it
                // instead of stacking on it.
                if (text.startsWith("{\\fscx"))
                    text = text.mid(text.indexOf('}') + 1);
                text.prepend(QStringLiteral("{\\fscx%1\\fscy%1}").arg(scale).toUtf8());
                // The track releases event text with free, so the replacement is allocated with
                // strdup.
                std::free(e.Text);
                e.Text = strdup(text.constData());
            }
        }
        p = m->Draw(ms);
    }
    return p;
}

std::vector<SubtitlePicture> SubtitleRenderer::Render(const platform::CancelToken* stop) {
    std::vector<SubtitlePicture> pictures;
    if (!m->track)
        return pictures;
    // Where the set of cues on screen changes, and how many are on screen after each point.
    std::map<qint64, int> delta;
    // Each cue adds one at its start and removes one at its end. Cues 1000-3000 and 2000-4000 give
    // 1, 2, 1 and 0 on screen after 1000, 2000, 3000 and 4000, which yields pictures for
    // 1000-2000, 2000-3000 and 3000-4000.
    for (const auto& [start, end] : m_cues) {
        ++delta[start];
        --delta[end];
    }
    int onScreen = 0;
    for (auto it = delta.begin(); it != delta.end(); ++it) {
        onScreen += it->second;
        const auto next = std::next(it);
        // The last time has no following time to end a span, and a span with no cue on screen
        // needs no picture.
        if (next == delta.end() || onScreen <= 0)
            continue;
        // Checked before each render, so a stop returns the pictures made so far.
        if (stop && stop->IsCancelled())
            break;
        SubtitlePicture p = RenderAt(it->first);
        // A span whose cues draw nothing, such as blank text, gives no picture.
        if (p.size.isEmpty())
            continue;
        p.startMs = it->first;
        p.endMs = next->first;
        pictures.push_back(std::move(p));
    }
    return pictures;
}

QString SpumuxSubtitleXml(const std::vector<SubtitlePicture>& pictures, const QStringList& images, bool pal,
                          bool forced) {
    QString x = QStringLiteral("<subpictures format=\"%1\">\n <stream>\n").arg(pal ? QLatin1String("PAL") : QLatin1String("NTSC"));
    // Pictures and image names pair by index, and entries beyond the shorter list are left out.
    for (size_t i = 0; i < pictures.size() && int(i) < images.size(); ++i) {
        const SubtitlePicture& p = pictures[i];
        x += QStringLiteral("  <spu start=\"%1\" end=\"%2\" image=\"%3\" xoffset=\"%4\" yoffset=\"%5\"%6/>\n")
                 .arg(SpuTime(p.startMs), SpuTime(p.endMs), XmlEscaped(images[int(i)]))
                 .arg(p.offset.x())
                 .arg(p.offset.y())
                 .arg(forced ? QStringLiteral(" force=\"yes\"") : QString());
    }
    x += QStringLiteral(" </stream>\n</subpictures>\n");
    return x;
}
