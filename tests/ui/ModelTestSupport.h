#pragma once
// The window model under test with the scripted person (TestPrompt), and waiting for a job's end.
#include "engine/BackgroundTaskThread.h"
#include "support/TestEnv.h"
#include "support/TestPrompt.h"
#include "ui/MainWindowModel.h"
#include "workflow/Prompt.h"

#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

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
    TestPrompt prompt;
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
