#include "zvoclimodule.h"

#include "zvo_protocol.h"
#include "zvo_version.h"

#include <QCoreApplication>

namespace {

QString tx(const char *text)
{
    return QCoreApplication::translate("zvoCli", text);
}

QString objectText(quint16 object)
{
    return QStringLiteral("%1").arg(object, 3, 16, QLatin1Char('0'));
}

} // namespace

zvoCliModule::zvoCliModule(const QString &port, int timeoutMs, QObject *parent)
    : zvoModuleSession(port, timeoutMs, parent)
{
    connect(this, &zvoModuleSession::failed, this,
            [this](const zvoSessionFailure &failure) { fail(exitCodeOf(failure), failureText(failure)); });
    connect(this, &zvoModuleSession::backupFailed, this,
            [this](const QString &error) { m_errors << tx("The profiles could not be backed up: %1").arg(error); });
}

zvoCliModule::~zvoCliModule() = default;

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

QString zvoCliModule::failureText(const zvoSessionFailure &f)
{
    switch (f.kind) {
    case zvoSessionFailure::None:
        return QString();
    case zvoSessionFailure::OpenFailed: {
        // "could not be opened", why, and the modules that are attached instead
        QString text = tx("The port %1 could not be opened.").arg(f.port);
        if (!f.openFailure.isEmpty())
            text += QLatin1Char(' ') + f.openFailure;
        text += QLatin1Char(' ')
                + (f.attachedPorts.isEmpty() ? tx("No module is attached.")
                                             : tx("Modules attached: %1.").arg(f.attachedPorts.join(QStringLiteral(", "))));
        return text;
    }
    case zvoSessionFailure::NoPermission:
        return tx("No permission to open %1: it belongs to the group \"%2\". Join the group with "
                  "\"sudo usermod -aG %2 $USER\", then log out and in again.")
            .arg(f.accessPath, f.accessGroup);
    case zvoSessionFailure::ConnectionLost:
        return tx("The connection to the module was lost: %1").arg(f.connectionText);
    case zvoSessionFailure::NotQueued:
        return tx("The message for object 0x%1 could not be queued.").arg(objectText(f.object));
    case zvoSessionFailure::TimedOut:
        return tx("No answer from the module within %1 s (waiting for %2).")
            .arg(f.timeoutMs / 1000.0)
            .arg(waitText(f.waitingFor));
    case zvoSessionFailure::GivenUp:
        return tx("No acknowledgement from the module: the message for object 0x%1 was given up.")
            .arg(objectText(f.object));
    case zvoSessionFailure::Incompatible:
        if (f.version == zvoSessionFailure::ModuleTooOld) {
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

void zvoCliModule::fail(int code, const QString &text)
{
    if (m_finished)
        return;
    m_exitCode = code;
    m_errors << text;
    succeed();
}

void zvoCliModule::interrupt(int count)
{
    if (m_finished)
        return;
    if (m_interruptHandler) {
        m_interruptHandler(count);
        return;
    }
    const QStringList done = lines;
    fail(zvoCliInterrupted, interruptedText());
    if (!done.isEmpty())
        addError(tx("Done before the interrupt: %1").arg(done.join(QStringLiteral("; "))));
}

QString zvoCliModule::interruptedText() const
{
    if (awaitsChangeOutcome())
        return tx("Interrupted while waiting for %1: the last message was sent, whether the module took it is "
                  "not known.")
            .arg(waitText(lastWait()));
    if (!changesSent())
        return tx("Interrupted: nothing was changed on the module.");
    return waitingFor() == zvoSessionFailure::WaitNone ? tx("Interrupted.")
                                                       : tx("Interrupted while waiting for %1.")
                                                             .arg(waitText(waitingFor()));
}

void zvoCliModule::succeed()
{
    if (m_finished)
        return;
    m_finished = true;
    close();
    // The owner may delete this object from the signal: later.
    QMetaObject::invokeMethod(this, &zvoCliModule::finished, Qt::QueuedConnection);
}
