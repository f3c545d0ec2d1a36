#include "zvoclimodule.h"

#include "listofcarsdataset.h"

#include "zvo_protocol.h"
#include "zvomodulecheck.h"
#include "zvoportaccess.h"
#include "zvo_version.h"

#include "serial_object.h"

#include <QCoreApplication>
#include <QIODevice>

namespace {

const int kPumpMs = 10;

QString tx(const char *text)
{
    return QCoreApplication::translate("zvoCli", text);
}

QByteArray messageData(const uint8_t *msg)
{
    const int length = qMin(int(serial_message_length(msg)),
                            zvoLinkSession::kMessageBufferSize - int(SERIAL_MSG_HEADER_SIZE));
    return QByteArray(reinterpret_cast<const char *>(msg + SERIAL_MSG_HEADER_SIZE), length);
}

// The objects whose values the start-up exchange reads, as the window does.
bool readAtStart(quint16 id)
{
    switch (id) {
    case ZVO_OBJ_CAPABILITIES: case ZVO_OBJ_ACTIVE_PROFILE: case ZVO_OBJ_CARS: case ZVO_OBJ_SYSTEM_STATUS:
    case ZVO_OBJ_DRIVE_SELECT: case ZVO_OBJ_CC_LEVER: case ZVO_OBJ_ESM: case ZVO_OBJ_IGNORE_DS:
        return true;
    default:
        return zvoIsProfileObject(id);
    }
}

} // namespace

