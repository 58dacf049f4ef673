// The model's tests preview with the real player, as the window's program does.
#include "media/player/SurfacePreviewPlayer.h"

namespace {
const bool g_registered = [] {
    SetPreviewPlayerFactory([] { return std::make_unique<SurfacePreviewPlayer>(); });
    return true;
}();
} // namespace
