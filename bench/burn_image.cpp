// burn-image: writes a DVD-Video folder to a disc image through the burning library, as the
// DVD job does with the image target. Usage: burn-image FOLDER OUTPUT_FOLDER BASE_NAME
#include "disc/BurnerLibrary.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {
// Guards g_finished and g_error, which the burn-done callback writes and main reads while waiting.
std::mutex g_lock;
std::condition_variable g_done;
bool g_finished = false;
QString g_error;

// A null or empty text leaves g_error empty, so main returns 0; notify_all wakes main's wait.
void OnBurnDone(const QString* text, void*) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_finished = true;
    if (text)
        g_error = *text;
    g_done.notify_all();
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: burn-image FOLDER OUTPUT_FOLDER BASE_NAME\n");
        return 2;
    }
    disc::BurnerLibrary& library = disc::TheBurnerLibrary();
    library.Initialize();
    // Registered before Burn, since main waits only for this callback to end the program.
    library.SetBurnDoneEventCallback(OnBurnDone, nullptr);
    library.CreateProject(disc::BS_BURNER_VIDEODVD);
    disc::BurnerOptions options;
    library.GetOptions(options);
    options.label = "Video DVD";
    options.dvdVideo = 1;
    library.SetOptions(options);
    disc::BurnerFolderRecord folder;
    folder.source = QString::fromLocal8Bit(argv[1]);
    // Each step runs only while the previous one returned 0; the first nonzero status is printed
    // and the program returns 1 without waiting.
    int r = library.AddDir(folder);
    if (r == 0)
        r = library.SetDevice(disc::kImageFileDevice);
    if (r == 0)
        r = library.SetImageDestination(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (r == 0)
        r = library.Burn();
    if (r != 0) {
        std::fprintf(stderr, "burn-image: status %d\n", r);
        return 1;
    }
    std::unique_lock<std::mutex> guard(g_lock);
    // The predicate covers a callback that ran before this wait began, as well as spurious
    // wakeups.
    g_done.wait(guard, [] { return g_finished; });
    if (!g_error.isEmpty()) {
        std::fprintf(stderr, "burn-image: %s\n", qPrintable(g_error));
        return 1;
    }
    return 0;
}
