// One module as the command line program runs a command on it: the module
// session (zvoModuleSession: connection, link, pump, start-up exchange,
// profiles, backups before writes) and what the command makes of it: the
// exit code, the lines, summary and JSON fields printed, the errors in
// words, and what an interrupt says.
//
// A command is written as continuations of the session's steps. Whatever
// goes wrong ends the module's run with an exit code, an error code and a
// message (fail()); a failure of the session is worded and coded here
// (failureText(), failureCode()) and ends the run the same way. What the
// command does on the module is reported as it happens (addResult()).
// finished() is emitted once, at the end.
//
// Every wait for the module is limited by the time-out given (--timeout),
// measured on the session's clock (setClock).
#ifndef ZVO_CLIMODULE_H
#define ZVO_CLIMODULE_H

#include "zvomodulesession.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>

// Exit codes of the command line program. An interrupt ends with 128 and
// the signal's number (zvoCliInterruptedExit).
enum zvoCliExit {
    zvoCliOk = 0,
    zvoCliRefused = 1,        // the module refused or answered an error
    zvoCliUsage = 2,          // bad command line or unusable input
    zvoCliNoModule = 3,       // no module, or the port did not open
    zvoCliLinkFailed = 4,     // the link failed, the module did not answer in time, or the deadline passed
    zvoCliIncompatible = 5,   // module software or application too old
};

// 130 for SIGINT (Ctrl+C), 143 for SIGTERM, 129 for SIGHUP; 130 when the
// signal is not known.
inline int zvoCliInterruptedExit(int signalNumber)
{
    return 128 + (signalNumber > 0 && signalNumber < 64 ? signalNumber : 2);
}

// One error or warning: a code that stays the same in every language and
// release (see the program's JSON OUTPUT), and its text.
struct zvoCliMessage {
    QString code;
    QString text;
};

// One thing a command did, as it happens: what ("profile", "car", "esm",
// "selector", "cruiseLever", "ignoreDriveSelect", "factoryDefaults",
// "backup", "firmware", "folder"), which one (a profile's number, else 0),
// the result ("stored": kept permanently; "applied": until the ignition is
// switched off; "unchanged": the module holds it already, nothing sent;
// "written", "installed", "upToDate") and its line of text.
struct zvoCliResult {
    QString what;
    int number = 0;
    QString result;
    QString text;
};

class zvoCliModule : public zvoModuleSession
{
    Q_OBJECT

public:
    zvoCliModule(const QString &port, int timeoutMs, QObject *parent = nullptr);
    ~zvoCliModule() override;

    // Ends the run: closes the connection and emits finished(). `code` is
    // the error's stable code.
    void fail(int exitCode, const QString &code, const QString &text);
    // One more error (after fail(): what to do next).
    void addError(const QString &code, const QString &text) { m_errors.append({ code, text }); }
    // Something the user should know that did not end the run.
    void addWarning(const QString &code, const QString &text);
    // Something done on the module or for it; emitted at once.
    void addResult(const QString &what, int number, const QString &result, const QString &text);
    void succeed();
    bool isFinished() const { return m_finished; }

    // Ctrl+C or a termination request (`count`: how many so far;
    // `signalNumber`: the request's). The command's handler decides
    // (setInterruptHandler: an update must not leave its module in update
    // mode unsaid); without one the run ends at once with
    // zvoCliInterruptedExit, saying what it was waiting for, what was done
    // and whether anything was changed on the module. `deadline`: the time
    // given for the whole command is over; the same, but ending with
    // zvoCliLinkFailed and the code "deadline".
    void interrupt(int count, int signalNumber, bool deadline = false);
    using InterruptHandler = std::function<void(int count)>;
    void setInterruptHandler(InterruptHandler handler) { m_interruptHandler = std::move(handler); }
    // How the run ends when it is stopped now: its exit code and error code.
    int stopExitCode() const { return m_stopExitCode; }
    QString stopCode() const { return m_stopCode; }
    // The text of that default end.
    QString interruptedText() const;

    // Empty when compatible; else why not (exit code 5).
    QString incompatible() const { return isCompatible() ? QString() : failureText(incompatibility()); }
    QString incompatibleCode() const { return failureCode(incompatibility()); }
    int exitCode() const { return m_exitCode; }
    QList<zvoCliMessage> errors() const { return m_errors; }
    QStringList errorTexts() const;
    QList<zvoCliMessage> warnings() const { return m_warnings; }
    QList<zvoCliResult> results() const { return m_results; }

    // Filled by the command: the lines printed for this module at its end
    // (what info shows), its summary (one line with --all) and the
    // command's own fields of its JSON object.
    QStringList lines;
    QString summary;
    QJsonObject json;

    // Text of a write's confirmation ("stored permanently", "refused: value
    // out of range"), its result ("stored", "applied") or error code.
    static QString resultText(const zvoTransferResult &result);
    static QString resultName(const zvoTransferResult &result);
    static QString refusalCode(const zvoTransferResult &result);
    // A failure of the session in words, its code and the exit code it
    // ends with.
    static QString failureText(const zvoSessionFailure &failure);
    static QString failureCode(const zvoSessionFailure &failure);
    static int exitCodeOf(const zvoSessionFailure &failure);
    // What the session waits for, in words.
    static QString waitText(zvoSessionFailure::Wait wait);

signals:
    void finished();
    void resultAdded(const zvoCliResult &result);
    void warningAdded(const zvoCliMessage &warning);

private:
    bool m_finished = false;
    int m_exitCode = zvoCliOk;
    int m_stopExitCode = zvoCliInterruptedExit(0);
    QString m_stopCode = QStringLiteral("interrupted");
    QList<zvoCliMessage> m_errors;
    QList<zvoCliMessage> m_warnings;
    QList<zvoCliResult> m_results;
    InterruptHandler m_interruptHandler;
};

#endif
