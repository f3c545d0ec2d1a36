// One module as the command line program runs a command on it: the module
// session (zvoModuleSession: connection, link, pump, start-up exchange,
// profiles, backups before writes) and what the command makes of it: the
// exit code, the lines, summary and JSON fields printed, the errors in
// words, and what an interrupt says.
//
// A command is written as continuations of the session's steps. Whatever
// goes wrong ends the module's run with an exit code and a message
// (fail()); a failure of the session is worded here (failureText()) and
// ends the run the same way. finished() is emitted once, at the end.
//
// Every wait for the module is limited by the time-out given (--timeout),
// measured on the session's clock (setClock).
#ifndef ZVO_CLIMODULE_H
#define ZVO_CLIMODULE_H

#include "zvomodulesession.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>

// Exit codes of the command line program.
enum zvoCliExit {
    zvoCliOk = 0,
    zvoCliRefused = 1,        // the module refused or answered an error
    zvoCliUsage = 2,          // bad command line or unusable input
    zvoCliNoModule = 3,       // no module, or the port did not open
    zvoCliLinkFailed = 4,     // the link failed, or the module did not answer in time
    zvoCliIncompatible = 5,   // module software or application too old
    zvoCliInterrupted = 6,    // ended by Ctrl+C or a termination request
};

class zvoCliModule : public zvoModuleSession
{
    Q_OBJECT

public:
    zvoCliModule(const QString &port, int timeoutMs, QObject *parent = nullptr);
    ~zvoCliModule() override;

    // Ends the run: closes the connection and emits finished().
    void fail(int code, const QString &text);
    // One more line of the errors reported (after fail(): what to do next).
    void addError(const QString &text) { m_errors << text; }
    void succeed();
    bool isFinished() const { return m_finished; }

    // Ctrl+C or a termination request (`count`: how many so far). The
    // command's handler decides (setInterruptHandler: an update must not
    // leave its module in update mode unsaid); without one the run ends with
    // zvoCliInterrupted, saying what it was waiting for, what was done and
    // whether anything was changed on the module.
    void interrupt(int count);
    void setInterruptHandler(std::function<void(int count)> handler) { m_interruptHandler = std::move(handler); }
    // The text of that default end.
    QString interruptedText() const;

    // Empty when compatible; else why not (exit code 5).
    QString incompatible() const { return isCompatible() ? QString() : failureText(incompatibility()); }
    int exitCode() const { return m_exitCode; }
    QStringList errors() const { return m_errors; }

    // Filled by the command: the lines printed for this module, its summary
    // (one line with --all) and the fields of its JSON object.
    QStringList lines;
    QString summary;
    QJsonObject json;

    // Text of a write's confirmation ("stored", "refused: value out of range").
    static QString resultText(const zvoTransferResult &result);
    // A failure of the session in words, and the exit code it ends with.
    static QString failureText(const zvoSessionFailure &failure);
    static int exitCodeOf(const zvoSessionFailure &failure);

signals:
    void finished();

private:
    static QString waitText(zvoSessionFailure::Wait wait);

    bool m_finished = false;
    int m_exitCode = zvoCliOk;
    QStringList m_errors;
    std::function<void(int)> m_interruptHandler;
};

#endif
