#include "disc/DvdMenuPrepare.h"

#include "disc/MenuIni.h"
#include "disc/MenuPainting.h"
#include "shell/Log.h"
#include "workflow/videolib/OutputProfiles.h"
#include "workflow/videolib/VideoFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

// The menu picture as the menu video, under a temporary name renamed into place.
void EncodeMenuVideo(const videolib::Picture& frame, bool pal, const QString& path) {
    using namespace videolib;
    OutputSettings s = DiscOutputSettings(OutputType::Dvd, pal, kMenuVideoKbps);
    s.video.width = frame.width();
    s.video.height = frame.height();
    s.video.frameRate = pal ? 25.0 : 30000.0 / 1001.0;
    s.video.threads = 1; // three pictures; the titles are being authored on the other cores
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    VideoFile out;
    SourceInfo source{frame.width(), frame.height(), 1.0, s.video.frameRate};
    Check(out.CreateOutput(part, s, source, true, true), "create the output file");
    Check(out.WriteVideo(frame, 0, kMenuFrames), "append the frames");
    // A still menu with a silent track: players expect audio in a menu cell.
    Check(out.PadAudioTo(out.GetWrittenVideoMs()), "append silence");
    Check(out.Close(), "close the output file");
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        Fail(QStringLiteral("menu video: cannot move it into place as %1").arg(path));
    }
}

} // namespace

std::vector<int> MenuPageSizes(bool pal, int count) {
    std::vector<int> sizes;
    for (const MenuGrid& g : PlanMenuPages(720, pal ? 576 : 480, count))
        sizes.push_back(g.count);
    return sizes;
}

int PrepareMenu(const DvdMenuRequest& request) {
    WriteLog(L"CTrovikVideoConverter1Dlg::PrepareMenu");
    const QDir dir(request.folder);
    const QString iniPath = dir.filePath(QString::fromLatin1(kMenuIniName));
    const QString videoPath = dir.filePath(QString::fromLatin1(kMenuVideoName));
    QSaveFile ini(iniPath);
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

    QStringList labels;
    for (const QString& e : request.entries)
        labels << MenuLabel(e);
    QString why;
    const MenuPaintingApi* painter = MenuPainting(&why);
    if (!painter)
        Fail(QStringLiteral("menu: %1").arg(why));
    std::vector<videolib::Picture> pictures;
    MenuLayout layout;
    painter->drawMenu(request.pal, labels, pictures, layout);
    if (pictures.empty() || pictures.size() != layout.pages.size() || layout.ButtonCount() != n)
        Fail(QStringLiteral("menu: the painter drew %1 pages for %2 videos").arg(pictures.size()).arg(n));
    QStringList videos;
    const auto removeVideos = [&] {
        for (const QString& v : videos)
            QFile::remove(v);
    };
    try {
        for (size_t p = 0; p < pictures.size(); ++p) {
            videos << MenuPageVideoPath(videoPath, int(p));
            EncodeMenuVideo(pictures[p], request.pal, videos.back());
        }
    } catch (...) {
        removeVideos();
        throw;
    }

    ini.write(MenuIniText(layout, videos, request.convertedFiles));
    if (!ini.commit()) {
        removeVideos();
        return 0;
    }
    return 1;
}
