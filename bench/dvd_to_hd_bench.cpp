// Copies a DVD-Video source's VIDEO_TS files into a folder with DVDtoHD and prints the
// seconds it took. Usage: dvd-to-hd-bench SOURCE DESTINATION-FOLDER
#include "dvdtools/DvdToHd.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: dvd-to-hd-bench SOURCE DESTINATION-FOLDER\n");
        return 2;
    }
    dvdtools::DVDtoHD copy;
    QString label;
    QElapsedTimer timer;
    timer.start();
    const int result = copy.Run(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), label);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (result != dvdtools::kDvdToHdCopied) {
        std::fprintf(stderr, "copy failed with %d %s\n", result, qPrintable(copy.ErrorText()));
        return 1;
    }
    std::printf("%.3f\n", seconds);
    return 0;
}