zvoCliModule::zvoCliModule(const QString &port, int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_timeoutMs(timeoutMs)
{
    m_clock.start();
    m_profiles = new zvoModuleProfiles(this);
    m_connection.setParent(this);
    m_session.setParent(this);
    m_pump.setParent(this);
    m_pump.setInterval(kPumpMs);
    connect(&m_pump, &QTimer::timeout, this, &zvoCliModule::tick);
    connect(&m_connection, &zvoConnectionController::deviceOpened, this, &zvoCliModule::onDeviceOpened);
    connect(&m_connection, &zvoConnectionController::reported, this, &zvoCliModule::onReport);
    connect(&m_connection, &zvoConnectionController::aboutToClose, this, [this] {
        m_session.endConnection();
        m_profiles->connectionEnded();
    });
    connect(&m_session, &zvoLinkSession::messageReceived, this, &zvoCliModule::onMessage);
    connect(&m_session, &zvoLinkSession::messageFailed, this, &zvoCliModule::onMessageFailed);
    // Only this port counts as the module's, also when it comes back.
    m_lister = [this] { return QStringList{ m_port }; };
    m_connection.setPortLister([this] { return m_lister(); });
}

zvoCliModule::~zvoCliModule()
{
    if (m_connection.isOpen())
        m_connection.disconnectByUser();
}

void zvoCliModule::setDeviceFactory(zvoConnectionController::DeviceFactory factory)
{
    m_connection.setDeviceFactory(std::move(factory));
}

void zvoCliModule::setPortLister(zvoConnectionController::PortLister lister)
{
    m_lister = std::move(lister);
}

void zvoCliModule::setClock(std::function<qint64()> clock)
{
    m_now = std::move(clock);
    m_session.setClock(m_now);
}

qint64 zvoCliModule::now() const
{
    return m_now ? m_now() : m_clock.elapsed();
}

void zvoCliModule::setBackupRoot(const QString &root)
{
    m_backups = zvoProfileBackups(root);
}

void zvoCliModule::start(std::function<void()> ready)
{
    m_ready = std::move(ready);
    m_phase = Starting;
    m_pump.start();
    arm(tx("the port to open"));
    if (!m_connection.connectTo(m_port)) {
        if (!m_finished) {
            zvoConnectionController::Report r;
            r.port = m_port;
            fail(zvoCliNoModule, openFailureText(r));
        }
        return;
    }
    startExchange();
}

void zvoCliModule::onDeviceOpened(QIODevice *device)
{
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    m_device = device;
    m_session.setDevice(device);
    connect(device, &QIODevice::readyRead, this, &zvoCliModule::onData);
}

// "could not be opened", why, and the modules that are attached instead.
QString zvoCliModule::openFailureText(const zvoConnectionController::Report &report) const
{
    QString text = tx("The port %1 could not be opened.").arg(report.port);
    if (!report.openFailure.isEmpty())
        text += QLatin1Char(' ') + report.openFailure;
    const QStringList attached = m_lister ? m_lister() : QStringList();
    text += QLatin1Char(' ')
            + (attached.isEmpty() ? tx("No module is attached.")
                                  : tx("Modules attached: %1.").arg(attached.join(QStringLiteral(", "))));
    return text;
}

void zvoCliModule::onReport(const zvoConnectionController::Report &report)
{
    using C = zvoConnectionController;
    if (m_finished)
        return;
    // A module that restarts may take its port with it: it is opened again
    // once it is back (tick), within the time-out.
    const bool restarting = m_phase == AwaitingRestart || m_restartObject != 0;
    if (report.reason == C::OpenFailed && restarting)
        return;   // not back yet: tried again at the next tick
    if (report.reason == C::OpenFailed) {
        const zvoDevices::PortAccess access = zvoDevices::portAccess(report.port);
        if (access.known && !access.allowed && !access.userInGroup && !access.group.isEmpty())
            fail(zvoCliNoModule, tx("No permission to open %1: it belongs to the group \"%2\". Join the group with "
                                    "\"sudo usermod -aG %2 $USER\", then log out and in again.")
                                     .arg(access.path, access.group));
        else
            fail(zvoCliNoModule, openFailureText(report));
        return;
    }
    if (report.to == C::Lost && !restarting && m_phase != Closing && m_phase != Detached)
        fail(zvoCliLinkFailed, tx("The connection to the module was lost: %1").arg(report.statusText()));
}

// The start-up exchange of the window: article number (with the link reset)
// and software version, then the required application version, the object
// list and every value it names.
void zvoCliModule::startExchange()
{
    m_values.clear();
    m_outstanding.clear();
    m_objects.clear();
    m_incompatible.clear();
    m_session.startConnection();
    zvoObjectMessage article = zvoEncodeRead(ZVO_OBJ_ARTICLE);
    article.flags = SERIAL_FRAME_RESET;
    send(article);
    readObject(ZVO_OBJ_SW_VERSION);
    arm(tx("the module's identity"));
    m_session.transmit();
}

void zvoCliModule::readObject(quint16 object)
{
    m_outstanding.insert(object);
    send(zvoEncodeRead(object));
}

bool zvoCliModule::send(const zvoObjectMessage &message)
{
    // Before anything that overwrites what the module holds, the profiles
    // read from it are backed up, as the window does.
    QString reason;
    if (message.command == SERIAL_CMD_STORE)
        reason = zvoProfileBackups::reasonStore();
    else if (message.command == SERIAL_CMD_DEFAULTS)
        reason = zvoProfileBackups::reasonProfileDefaults();
    else if (message.command == SERIAL_CMD_WRITE && message.object == ZVO_OBJ_FACTORY_DEFAULTS)
        reason = zvoProfileBackups::reasonFactoryDefaults();
    else if (message.command == SERIAL_CMD_WRITE && message.object == ZVO_OBJ_UPDATE_MODE)
        reason = zvoProfileBackups::reasonFirmwareUpdate();
    if (!reason.isEmpty() && !m_backedUp) {
        QString error;
        if (!backUp(reason, nullptr, &error))
            m_errors << tx("The profiles could not be backed up: %1").arg(error);
    }
    const bool sent = m_session.send(message.flags, message.object, message.command, message.length(),
                                     message.bytes()) != 0;
    if (sent)
        m_session.transmit();
    return sent;
}

bool zvoCliModule::backUp(const QString &reason, zvoBackupEntry *entry, QString *error)
{
    const QMap<int, QByteArray> chains = m_profiles->backupChains();
    if (chains.isEmpty() || m_backedUp)
        return true;
    // Tried once: a second try after the first write would hold what this
    // command sent, not what the module held before it.
    m_backedUp = true;
    zvoBackupDetails details;
    if (hasValue(ZVO_OBJ_SYSTEM_STATUS)) {
        details.carId = zvoDecodeStatus(value(ZVO_OBJ_SYSTEM_STATUS)).carId;
        if (details.carId)
            details.carName = carLabel(m_carList, details.carId);
    }
    if (hasValue(ZVO_OBJ_ESM)) {
        details.esm = zvoDecodeEsmTypes(value(ZVO_OBJ_ESM)).current;
        details.esmName = esmLabel(m_carList, details.esm);
    }
    zvoBackupEntry written;
    if (!m_backups.write(identity(), chains, reason, &written, error, QDateTime::currentDateTimeUtc(), details))
        return false;
    if (entry)
        *entry = written;
    emit backupWritten(written.folder);
    return true;
}

void zvoCliModule::write(const zvoObjectMessage &message, std::function<void(const zvoTransferResult &)> done)
{
    if (m_finished)
        return;
    m_phase = Writing;
    m_changesSent = true;
    m_writeObject = message.object;
    m_written = std::move(done);
    if (!send(message)) {
        fail(zvoCliLinkFailed, tx("The message for object 0x%1 could not be queued.")
                                   .arg(message.object, 3, 16, QLatin1Char('0')));
        return;
    }
    if (zvoIsProfileObject(message.object))
        m_profiles->sent(zvoProfileNumber(message.object), message.command,
                         message.command == SERIAL_CMD_DEFAULTS ? QByteArray() : message.data);
    arm(tx("the module's confirmation"));
}

void zvoCliModule::restartAfter(const zvoObjectMessage &message, std::function<void()> back)
{
    if (m_finished)
        return;
    m_phase = AwaitingRestart;
    m_changesSent = true;
    m_restartObject = message.object;
    m_restartSent = false;
    m_back = std::move(back);
    if (!send(message)) {
        fail(zvoCliLinkFailed, tx("The message for object 0x%1 could not be queued.")
                                   .arg(message.object, 3, 16, QLatin1Char('0')));
        return;
    }
    arm(tx("the module to restart"));
}

void zvoCliModule::sendAndClose(const zvoObjectMessage &message, std::function<void()> closed)
{
    if (m_finished)
        return;
    m_phase = Closing;
    m_changesSent = true;
    m_closed = std::move(closed);
    if (!send(message)) {
        fail(zvoCliLinkFailed, tx("The message for object 0x%1 could not be queued.")
                                   .arg(message.object, 3, 16, QLatin1Char('0')));
        return;
    }
    arm(tx("the module to take the message"));
}

void zvoCliModule::reopen(const QString &port, std::function<void()> ready)
{
    if (m_finished)
        return;
    m_port = port;
    start(std::move(ready));
}

void zvoCliModule::onData()
{
    if (!m_device || !m_device->isOpen())
        return;
    QByteArray chunk = m_device->readAll();
    if (chunk.isEmpty())
        return;
    m_session.receive(chunk);
    if (m_device && m_device->isOpen())
        m_session.transmit();
}

void zvoCliModule::tick()
{
    if (m_finished)
        return;
    m_connection.checkDeviceError();
    if (m_device && m_device->isOpen() && m_device->bytesAvailable() > 0)
        onData();
    if (m_finished)
        return;
    if (m_connection.isOpen())
        m_session.transmit();
    const bool drained = serial_queue_count(m_session.transmitPair(), 0) == 0 && !m_session.transmitPending();
    // The store that restarts the module has been taken: it is asked again
    // for its identity (a refusal, if it came, arrives first).
    if (m_phase == AwaitingRestart && !m_restartSent && drained && m_connection.isOpen()) {
        m_restartSent = true;
        m_ready = std::move(m_back);
        m_phase = Starting;
        startExchange();
        return;
    }
    if (m_phase == Closing && (drained || !m_connection.isOpen())) {
        if (m_connection.isOpen())
            m_connection.disconnectByUser();
        m_phase = Detached;
        m_deadline = -1;
        auto closed = std::move(m_closed);
        m_closed = nullptr;
        if (closed)
            closed();
        return;
    }
    // A module whose port went with the restart is opened again once the
    // port is back, and asked again (a store the port took with it shows in
    // what the module then reports).
    const QString back = (m_phase == Starting || m_phase == AwaitingRestart) && m_restartObject
                             && !m_connection.isOpen()
                         ? portBack()
                         : QString();
    if (!back.isEmpty()) {
        if (m_connection.connectTo(back)) {
            m_port = back;
            if (m_phase == AwaitingRestart) {
                m_restartSent = true;
                m_ready = std::move(m_back);
                m_phase = Starting;
            }
            startExchange();
        }
    }
    if (m_deadline >= 0 && now() > m_deadline)
        fail(zvoCliLinkFailed, tx("No answer from the module within %1 s (waiting for %2).")
                                   .arg(m_timeoutMs / 1000.0)
                                   .arg(m_waitingFor));
}

// The port of the restarted module: the one of its identity (serial number,
// place), whatever its name now; where its port told neither, its old
// port's name.
QString zvoCliModule::portBack() const
{
    const QStringList listed = m_lister();
    if (!m_portIdentity.isKnown())
        return listed.contains(m_port) ? m_port : QString();
    for (const QString &port : listed)
        if (zvoIdentity::isSame(m_connection.identityOf(port), m_portIdentity))
            return port;
    return QString();
}

void zvoCliModule::arm(const QString &waitingFor)
{
    m_waitingFor = waitingFor;
    m_deadline = now() + m_timeoutMs;
}

void zvoCliModule::onMessageFailed(int objectId, int)
{
    if (m_finished)
        return;
    fail(zvoCliLinkFailed, tx("No acknowledgement from the module: the message for object 0x%1 was given up.")
                               .arg(objectId, 3, 16, QLatin1Char('0')));
}

void zvoCliModule::onMessage(int objectId, uint8_t *msg)
{
    if (m_finished)
        return;
    const int command = serial_message_command(msg);
    const QByteArray data = messageData(msg);
    // Any answer shows the module is alive: the wait starts again.
    if (m_deadline >= 0)
        m_deadline = now() + m_timeoutMs;

    if (command == SERIAL_CMD_CONFIRM) {
        const zvoTransferResult result = zvoDecodeTransferResult(data);
        if (zvoIsProfileObject(objectId))
            m_profiles->writeAnswered(zvoProfileNumber(objectId), result.code);
        if (objectId == int(ZVO_OBJ_FACTORY_DEFAULTS))
            m_profiles->moduleReset();
        if (m_restartObject && objectId == m_restartObject && !result.applied() && !result.stored()) {
            fail(zvoCliRefused, resultText(result));
            return;
        }
        if (m_phase == Writing && objectId == m_writeObject) {
            m_phase = Ready;
            m_deadline = -1;
            auto done = std::move(m_written);
            m_written = nullptr;
            m_writeObject = 0;
            if (done)
                done(result);
        }
        return;
    }
    if (command != SERIAL_CMD_RESPONSE)
        return;

    m_values.insert(objectId, data);
    switch (objectId) {
    case ZVO_OBJ_ARTICLE:
        m_article = zvoDecodeArticleNumber(data).text;
        m_profiles->setArticle(m_article);
        m_connection.moduleAnswered();
        break;
    case ZVO_OBJ_SW_VERSION:
        m_version = zvoDecodeSoftwareVersion(data);
        if (m_phase == Starting && m_outstanding.contains(objectId)) {
            if (!m_version.compatible()) {
                const int required = ZVO_MIN_MODULE_VERSION + 1;
                m_incompatible = tx("The module runs software %1.%2; this program needs %3.%4 or newer.")
                                     .arg(m_version.major)
                                     .arg(m_version.minor)
                                     .arg(required >> 8)
                                     .arg(required & 0xFF);
            } else {
                readObject(ZVO_OBJ_REQUIRED_APP);
            }
        }
        break;
    case ZVO_OBJ_REQUIRED_APP:
        m_required = zvoDecodeRequiredAppVersion(data);
        if (m_phase == Starting && m_outstanding.contains(objectId)) {
            if (zvoApplicationTooOld(m_required))
                m_incompatible = tx("The module requires application %1.%2.%3 or newer; this is %4.")
                                     .arg(m_required.major)
                                     .arg(m_required.minor)
                                     .arg(m_required.patch)
                                     .arg(QStringLiteral(ZVO_VERSION_STRING));
            else
                readObject(ZVO_OBJ_OBJECT_LIST);
        }
        break;
    case ZVO_OBJ_OBJECT_LIST:
        m_objects = zvoDecodeObjectList(data).ids;
        if (m_phase == Starting && m_outstanding.contains(objectId))
            for (const quint16 id : m_objects)
                if (readAtStart(id))
                    readObject(id);
        break;
    case ZVO_OBJ_CAPABILITIES: {
        const zvoCapabilityRecord record = zvoDecodeCapabilities(data);
        if (record.caps.valid()) {
            m_caps = record.caps;
            m_haveCaps = true;
            m_profiles->setCapabilities(m_caps);
        }
        break;
    }
    default:
        if (zvoIsProfileObject(objectId))
            m_profiles->moduleSent(zvoProfileNumber(objectId), data);
        break;
    }
    m_outstanding.remove(objectId);
    if (m_phase == Starting && (m_outstanding.isEmpty() || !m_incompatible.isEmpty()))
        exchangeComplete();
}

void zvoCliModule::exchangeComplete()
{
    m_phase = Ready;
    m_deadline = -1;
    m_restartObject = 0;
    if (!m_incompatible.isEmpty() && !m_tolerateIncompatible) {
        fail(zvoCliIncompatible, m_incompatible);
        return;
    }
    auto ready = std::move(m_ready);
    m_ready = nullptr;
    if (ready)
        ready();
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
    if (m_phase == Writing || m_phase == AwaitingRestart || m_phase == Closing)
        return tx("Interrupted while waiting for %1: the last message was sent, whether the module took it is "
                  "not known.")
            .arg(m_waitingFor);
    if (!m_changesSent)
        return tx("Interrupted: nothing was changed on the module.");
    return m_deadline < 0 || m_waitingFor.isEmpty() ? tx("Interrupted.")
                                                    : tx("Interrupted while waiting for %1.").arg(m_waitingFor);
}

void zvoCliModule::succeed()
{
    if (m_finished)
        return;
    m_finished = true;
    m_phase = Done;
    m_pump.stop();
    m_deadline = -1;
    if (m_connection.isOpen() || m_connection.state() == zvoConnectionController::WaitingForModule)
        m_connection.disconnectByUser();
    // The owner may delete this object from the signal: later.
    QMetaObject::invokeMethod(this, &zvoCliModule::finished, Qt::QueuedConnection);
}
