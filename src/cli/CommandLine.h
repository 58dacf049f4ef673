#pragma once
// The command-line front end: `trovik-cli convert [options] FILE...` and
// `trovik-cli extract SOURCE [options]` drive the same window
// model as the program's window, answering its messages and questions on the terminal.
#include "cli/CliArguments.h"
#include "workflow/Prompt.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>


// Messages go to stderr, success reports to stdout. Questions are answered with Yes/OK when
// `yes` is set (the same question asked a third time in a row gets Cancel/No), else read
// from `in` (a terminal: the user types the number of a button), else take their default.
class TerminalPrompt : public IPrompt {
public:
    explicit TerminalPrompt(bool yes, std::FILE* out = stdout, std::FILE* err = stderr, std::FILE* in = nullptr)
        : m_yes(yes), m_out(out), m_err(err), m_in(in) {}
    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override;
    PromptAnswer Ask(const QString& text, const QString& caption, MessageIcon icon, PromptButtons buttons,
                     PromptAnswer preferred) override;
    PromptAnswer AskWithExtra(const QString& text, const QString& caption, MessageIcon icon, PromptButtons buttons,
                              const QString& extraLabel, PromptAnswer preferred) override;
    void ShowSuccess(const QString& path) override;
    // Prints the text once and checks every two seconds until ready or Ctrl-C (cancel).
    bool WaitUntil(const QString& text, const std::function<bool()>& ready) override;

private:
    static QString DefaultCaptionText();
    bool m_yes;
    std::FILE* m_out;
    std::FILE* m_err;
    std::FILE* m_in;
    QString m_lastQuestion;
    int m_repeats = 0;
};

// Ctrl-C, SIGTERM and SIGHUP while a command runs: CatchCliInterrupts(true) makes them set a
// flag instead of ending the program (false puts the previous handling back);
// TakeCliInterrupt answers and clears the flag; CliStopSignal is the last of them since
// CatchCliInterrupts(true), 0 for none (the exit status is 128 + it).
void CatchCliInterrupts(bool on);
bool TakeCliInterrupt();
int CliStopSignal();

// Runs one command with the model (the event loop runs inside). Returns the exit status.
// Progress and success reports go to `out`, messages to `err`. A command that does not end
// with 0 has said why on `err`: when nothing was printed there, the run's last status and
// the log's path are.
int RunCli(const CliOptions& options, std::FILE* out = stdout, std::FILE* err = stderr);

// Writes `text` to `f` at once. What goes to standard error (or RunCli's `err`) is noted, so
// that a failing command is never silent.
void CliPrint(std::FILE* f, const QString& text);
