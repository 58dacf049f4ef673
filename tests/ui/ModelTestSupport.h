#pragma once
// A scripted stand-in for the person in front of the window, and waiting for a job's end.
#include "engine/BackgroundTaskThread.h"
#include "support/TestEnv.h"
#include "ui/MainWindowModel.h"
#include "workflow/Prompt.h"

#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

struct ScriptedPrompt : IPrompt {
    struct Shown {
        QString text, caption;
        MessageIcon icon;
    };
    std::vector<Shown> messages;
    QStringList successes;
    std::deque<PromptAnswer> answers; // next answers to questions; empty: the default
    std::function<void(const QString&)> onMessage;

    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override {
        messages.push_back({text, caption, icon});
        if (onMessage)
            onMessage(text);
    }
    PromptAnswer Ask(const QString& text, const QString& caption, MessageIcon icon, PromptButtons,
                     PromptAnswer preferred) override {
        messages.push_back({text, caption, icon});
        if (answers.empty())
            return preferred;
        const PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowSuccess(const QString& path) override { successes << path; }

    bool Saw(const QString& part) const {
        for (const auto& m : messages)
            if (m.text.contains(part))
                return true;
        return false;
    }
};

// Runs `start` and the event loop until the model reports the job's end (or the timeout).
inline bool RunJob(CTrovikVideoConverter1Dlg& model, const std::function<void()>& start, int timeoutMs = 120000) {
    QEventLoop loop;
    bool ended = false;
    auto c = QObject::connect(&model, &CTrovikVideoConverter1Dlg::jobEnded, &loop, [&] {
        ended = true;
        loop.quit();
    }, Qt::QueuedConnection);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QTimer::singleShot(0, &loop, start);
    loop.exec();
    QObject::disconnect(c);
    return ended;
}

// Writes an executable shell script (a stand-in encoder) and returns its path.
inline QString WriteScript(const QString& path, const QString& body) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A window model on private settings, its output folder set, counting the job ends.
struct TestModel {
    ScriptedPrompt prompt;
    CTrovikVideoConverter1Dlg dlg;
    int jobEnds = 0;
    explicit TestModel(const QString& outFolder)
        : dlg(prompt, testenv::ScratchDir(QStringLiteral("settings")) + QStringLiteral("/settings.conf")) {
        dlg.SetDefaultSettings();
        dlg.LoadSettings();
        dlg.OnInitDialog();
        dlg.OnOutputFolder(outFolder);
        QObject::connect(&dlg, &CTrovikVideoConverter1Dlg::jobEnded, [this] { ++jobEnds; });
    }
    // Runs Convert to its end and lets a winding-down worker finish its last window calls.
    bool Convert() {
        const bool ended = RunJob(dlg, [this] { dlg.OnButtonConvert(); });
        return WaitForBackgroundTasks(30000) && ended;
    }
};
