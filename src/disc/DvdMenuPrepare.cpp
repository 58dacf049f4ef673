/*
 * Draws the DVD title menu, encodes each page as a short MPEG video and writes the INI that the
 * builder loads. PrepareMenu checks the request and its file names, gets page pictures and the
 * layout from the painter, and decodes any menu music into one loop of PCM. It then encodes every
 * page through EncodeMenuVideo and commits the INI through QSaveFile. Errors are thrown through
 * Fail; only a folder or INI that cannot be opened or committed returns 0. MenuPageSizes lets the
 * authoring job start the titles with the same page split the drawing will use.
 */
#include "disc/DvdMenuPrepare.h"

#include "disc/MenuIni.h"
#include "disc/MenuPainting.h"
#include "shell/Log.h"
#include "workflow/DiscPlanning.h"
#include "workflow/videolib/OutputProfiles.h"
#include "workflow/videolib/VideoFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <optional>

namespace {

constexpr int kMenuVideoKbps = 5000;
constexpr int kMenuFrames = 3;

[[noreturn]] void Fail(const QString& why) {
    throw dvd_menu_error(why.toStdString());
}

void Check(const videolib::VideoResult& r, const char* step) {
    if (!r.Ok())
        Fail(QStringLiteral("menu video: %1 failed (%2: %3)")
                 .arg(QString::fromLatin1(step), videolib::StatusName(r.status), r.text));
}

// The menu music decoded once: 16-bit samples, enough for one loop.
struct MenuMusic {
    QByteArray pcm;
    int rate = 48000;
    int channels = 2;
    qint64 loopMs = 0;
    // Bytes per millisecond of 16-bit PCM: for example, 48000 Hz stereo gives 48000*2*2/1000 =
    // 192.
    qint64 BytesPerMs() const { return qint64(rate) * channels * 2 / 1000; }
};

MenuMusic LoadMenuMusic(const QString& path) {
    if (const QString problem = MenuMusicProblem(path); !problem.isEmpty())
        Fail(problem);
    videolib::VideoFile in;
    Check(in.OpenFiles(path), "open the menu music");
    MenuMusic m;
    QByteArray block;
    int rate = 0, channels = 0;
    // Blocks are appended until the stream ends, fails or changes format, or the buffer holds more
    // than kMenuLoopMaxMs, so a long file is never decoded in full.
    while (true) {
        const videolib::VideoResult r = in.ReadAudio(block, rate, channels);
        if (!r.Ok() || block.isEmpty())
            break;
        if (m.pcm.isEmpty()) {
            m.rate = rate;
            m.channels = channels;
        } else if (rate != m.rate || channels != m.channels) {
            break; // a change of format mid-file: what came before is enough
        }
        m.pcm += block;
        // std::max keeps the division defined when the reported rate or channel count is zero.
        if (m.pcm.size() / std::max<qint64>(m.BytesPerMs(), 1) > kMenuLoopMaxMs)
            break;
    }
    in.CloseFile();
    const qint64 ms = m.BytesPerMs() > 0 ? m.pcm.size() / m.BytesPerMs() : 0;
    m.loopMs = MenuLoopMs(ms);
    if (m.loopMs <= 0)
        Fail(QStringLiteral("The menu music %1 has less than a second of sound.").arg(path));
    // One loop of it: whole repeats of a short piece, or the first minute of a long one
    // fading out over its last second.
    const int frame = m.channels * 2;
    // For example, a 2500 ms loop at 48000 Hz stereo gives 2500*48000/1000*4 = 480000 bytes.
    // Dividing by 1000 before multiplying by the frame size keeps the count a whole number of
    // frames.
    const qint64 loopBytes = m.loopMs * m.rate / 1000 * frame;
    if (m.pcm.size() >= loopBytes) {
        m.pcm.truncate(loopBytes);
        auto* samples = reinterpret_cast<qint16*>(m.pcm.data());
        const qint64 count = m.pcm.size() / 2;
        // fade counts one second of samples across all channels. Each sample in that span is
        // scaled linearly down toward zero at the loop's end.
        const qint64 fade = qint64(m.rate) * m.channels;
        for (qint64 i = std::max<qint64>(count - fade, 0); i < count; ++i)
            samples[i] = qint16(samples[i] * double(count - i) / fade);
    } else {
        // Whole copies are appended until loopBytes is reached. MenuLoopMs picks a multiple of the
        // piece's length, so the copies fill the loop.
        const QByteArray once = m.pcm;
        m.pcm.clear();
        while (m.pcm.size() < loopBytes)
            m.pcm += once;
    }
    return m;
}

// The menu picture as the menu video, under a temporary name renamed into place: three
// frames and silence, or the music's loop of frames with the music.
void EncodeMenuVideo(const videolib::Picture& frame, bool pal, bool wide, const MenuMusic* music,
                     const QString& path) {
    using namespace videolib;
    OutputSettings s = DiscOutputSettings(OutputType::Dvd, pal, kMenuVideoKbps);
    s.video.width = frame.width();
    s.video.height = frame.height();
    s.video.frameRate = pal ? 25.0 : 30000.0 / 1001.0;
    s.video.displayAspect = wide ? 16.0 / 9.0 : 4.0 / 3.0;
    s.video.threads = 1; // a still picture; the titles are being authored on the other cores
    // Encoding into a .part file and renaming it afterwards means no half-written video is left
    // under the final name.
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    VideoFile out;
    SourceInfo source{frame.width(), frame.height(), 1.0, s.video.frameRate};
    Check(out.CreateOutput(part, s, source, true, true), "create the output file");
    if (!music) {
        Check(out.WriteVideo(frame, 0, kMenuFrames), "append the frames");
        // A still menu with a silent track: players expect audio in a menu cell.
        Check(out.PadAudioTo(out.GetWrittenVideoMs()), "append silence");
    } else {
        // A second of pictures, then a second of sound, so the two stay interleaved.
        const int frames = int(music->loopMs * s.video.frameRate / 1000.0 + 0.5);
        const qint64 bytesPerSecond = qint64(music->rate) * music->channels * 2;
        int written = 0;
        for (int second = 0; written < frames; ++second) {
            // Each pass writes up to one second of frames (ceil(29.97) = 30 for NTSC) and the
            // matching second of PCM. mid returns a short or empty block past the loop's end, and
            // PadAudioTo then fills the audio out to the video's length.
            const int now = std::min(frames - written, int(std::ceil(s.video.frameRate)));
            Check(out.WriteVideo(frame, 0, now), "append the frames");
            written += now;
            Check(out.WriteAudio(music->pcm.mid(second * bytesPerSecond, bytesPerSecond), music->rate, music->channels),
                  "append the music");
        }
        Check(out.PadAudioTo(out.GetWrittenVideoMs()), "append silence");
    }
    Check(out.Close(), "close the output file");
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        Fail(QStringLiteral("menu video: cannot move it into place as %1").arg(path));
    }
}

} // namespace

