#pragma once
// The encoder run: a CRedirector whose output handler turns the encoder's "time=" status
// into percentage pings, raises stop_by_user_exception when the user asked to stop (also
// while the encoder prints nothing: the token ends it), and whose Close judges
// success by the exit code (0 only). An encoder silent longer than the silence limit
// (it prints its statistics twice a second, so that is a hang) is ended and has failed.
#include "engine/FfmpegProgressParser.h"
#include "engine/Pinger.h"
#include "engine/Redirector.h"

#include <QString>
#include <QStringList>

class FfmpegProcess : public ProgressPinger, public CRedirector {
public:
    // `arguments` is the encoder's argument text (for the log), `argumentList` the same
    // arguments as the vector the encoder gets. `duration` (seconds) is the 100 % mark.
    // `cancel` (null: none) is the run's stop request: raised, it ends the encoder at once
    // and Start throws stop_by_user_exception. It must outlive the process.
    FfmpegProcess(const QString& arguments, const QStringList& argumentList, PingReceiver* receiver,
                  double duration, const platform::CancelToken* cancel = nullptr);

    static constexpr int kDefaultSilenceLimitMs = 120000;
    // The silence limit of every encoder run started after the call (tests shorten it).
    static void SetSilenceLimit(int milliseconds);

    // The part of the file's 0..100 this run fills: a first of two passes 0..50, the second
    // 50..100 (`from` and `span` in percent). Default: all of it.
    void SetProgressShare(double from, double span) { m_shareFrom = from, m_shareSpan = span; }

    // Runs the encoder until it ends (CRedirector::Open with the command line).
    bool Start();
    // True when the encoder ran and exited with code 0.
    bool Succeeded() const { return m_succeeded; }
    // "\"<encoder path>\" <arguments>"
    const QString& CommandLine() const { return m_commandLine; }

    void WriteStdOut(std::string_view chunk) override;
    void Close() override;

private:
    bool m_succeeded = false;
    double m_duration;
    double m_shareFrom = 0;
    double m_shareSpan = 100;
    QString m_commandLine;
    QStringList m_argv;
    FfmpegProgressParser m_parser;
    const platform::CancelToken* m_cancel = nullptr;
};
