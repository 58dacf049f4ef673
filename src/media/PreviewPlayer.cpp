/*
 * Keeps one process-wide player factory and hands out players from it. When no factory is set, or
 * the factory returns a null player, CreatePreviewPlayer returns a NoPreviewPlayer instead.
 * NoPreviewPlayer reports itself initialised but never opens, plays or seeks anything.
 */
#include "media/PreviewPlayer.h"

namespace {

// A function-local static, so the factory exists from its first use on, whatever order other
// statics start in.
PreviewPlayerFactory& Factory() {
    static PreviewPlayerFactory factory;
    return factory;
}

class NoPreviewPlayer final : public IPreviewPlayer {
public:
    bool Init(int, int, int, int, PlayerEvents*) override {
        m_initialised = true;
        return true;
    }
    bool Play(const QString&, bool) override { return false; }
    void CloseFile() override {}
    void Pause() override {}
    bool Seek(int) override { return false; }
    void Stop() override {}
    void Quit() override {}
    double GetTotalDuration() const override { return 0; }
    double GetCurrentPosition() const override { return 0; }
    bool IsInitialised() const override { return m_initialised; }
    bool IsOpen() const override { return false; }
    bool IsPlaying() const override { return false; }
    QString GetFilePath() const override { return {}; }

private:
    bool m_initialised = false;
};

} // namespace

void SetPreviewPlayerFactory(PreviewPlayerFactory factory) {
    Factory() = std::move(factory);
}

std::unique_ptr<IPreviewPlayer> CreatePreviewPlayer() {
    if (Factory())
        if (auto player = Factory()())
            return player;
    return std::make_unique<NoPreviewPlayer>();
}
