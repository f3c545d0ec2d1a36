/*
 * Turns what happens in a module session into an exit code, a fixed error code and a translated
 * text, and collects the errors, warnings and results of one run. A session failure passes through
 * exitCodeOf(), failureCode() and failureText() into fail(), which records it and hands over to
 * succeed(), the common end of good and bad runs. m_finished is the shared guard: once it is set,
 * fail(), succeed() and interrupt() return at once, so the first end counts. Answers of the module
 * to a write are named by resultName(), refusalCode() and resultText().
 */
#include "zvoclimodule.h"

#include "zvo_protocol.h"
#include "zvo_version.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// The lookup happens at each call under the one context "zvoCli"; when no translation is found,
// the source text itself comes back.
QString tx(const char *text)
{
    return QCoreApplication::translate("zvoCli", text);
}

// Hexadecimal with at least three digits, filled with zeros: 0x5a gives "05a", while a longer
// number such as 0x1234 keeps its four digits. The texts that use it put the "0x" in front.
QString objectText(quint16 object)
{
    return QStringLiteral("%1").arg(object, 3, 16, QLatin1Char('0'));
}

} // namespace

zvoCliModule::zvoCliModule(const QString &port, int timeoutMs, QObject *parent)
    : zvoModuleSession(port, timeoutMs, parent)
{
    // Exit code, error code and text are all taken from the same failure. Should another one
    // follow, fail() drops it and the first keeps its exit code.
    connect(this, &zvoModuleSession::failed, this, [this](const zvoSessionFailure &failure) {
        fail(exitCodeOf(failure), failureCode(failure), failureText(failure));
    });
    // A failed backup is only a warning: the exit code and the error list stay as they are, and
    // the run is not ended here.
    connect(this, &zvoModuleSession::backupFailed, this, [this](const QString &error) {
        addWarning(QStringLiteral("backup-failed"), tx("The profiles could not be backed up: %1").arg(error));
    });
    // The number is 0 because a backup does not belong to a single profile.
    connect(this, &zvoModuleSession::backupWritten, this, [this](const QString &folder) {
        addResult(QStringLiteral("backup"), 0, QStringLiteral("written"),
                  tx("Profiles backed up into %1").arg(QDir::toNativeSeparators(folder)));
    });
}

zvoCliModule::~zvoCliModule() = default;

// The phrases are made to follow "waiting for", hence lower case and no full stop. WaitNone, or a
// value without a case here, gives an empty string.
QString zvoCliModule::waitText(zvoSessionFailure::Wait wait)
{
    switch (wait) {
    case zvoSessionFailure::WaitPortOpen: return tx("the port to open");
    case zvoSessionFailure::WaitIdentity: return tx("the module's identity");
    case zvoSessionFailure::WaitConfirmation: return tx("the module's confirmation");
    case zvoSessionFailure::WaitRestart: return tx("the module to restart");
    case zvoSessionFailure::WaitTaken: return tx("the module to take the message");
    case zvoSessionFailure::WaitNone: break;
    }
    return QString();
}

// Several kinds share an exit code, for example OpenFailed and NoPermission both end with 3;
// failureCode() and failureText() tell more. A kind without a case here ends as zvoCliRefused.
int zvoCliModule::exitCodeOf(const zvoSessionFailure &failure)
{
    switch (failure.kind) {
    case zvoSessionFailure::None: return zvoCliOk;
    case zvoSessionFailure::OpenFailed:
    case zvoSessionFailure::NoPermission: return zvoCliNoModule;
    case zvoSessionFailure::ConnectionLost:
    case zvoSessionFailure::NotQueued:
    case zvoSessionFailure::TimedOut:
    case zvoSessionFailure::GivenUp: return zvoCliLinkFailed;
    case zvoSessionFailure::Incompatible: return zvoCliIncompatible;
    case zvoSessionFailure::Refused: return zvoCliRefused;
    }
    return zvoCliRefused;
}

// These strings do not go through tx(), so they are the same in each language; scripts may compare
// them, and changing one breaks such a script.
QString zvoCliModule::failureCode(const zvoSessionFailure &f)
{
    using C = zvoConnectionController;
    switch (f.kind) {
    case zvoSessionFailure::None: return QString();
    case zvoSessionFailure::OpenFailed:
        switch (f.openProblem) {
        case C::PortMissing: return QStringLiteral("port-missing");
        case C::PortBusy: return QStringLiteral("port-busy");
        case C::PortForbidden: return QStringLiteral("port-permission");
        case C::OpenProblemUnknown: break;
        }
        // The break above leaves the inner switch only and arrives here, so an open failure of
        // unknown cause still gets a code of its own.
        return QStringLiteral("port-not-opened");
    case zvoSessionFailure::NoPermission: return QStringLiteral("port-permission");
    case zvoSessionFailure::ConnectionLost: return QStringLiteral("connection-lost");
    case zvoSessionFailure::NotQueued: return QStringLiteral("not-queued");
    case zvoSessionFailure::TimedOut:
    case zvoSessionFailure::GivenUp:
        return f.portSilent ? QStringLiteral("port-silent") : QStringLiteral("no-answer");
    case zvoSessionFailure::Incompatible:
        // Anything but ModuleTooOld counts as an application that is too old; failureText()
        // divides the two cases the same way, so code and text agree.
        return f.version == zvoSessionFailure::ModuleTooOld ? QStringLiteral("module-too-old")
                                                            : QStringLiteral("application-too-old");
    case zvoSessionFailure::Refused: return refusalCode(f.result);
    }
    return QStringLiteral("failed");
}

