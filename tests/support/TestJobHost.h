#pragma once
// The stand-in for a job's host (IJobHost: the window's status line, bar and prompt) of every
// test: it records the status lines and bar values in order, with a TestPrompt.
//
// Thread contract: as IJobHost, on the job's thread.
#include "support/TestPrompt.h"
#include "workflow/Job.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <functional>
#include <vector>

struct TestJobHost : IJobHost {
    TestPrompt prompt;
    QStringList statuses;
    std::vector<double> progress; // every bar value, in order
    int pumps = 0;                // ProcessEvents calls
    // ProcessEvents handles the thread's pending events, as the window does; off: it only counts.
    bool handleEvents = false;
    std::function<void(const QString& text)> onStatus;
    std::function<void(double percent)> onProgress;
    std::function<void()> onPump;

    IPrompt& Prompt() override { return prompt; }
    void SetJobStatus(const QString& text) override {
        statuses << text;
        if (onStatus)
            onStatus(text);
    }
    void SetJobProgress(double percent) override {
        progress.push_back(percent);
        if (onProgress)
            onProgress(percent);
    }
    void ProcessEvents() override {
        ++pumps;
        if (handleEvents)
            QCoreApplication::processEvents();
        if (onPump)
            onPump();
    }

    // The values of the "Completed: x%" status lines, in order.
    std::vector<double> CompletedValues() const {
        static const QRegularExpression completed(QStringLiteral("Completed: ([0-9.]+)%"));
        std::vector<double> values;
        for (const QString& s : statuses)
            if (const auto m = completed.match(s); m.hasMatch())
                values.push_back(m.captured(1).toDouble());
        return values;
    }
};
