// Plays one file through the preview player, headless, until its end: the pictures go to
// a surface that keeps the latest one as a window would and draws nothing. Used by
// bench/preview_vs_ffplay.sh to compare the player's CPU time with ffplay's.
// Usage: preview-bench <file>
#include "media/player/VideoPlayer.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

class NullSurface : public PlayerSurface {
public:
    int pictures = 0;
    bool ended = false;
    QImage latest;

    void PostToSurfaceThread(std::function<void()> task) override {
        QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
    }
    void ShowPicture(const QImage& picture) override {
        latest = picture;
        ++pictures;
    }
    void OnPlayerPosition(int elapsed, int total) override {
        if (!ended && total > 0 && elapsed * 100 / total >= 100) {
            ended = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: preview-bench <file>\n");
        return 2;
    }
    NullSurface surface;
    CVideoPlayer player;
    if (!player.Init(0, 0, 151, 113, &surface) || !player.Play(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "preview-bench: cannot play %s\n", argv[1]);
        return 1;
    }
    // A player that never reaches the end must not hang the bench.
    QTimer::singleShot(10 * 60 * 1000, &app, [] { QCoreApplication::exit(3); });
    const int rc = app.exec();
    player.CloseFile();
    std::printf("pictures shown: %d\n", surface.pictures);
    return rc == 0 && surface.ended ? 0 : 1;
}