QString zvoCliModule::failureText(const zvoSessionFailure &f)
{
    switch (f.kind) {
    case zvoSessionFailure::None:
        return QString();
    case zvoSessionFailure::OpenFailed: {
        // "could not be opened", why, and the modules that are attached instead
        QString text = tx("The port %1 could not be opened.").arg(f.port);
        // The failure's own explanation comes first; the sentence about a missing port stands in
        // only when there is none. With neither, the text goes straight on to the attached
        // modules.
        if (!f.openFailure.isEmpty())
            text += QLatin1Char(' ') + f.openFailure;
        else if (f.openProblem == zvoConnectionController::PortMissing)
            text += QLatin1Char(' ') + tx("There is no such port.");
        text += QLatin1Char(' ')
                + (f.attachedPorts.isEmpty() ? tx("No module is attached.")
                                             : tx("Modules attached: %1.").arg(f.attachedPorts.join(QStringLiteral(", "))));
        return text;
    }
    case zvoSessionFailure::NoPermission:
        // Both values are filled in by one arg() call, so a percent sign and digit inside the path
        // are not taken for a placeholder. The group replaces both places marked %2.
        return tx("No permission to open %1: it belongs to the group \"%2\". Join the group with "
                  "\"sudo usermod -aG %2 $USER\", then log out and in again.")
            .arg(f.accessPath, f.accessGroup);
    case zvoSessionFailure::ConnectionLost:
        return tx("The connection to the module was lost: %1").arg(f.connectionText);
    case zvoSessionFailure::NotQueued:
        return tx("The message for object 0x%1 could not be queued.").arg(objectText(f.object));
    case zvoSessionFailure::TimedOut:
        // Dividing by 1000.0 keeps fractions of a second: 2500 ms reads "2.5 s", 3000 ms reads "3
        // s".
        if (f.portSilent)
            return tx("Nothing answered on the port %1 within %2 s: no module seems to be there, or it is "
                      "switched off.")
                .arg(f.port)
                .arg(f.timeoutMs / 1000.0);
        return tx("No answer from the module within %1 s (waiting for %2).")
            .arg(f.timeoutMs / 1000.0)
            .arg(waitText(f.waitingFor));
    case zvoSessionFailure::GivenUp:
        if (f.portSilent)
            return tx("Nothing answered on the port %1: no module seems to be there, or it is switched off.")
                .arg(f.port);
        return tx("No acknowledgement from the module: the message for object 0x%1 was given up.")
            .arg(objectText(f.object));
    case zvoSessionFailure::Incompatible:
        if (f.version == zvoSessionFailure::ModuleTooOld) {
            // The constant is the last version that is still too old, so the one needed is the
            // next. The major number sits above the low byte: 0x0105 would read 1.6, and 0x01FF
            // would carry over to 2.0.
            const int required = ZVO_MIN_MODULE_VERSION + 1;
            return tx("The module runs software %1.%2; this program needs %3.%4 or newer.")
                .arg(f.moduleVersion.major)
                .arg(f.moduleVersion.minor)
                .arg(required >> 8)
                .arg(required & 0xFF);
        }
        return tx("The module requires application %1.%2.%3 or newer; this is %4.")
            .arg(f.requiredApp.major)
            .arg(f.requiredApp.minor)
            .arg(f.requiredApp.patch)
            .arg(QStringLiteral(ZVO_VERSION_STRING));
    case zvoSessionFailure::Refused:
        return resultText(f.result);
    }
    return QString();
}

// The two good outcomes must be dealt with before refusalCode() is asked, since that has no case
// for them and would call them "unknown-answer".
QString zvoCliModule::resultName(const zvoTransferResult &result)
{
    if (result.stored())
        return QStringLiteral("stored");
    if (result.applied())
        return QStringLiteral("applied");
    return refusalCode(result);
}

// detail1 is looked at only for ZVO_RESULT_FAILED; a detail without a case here becomes the plain
// "refused".
QString zvoCliModule::refusalCode(const zvoTransferResult &result)
{
    switch (result.code) {
    case ZVO_RESULT_STORE_FAILED:
        return QStringLiteral("store-failed");
    case ZVO_RESULT_FAILED:
        switch (result.detail1) {
        case ZVO_DETAIL_MALFORMED: return QStringLiteral("refused-malformed");
        case ZVO_DETAIL_RANGE: return QStringLiteral("refused-out-of-range");
        case ZVO_DETAIL_DUPLICATE: return QStringLiteral("refused-duplicate-mode");
        case ZVO_DETAIL_UNAVAILABLE: return QStringLiteral("refused-unavailable");
        default: return QStringLiteral("refused");
        }
    default:
        return QStringLiteral("unknown-answer");
    }
}

