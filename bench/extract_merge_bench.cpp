// Merges the main-movie VOB files (over 100 MiB) of a DVD-Video source into OUTPUT the way
// the Extract command does, and prints the seconds it took and the bytes written.
// Usage: extract-merge-bench SOURCE OUTPUT
#include "dvdtools/DvdSourceLists.h"
#include "dvdtools/ExtractMerge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

#include <fcntl.h>

namespace {
struct NoStop : dvdtools::MergeListener {
    bool MergeStopRequested() override { return false; }
    void OnMergeProgress(double) override {}
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: extract-merge-bench SOURCE OUTPUT\n");
        return 2;
    }
    const QString sourcePath = QString::fromLocal8Bit(argv[1]);
    QString error;
    const auto source = disc::DvdSource::Open(sourcePath, error);
    if (!source) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    dvdtools::MergeRequest request;
    request.source = sourcePath;
    const auto entry = dvdtools::DescribeDvdSource(sourcePath, error);
    request.files = dvdtools::SelectTitleVideo(*source, entry ? entry->mainTitleSet : 0);
    request.mergePath = QString::fromLocal8Bit(argv[2]);
    request.mergeFd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    NoStop listener;
    const dvdtools::MergeResult result = dvdtools::MergeInFirstFileThread(request, listener);
    if (result.end != dvdtools::MergeResult::End::Done) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        return 1;
    }
    std::printf("%.4f %lld\n", timer.nsecsElapsed() / 1e9, static_cast<long long>(result.bytes));
    return 0;
}
