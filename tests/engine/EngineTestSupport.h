#pragma once
// Helpers of the engine tests: a receiver that records pings, a stand-in main window,
// stand-in encoders written as small scripts, and a few parameter sets.
#include "engine/ConversionHost.h"
#include "engine/ConvertFileTask.h"
#include "engine/ConvertTaskList.h"
#include "engine/EncoderLocation.h"
#include "engine/EncodingParameters.h"
#include "engine/FfmpegProcess.h"
#include "engine/Pinger.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace enginetest {

// Who sent a ping, by dynamic type.
inline char Kind(Pinger* sender) {
    if (dynamic_cast<ProgressPinger*>(sender))
        return 'p';
    if (dynamic_cast<ConvertFileTask*>(sender))
        return 't';
    if (dynamic_cast<ConvertTaskList*>(sender))
        return 'l';
    return '?';
}

struct Ping {
    char kind;
    int value;
    bool operator==(const Ping&) const = default;
};

// Records every ping; `onPing` may react (set the stop flag, throw ...).
class RecordingReceiver : public PingReceiver {
public:
    std::function<void(const Ping&)> onPing;

    int OnPing(int value, Pinger* sender) override {
        const Ping ping{Kind(sender), value};
        {
            std::lock_guard guard(m_lock);
            m_pings.push_back(ping);
        }
        if (onPing)
            onPing(ping);
        return 0;
    }
    std::vector<Ping> Pings() const {
        std::lock_guard guard(m_lock);
        return m_pings;
    }
    // The pings with the percentages folded: "t2 p t3 l0" style, one 'p' per run of percentages.
    std::string Sequence() const {
        std::string out;
        char last = 0;
        for (const Ping& p : Pings()) {
            if (p.kind == 'p' && last == 'p')
                continue;
            if (!out.empty())
                out += ' ';
            out += p.kind;
            if (p.kind != 'p')
                out += std::to_string(p.value);
            last = p.kind;
        }
        return out;
    }
    int MaxPercent() const {
        int best = -1;
        for (const Ping& p : Pings())
            if (p.kind == 'p')
                best = std::max(best, p.value);
        return best;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Ping> m_pings;
};

// The main window as the engine sees it.
class FakeHost : public ConversionHost {
public:
    std::atomic<int> ffmpegFailed{0};
    bool extracting = false;
    QString lastProduced;
    std::mutex lock;
    QStringList errors;

    void FFMpegFailed() override { ++ffmpegFailed; }
    bool IsExtractInProgress() const override { return extracting; }
    void SetLastProducedFile(const QString& path) override { lastProduced = path; }
    void ShowEngineError(const QString& text) override {
        std::lock_guard guard(lock);
        errors << text;
    }
};

// Registers a FakeHost and restores the encoder lookup.
class EngineFixture : public ::testing::Test {
protected:
    FakeHost host;
    void SetUp() override {
        SetConversionHost(&host);
    }
    void TearDown() override {
        SetConversionHost(nullptr);
        SetEncoderPath(QString());
        FfmpegProcess::SetSilenceLimit(FfmpegProcess::kDefaultSilenceLimitMs);
    }
};

// Writes an executable bash script `body` into `folder` and returns its path.
// The script sees the arguments it was started with; "$OUT" is its last argument.
inline QString WriteScript(const QString& folder, const QString& name, const QString& body) {
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/bash\nOUT=\"${@: -1}\"\n");
    f.write(body.toUtf8());
    f.write("\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Sleeps inside bash (a builtin: no helper process) by waiting on the never written stdin.
inline const char* kNap = "read -r -t 0.1 _ || true";

// AVI with the DIVX codec row.
inline EncodingParameters AviParameters() {
    EncodingParameters p;
    p.format = L"avi";
    p.videoCodec = L"mpeg4";
    p.videoTag = L"DIVX";
    p.videoBitRate = 1000000;
    p.frameRateNum = 25;
    p.frameRateDen = 1;
    p.qualityScale = 7;
    p.audioCodec = L"libmp3lame";
    p.channels = 2;
    p.audioBitRate = 128000;
    p.width = 640;
    p.height = 480;
    return p;
}

inline std::string S(const QString& s) {
    return s.toStdString();
}

} // namespace enginetest