QString MenuMusicProblem(const QString& path) {
    if (!QFileInfo(path).isFile())
        return QStringLiteral("The menu music %1 does not exist.").arg(path);
    videolib::VideoFile in;
    if (!in.OpenFiles(path).Ok() || !in.HasAudio())
        return QStringLiteral("The menu music %1 is not a sound file.").arg(path);
    if (in.GetDuration() > 0 && in.GetDuration() < kMenuMusicMinMs)
        return QStringLiteral("The menu music %1 is shorter than a second.").arg(path);
    return QString();
}

// For a piece of m ms, the loop is m times the ceiling of kMenuLoopMinMs / m. When m already
// reaches kMenuLoopMinMs the factor is 1; a piece at or above kMenuLoopMaxMs is cut to that
// length.
qint64 MenuLoopMs(qint64 musicMs) {
    if (musicMs < kMenuMusicMinMs)
        return 0;
    if (musicMs >= kMenuLoopMaxMs)
        return kMenuLoopMaxMs;
    return musicMs * ((kMenuLoopMinMs + musicMs - 1) / musicMs);
}

// The painter's check runs first, so a look refusal is returned before the music is checked, and
// only that check can fill warnings.
QString DvdMenuRefusal(const DvdMenuChoices& choices, const QStringList& labels, QStringList* warnings) {
    // Without a painter the look cannot be judged here; the menu's drawing will say so.
    if (const MenuPaintingApi* painter = MenuPainting())
        if (const QString refusal = painter->checkLook(choices.look, labels, warnings); !refusal.isEmpty())
            return refusal;
    if (!choices.music.isEmpty())
        return MenuMusicProblem(choices.music);
    return QString();
}

DvdMenuChoices MenuChoicesFromProject(const DiscProject& project) {
    DvdMenuChoices c;
    for (const ProjectTitle& t : project.titles)
        c.labels << t.label;
    c.look.heading = project.menu.heading;
    c.look.background = project.menu.background;
    c.look.theme = project.menu.theme;
    c.look.playAll = project.menu.playAll;
    // A disc aspect of 2, the value MenuChoicesFromLayout sets for wide, selects a wide menu. Any
    // other value, or none, gives 4:3.
    c.look.wide = project.disc.aspect.value_or(0) == 2;
    c.music = project.menu.music;
    c.afterTitleNext = project.menu.afterTitle == AfterTitle::NextTitle;
    return c;
}