// What detail2 counts depends on detail1: a record for malformed data, a value for the range, a
// row for a duplicate mode. Unknown details are printed as raw numbers so that nothing the module
// said is lost.
QString zvoCliModule::resultText(const zvoTransferResult &result)
{
    switch (result.code) {
    case ZVO_RESULT_APPLIED:
        return tx("applied until the ignition is switched off");
    case ZVO_RESULT_STORED:
        return tx("stored permanently");
    case ZVO_RESULT_STORE_FAILED:
        return tx("the module could not store it (code 6, %1, %2)").arg(result.detail1).arg(result.detail2);
    case ZVO_RESULT_FAILED:
        switch (result.detail1) {
        case ZVO_DETAIL_MALFORMED:
            return tx("refused by the module: malformed data (record %1)").arg(result.detail2);
        case ZVO_DETAIL_RANGE:
            return tx("refused by the module: value out of range (value %1)").arg(result.detail2);
        case ZVO_DETAIL_DUPLICATE:
            return tx("refused by the module: a drive-select mode given twice (row %1)").arg(result.detail2);
        case ZVO_DETAIL_UNAVAILABLE:
            return tx("refused by the module: not available for the selected car");
        default:
            return tx("refused by the module (code 4, %1, %2)").arg(result.detail1).arg(result.detail2);
        }
    default:
        return tx("unknown answer of the module (code %1, %2, %3)")
            .arg(result.code)
            .arg(result.detail1)
            .arg(result.detail2);
    }
}

// The exit code and the error are stored before succeed() queues finished(), so its receiver can
// read them. A run ended by succeed() alone keeps zvoCliOk.
void zvoCliModule::fail(int exitCode, const QString &code, const QString &text)
{
    if (m_finished)
        return;
    m_exitCode = exitCode;
    m_errors.append({ code, text });
    succeed();
}

// Stored before the signal goes out, so a directly connected receiver that calls warnings() finds
// it there already.
void zvoCliModule::addWarning(const QString &code, const QString &text)
{
    const zvoCliMessage warning{ code, text };
    m_warnings.append(warning);
    emit warningAdded(warning);
}

// m_finished is not asked here, so a result can still be recorded between the end of the run and
// finished().
void zvoCliModule::addResult(const QString &what, int number, const QString &result, const QString &text)
{
    const zvoCliResult r{ what, number, result, text };
    m_results.append(r);
    emit resultAdded(r);
}

// In the order they were added: what addError() adds after fail() follows the failure itself.
QStringList zvoCliModule::errorTexts() const
{
    QStringList texts;
    for (const zvoCliMessage &e : m_errors)
        texts << e.text;
    return texts;
}

// The exit and error codes are set before the handler runs, so it can read stopExitCode() and
// stopCode(). With a handler the run goes on until the command ends it. SIGTERM (15) gives 143 and
// "interrupted", a deadline gives 4 and "deadline".
void zvoCliModule::interrupt(int count, int signalNumber, bool deadline)
{
    if (m_finished)
        return;
    m_stopExitCode = deadline ? int(zvoCliLinkFailed) : zvoCliInterruptedExit(signalNumber);
    m_stopCode = deadline ? QStringLiteral("deadline") : QStringLiteral("interrupted");
    if (m_interruptHandler) {
        m_interruptHandler(count);
        return;
    }
    fail(m_stopExitCode, m_stopCode, interruptedText());
}

// The order of the cases matters: a message whose outcome is open may have changed the module, so
// that is said before anything else. Only then is it asked whether changes were sent at all.
QString zvoCliModule::interruptedText() const
{
    const QString stopped = m_stopCode == QLatin1String("deadline") ? tx("The time given for the command is over.")
                                                                     : QString();
    QString text;
    if (awaitsChangeOutcome())
        text = tx("Interrupted while waiting for %1: the last message was sent, whether the module took it is "
                  "not known.")
                   .arg(waitText(lastWait()));
    else if (!changesSent())
        text = tx("Interrupted: nothing was changed on the module.");
    else
        text = waitingFor() == zvoSessionFailure::WaitNone ? tx("Interrupted.")
                                                           : tx("Interrupted while waiting for %1.")
                                                                 .arg(waitText(waitingFor()));
    return stopped.isEmpty() ? text : stopped + QLatin1Char(' ') + text;
}

// m_finished is set before close(), so a failure signalled while closing is ignored by fail().
// finished() is queued and arrives once the event loop runs, after the caller has returned.
void zvoCliModule::succeed()
{
    if (m_finished)
        return;
    m_finished = true;
    close();
    // The owner may delete this object from the signal: later.
    QMetaObject::invokeMethod(this, &zvoCliModule::finished, Qt::QueuedConnection);
}
