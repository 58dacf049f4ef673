// Reads every VOB file of a DVD-Video source through the DVD reader in runs of blocks and
// prints the seconds it took. Usage: dvd-read-bench SOURCE [blocks-per-run]
#include "disc/DvdSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dvd-read-bench SOURCE [blocks-per-run]\n");
        return 2;
    }
    // The blocks per run default to 512; a non-numeric argument becomes 0 through atoi.
    const int run = argc > 2 ? std::atoi(argv[2]) : 512;
    QString error;
    const auto source = disc::DvdSource::Open(QString::fromLocal8Bit(argv[1]), error);
    if (!source) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // One run's worth of bytes, run × kDvdBlockSize, reused for every file.
    std::vector<unsigned char> buffer(size_t(run) * disc::kDvdBlockSize);
    QElapsedTimer timer;
    timer.start();
    std::int64_t bytes = 0;
    for (const disc::VideoTsFile& f : source->Files()) {
        // Only VOB files are read and counted; every other file kind is skipped.
        if (f.kind != disc::VideoTsKind::Vob)
            continue;
        const auto reader = source->OpenVobReader(f, error);
        if (!reader) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        int n = 0;
        // The loop ends on 0 (nothing left) or a negative value (a read error); bytes counts whole
        // blocks.
        while ((n = reader->ReadBlocks(buffer.data(), run)) > 0)
            bytes += std::int64_t(n) * disc::kDvdBlockSize;
        if (n < 0) {
            std::fprintf(stderr, "%s\n", qPrintable(reader->Error()));
            return 1;
        }
    }
    // The time includes opening each VOB reader but not opening the source.
    std::printf("%.4f %lld\n", timer.nsecsElapsed() / 1e9, static_cast<long long>(bytes));
    return 0;
}