DvdMenuChoices MenuChoicesFromLayout(const DiscLayout& layout, bool wide) {
    // The layout is copied into a throwaway project so that both kinds of input go through the
    // same conversion.
    DiscProject project;
    project.menu = layout.menu;
    project.disc.aspect = wide ? 2 : 1;
    for (const LayoutTitle& t : layout.titles) {
        ProjectTitle title;
        title.label = t.label;
        project.titles << title;
    }
    return MenuChoicesFromProject(project);
}

QStringList MenuButtonLabels(const DvdMenuRequest& request) {
    QStringList labels;
    for (int i = 0; i < request.entries.size(); ++i) {
        // A label from the choices wins when it is non-empty after trimming. A missing or blank
        // one falls back to MenuLabel of the entry text, because value(i) gives an empty string
        // past the end of the list.
        const QString own = request.choices.labels.value(i).trimmed();
        labels << (own.isEmpty() ? MenuLabel(request.entries[i]) : own);
    }
    return labels;
}

std::vector<int> MenuPageSizes(const DvdMenuRequest& request) {
    std::vector<int> sizes;
    const MenuPaintingApi* painter = MenuPainting();
    if (!painter)
        return sizes;
    for (const MenuPage& page : painter->layOutMenu(request.pal, request.choices.look, MenuButtonLabels(request)).pages)
        sizes.push_back(int(page.buttons.size()));
    return sizes;
}

int PrepareMenu(const DvdMenuRequest& request) {
    WriteLog(L"CTrovikVideoConverter1Dlg::PrepareMenu");
    const QDir dir(request.folder);
    const QString iniPath = dir.filePath(QString::fromLatin1(kMenuIniName));
    const QString videoPath = dir.filePath(QString::fromLatin1(kMenuVideoName));
    QSaveFile ini(iniPath);
    // Returns 0 without throwing when the folder is missing or the INI cannot be opened; OnStart
    // turns this into "Can't build menu!".
    if (!dir.exists() || !ini.open(QIODevice::WriteOnly))
        return 0;

    const int n = static_cast<int>(request.entries.size());
    if (n < 1 || request.convertedFiles.size() != n)
        Fail(QStringLiteral("menu: %1 list entries but %2 converted files")
                 .arg(n)
                 .arg(request.convertedFiles.size()));
    for (const QString& f : request.convertedFiles) {
        if (!QFileInfo(f).isFile())
            Fail(QStringLiteral("converted file not found: %1").arg(f));
        if (!MenuIniPathIsSafe(f))
            Fail(QStringLiteral("file name cannot be used on a DVD menu (line break or double quote): %1")
                     .arg(f));
    }
    if (!MenuIniPathIsSafe(videoPath))
        Fail(QStringLiteral("work folder name cannot be used (line break or double quote): %1")
                 .arg(request.folder));

    const QStringList labels = MenuButtonLabels(request);
    QString why;
    const MenuPaintingApi* painter = MenuPainting(&why);
    if (!painter)
        Fail(QStringLiteral("menu: %1").arg(why));
    std::vector<videolib::Picture> pictures;
    MenuLayout layout;
    QString backgroundError;
    painter->drawMenu(request.pal, request.choices.look, labels, pictures, layout, &backgroundError);
    if (!backgroundError.isEmpty())
        Fail(backgroundError);
    std::optional<MenuMusic> music;
    if (!request.choices.music.isEmpty())
        music = LoadMenuMusic(request.choices.music);
    // The INI pairs pages with pictures and buttons with converted files, so these counts must
    // agree before anything is encoded.
    if (pictures.empty() || pictures.size() != layout.pages.size() || layout.ButtonCount() != n)
        Fail(QStringLiteral("menu: the painter drew %1 pages for %2 videos").arg(pictures.size()).arg(n));
    QStringList videos;
    // Videos already encoded are deleted if a later page fails or the INI commit fails, so no
    // partial set of menu videos is left behind.
    const auto removeVideos = [&] {
        for (const QString& v : videos)
            QFile::remove(v);
    };
    try {
        for (size_t p = 0; p < pictures.size(); ++p) {
            videos << MenuPageVideoPath(videoPath, int(p));
            EncodeMenuVideo(pictures[p], request.pal, request.choices.look.wide, music ? &*music : nullptr,
                            videos.back());
        }
    } catch (...) {
        removeVideos();
        throw;
    }

    MenuIniOptions options;
    options.highlight = request.choices.look.Theme().highlight;
    options.select = request.choices.look.Theme().select;
    options.afterTitleNext = request.choices.afterTitleNext;
    // Looping is asked of the INI only when music was given.
    options.loop = music.has_value();
    // QSaveFile keeps any existing INI in place until commit succeeds.
    ini.write(MenuIniText(layout, videos, request.convertedFiles, options));
    if (!ini.commit()) {
        removeVideos();
        return 0;
    }
    return 1;
}
