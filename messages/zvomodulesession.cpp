#include "zvomodulesession.h"

#include "listofcarsdataset.h"

#include "zvo_protocol.h"
#include "zvoclock.h"
#include "zvomodulecheck.h"
#include "zvoportaccess.h"

#include <QDateTime>
#include <QIODevice>

namespace {

QByteArray messageData(const uint8_t *msg)
{
    const int length = qMin(int(serial_message_length(msg)),
                            zvoLinkSession::kMessageBufferSize - int(SERIAL_MSG_HEADER_SIZE));
    return QByteArray(reinterpret_cast<const char *>(msg + SERIAL_MSG_HEADER_SIZE), length);
}

} // namespace

zvoModuleSession::zvoModuleSession(const QString &port, int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_timeoutMs(timeoutMs)
    , m_clock(zvoClock::real())
{
    qRegisterMetaType<zvoSessionFailure>();
    m_profiles = new zvoModuleProfiles(this);
    m_connection.setParent(this);
    m_session.setParent(this);
    m_pump = new zvoTimer(m_clock, this);
    m_pump->setInterval(kPumpMs);
    connect(m_pump, &zvoTimer::timeout, this, &zvoModuleSession::pumpPass);
    // The steps' waits are checked at every pass: the pump runs from start()
    // until the session is closed.
    m_keepPumping = [this] { return !m_closed; };
    connect(&m_connection, &zvoConnectionController::deviceOpened, this, &zvoModuleSession::onDeviceOpened);
    connect(&m_connection, &zvoConnectionController::reported, this, &zvoModuleSession::onReport);
    connect(&m_connection, &zvoConnectionController::aboutToClose, this, [this] {
        m_session.endConnection();
        m_profiles->connectionEnded();
    });
    connect(&m_session, &zvoLinkSession::messageReceived, this, &zvoModuleSession::onMessage);
    connect(&m_session, &zvoLinkSession::messageFailed, this, &zvoModuleSession::onMessageFailed);
    // Only this port counts as the module's, also when it comes back.
    m_lister = [this] { return QStringList{ m_port }; };
    m_connection.setPortLister([this] { return m_lister(); });
}

zvoModuleSession::zvoModuleSession(QObject *parent)
    : QObject(parent)
    , m_timeoutMs(0)
    , m_clock(zvoClock::real())
    , m_layered(true)
{
    qRegisterMetaType<zvoSessionFailure>();
    m_profiles = new zvoModuleProfiles(this);
    m_connection.setParent(this);
    m_session.setParent(this);
    m_pump = new zvoTimer(m_clock, this);
    m_pump->setInterval(kPumpMs);
    connect(m_pump, &zvoTimer::timeout, this, &zvoModuleSession::pumpPass);
    m_kick = new zvoTimer(m_clock, this);
    m_kick->setSingleShot(true);
    m_kick->setInterval(0);
    m_poll = new zvoTimer(m_clock, this);
}

void zvoModuleSession::startPump(std::function<bool()> keepPumping)
{
    m_keepPumping = std::move(keepPumping);
    connect(&m_session, &zvoLinkSession::transmitQueued, this, &zvoModuleSession::schedulePump);
    // A message queued outside the receive path (a button, a timer) goes out
    // as soon as the event loop is back, not at the pump's next tick; one
    // pass for everything queued meanwhile.
    connect(m_kick, &zvoTimer::timeout, this, [this] {
        QIODevice *device = m_session.device();
        if (device && device->isOpen())
            transmitPending();
        schedulePump();
    });
    connect(&m_session, &zvoLinkSession::transmitQueued, m_kick, qOverload<>(&zvoTimer::start));
}

void zvoModuleSession::schedulePump()
{
    QIODevice *device = m_session.device();
    const bool open = device && device->isOpen();
    const bool needed = m_session.transmitPending() || m_connection.closeRequested() || m_session.isDispatching()
                        || (open && m_session.isBusy()) || (m_keepPumping && m_keepPumping());
    if (needed) {
        if (!m_pump->isActive())
            m_pump->start();
    } else if (m_pump->isActive()) {
        m_pump->stop();
    }
}

void zvoModuleSession::pumpPass()
{
    if (m_closed)
        return;
    m_connection.checkDeviceError();
    // Bytes that arrived while a modal box of a handler was open raise no
    // new readyRead; they are fetched here so that the link keeps going.
    QIODevice *device = m_session.device();
    if (device && device->isOpen() && device->bytesAvailable() > 0)
        receiveAvailable();
    if (m_closed)
        return;
    transmitPending();
    if (serial_queue_count(m_session.transmitPair(), 0) == 0)
        m_connection.sendQueueDrained();
    advanceSteps();
    if (m_closed)
        return;
    emit pumped();
    schedulePump();
}

bool zvoModuleSession::receiveAvailable()
{
    if (m_closed)
        return false;
    QIODevice *line = m_session.device();
    if (!line || !line->isOpen())
        return false;
    QByteArray chunk = line->readAll();
    if (chunk.isEmpty())
        return false;
    m_heard = true;
    // A handler may open a modal box; while it is open the port raises no
    // further readyRead, and only the pump fetches what comes meanwhile.
    if (!m_pump->isActive())
        m_pump->start();
    m_session.receive(chunk);
    // Acknowledge at once, and send the next frame as soon as the module
    // allows it, instead of waiting for the pump's next tick.
    line = m_session.device();
    if (line && line->isOpen())
        transmitPending();
    emit chunkReceived();
    schedulePump();
    return true;
}

void zvoModuleSession::startPoll(int intervalMs, std::function<bool()> paused)
{
    m_pollPaused = std::move(paused);
    connect(m_poll, &zvoTimer::timeout, this, &zvoModuleSession::pollSystemState);
    m_poll->start(intervalMs);
}

void zvoModuleSession::pollSystemState()
{
    QIODevice *device = m_session.device();
    if (!device || !device->isOpen() || (m_pollPaused && m_pollPaused()))
        return;
    zvoObjectMessage poll = zvoEncodeRead(ZVO_OBJ_SYSTEM_STATUS);
    poll.flags = SERIAL_FRAME_NOACK;
    m_session.send(poll.flags, poll.object, poll.command, poll.length(), poll.bytes());
}

zvoModuleSession::~zvoModuleSession()
{
    // The window's connection is closed by the window, which silences it first.
    if (!m_layered && m_connection.isOpen())
        m_connection.disconnectByUser();
}

void zvoModuleSession::setDeviceFactory(zvoConnectionController::DeviceFactory factory)
{
    m_connection.setDeviceFactory(std::move(factory));
}

void zvoModuleSession::setPortLister(zvoConnectionController::PortLister lister)
{
    m_lister = std::move(lister);
}

void zvoModuleSession::setClock(zvoClock *clock)
{
    m_clock = zvoClock::orReal(clock);
    for (zvoTimer *t : { m_pump, m_kick, m_poll })
        if (t)
            t->setClock(m_clock);
    m_session.setClock(m_clock->function());
    m_connection.useClock(m_clock);
}

qint64 zvoModuleSession::now() const
{
    return m_clock->now();
}

void zvoModuleSession::setBackupRoot(const QString &root)
{
    m_backups = zvoProfileBackups(root);
}

void zvoModuleSession::start(std::function<void()> ready)
{
    m_ready = std::move(ready);
    m_phase = Starting;
    m_pump->start();
    arm(zvoSessionFailure::WaitPortOpen);
    if (!m_connection.connectTo(m_port)) {
        if (!m_closed) {
            zvoSessionFailure f;
            f.kind = zvoSessionFailure::OpenFailed;
            f.port = m_port;
            f.attachedPorts = m_lister ? m_lister() : QStringList();
            fail(f);
        }
        return;
    }
    startExchange();
}

void zvoModuleSession::onDeviceOpened(QIODevice *device)
{
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    m_device = device;
    m_heard = false;
    m_session.setDevice(device);
    connect(device, &QIODevice::readyRead, this, &zvoModuleSession::receiveAvailable);
}

void zvoModuleSession::onReport(const zvoConnectionController::Report &report)
{
    using C = zvoConnectionController;
    if (m_closed)
        return;
    // A module that restarts may take its port with it: it is opened again
    // once it is back (tick), within the time-out.
    const bool restarting = m_phase == AwaitingRestart || m_restartObject != 0;
    if (report.reason == C::OpenFailed && restarting)
        return;   // not back yet: tried again at the next tick
    zvoSessionFailure f;
    f.port = report.port;
    if (report.reason == C::OpenFailed) {
        const zvoDevices::PortAccess access = zvoDevices::portAccess(report.port);
        if (access.known && !access.allowed && !access.userInGroup && !access.group.isEmpty()) {
            f.kind = zvoSessionFailure::NoPermission;
            f.accessPath = access.path;
            f.accessGroup = access.group;
        } else {
            f.kind = zvoSessionFailure::OpenFailed;
            f.openFailure = report.openFailure;
            f.openProblem = report.openProblem;
            f.attachedPorts = m_lister ? m_lister() : QStringList();
        }
        fail(f);
        return;
    }
    if (report.to == C::Lost && !restarting && m_phase != Closing && m_phase != Detached) {
        f.kind = zvoSessionFailure::ConnectionLost;
        // the cause where the report has one ("The module was removed."), else its status text
        f.connectionText = report.detail.isEmpty() ? report.statusText() : report.detail;
        fail(f);
    }
}

// The command line's start of the start-up exchange: the opening requests
// go out at once, and the module has the time-out to answer.
void zvoModuleSession::startExchange()
{
    beginStartUp();
    arm(zvoSessionFailure::WaitIdentity);
    m_session.transmit();
}

void zvoModuleSession::beginStartUp()
{
    m_values.clear();
    m_outstanding.clear();
    m_objects.clear();
    m_incompatible = zvoSessionFailure();
    m_phase = Starting;
    queueOpeningRequests();
    // The article number is not waited for: the software version, asked
    // right after it, answers after it.
    m_outstanding.insert(ZVO_OBJ_SW_VERSION);
}

void zvoModuleSession::queueOpeningRequests()
{
    m_session.startConnection();
    zvoObjectMessage article = zvoEncodeRead(ZVO_OBJ_ARTICLE);
    article.flags = SERIAL_FRAME_RESET;
    const zvoObjectMessage version = zvoEncodeRead(ZVO_OBJ_SW_VERSION);
    for (const zvoObjectMessage &m : { article, version })
        m_session.send(m.flags, m.object, m.command, m.length(), m.bytes());
}

void zvoModuleSession::readObject(quint16 object)
{
    m_outstanding.insert(object);
    const zvoObjectMessage read = zvoEncodeRead(object);
    // The window's pump sends it with the acknowledgement of the answer
    // that asked for it; the command line's goes at once.
    if (m_layered)
        m_session.send(read.flags, read.object, read.command, read.length(), read.bytes());
    else
        send(read);
}

bool zvoModuleSession::send(const zvoObjectMessage &message)
{
    // Before anything that overwrites what the module holds, the profiles
    // read from it are backed up.
    const QString reason = zvoProfileBackups::reasonBeforeSending(message.object, message.command);
    if (!reason.isEmpty() && !m_backedUp) {
        QString error;
        if (!backUp(reason, nullptr, &error))
            emit backupFailed(error);
    }
    const bool sent = m_session.send(message.flags, message.object, message.command, message.length(),
                                     message.bytes()) != 0;
    if (sent)
        m_session.transmit();
    return sent;
}

bool zvoModuleSession::backUp(const QString &reason, zvoBackupEntry *entry, QString *error)
{
    const QMap<int, QByteArray> chains = m_profiles->backupChains();
    if (chains.isEmpty() || m_backedUp)
        return true;
    // Tried once: a second try after the first write would hold what this
    // session sent, not what the module held before it.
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

void zvoModuleSession::failNotQueued(quint16 object)
{
    zvoSessionFailure f;
    f.kind = zvoSessionFailure::NotQueued;
    f.port = m_port;
    f.object = object;
    fail(f);
}

void zvoModuleSession::write(const zvoObjectMessage &message, std::function<void(const zvoTransferResult &)> done)
{
    if (m_closed)
        return;
    m_phase = Writing;
    m_changesSent = true;
    m_writeObject = message.object;
    m_written = std::move(done);
    if (!send(message)) {
        failNotQueued(message.object);
        return;
    }
    if (zvoIsProfileObject(message.object))
        m_profiles->sent(zvoProfileNumber(message.object), message.command,
                         message.command == SERIAL_CMD_DEFAULTS ? QByteArray() : message.data);
    arm(zvoSessionFailure::WaitConfirmation);
}

void zvoModuleSession::restartAfter(const zvoObjectMessage &message, std::function<void()> back)
{
    if (m_closed)
        return;
    m_phase = AwaitingRestart;
    m_changesSent = true;
    m_restartObject = message.object;
    m_restartSent = false;
    m_back = std::move(back);
    if (!send(message)) {
        failNotQueued(message.object);
        return;
    }
    arm(zvoSessionFailure::WaitRestart);
}

void zvoModuleSession::sendAndClose(const zvoObjectMessage &message, std::function<void()> closed)
{
    if (m_closed)
        return;
    m_phase = Closing;
    m_changesSent = true;
    m_closedCallback = std::move(closed);
    if (!send(message)) {
        failNotQueued(message.object);
        return;
    }
    arm(zvoSessionFailure::WaitTaken);
}

void zvoModuleSession::reopen(const QString &port, std::function<void()> ready)
{
    if (m_closed)
        return;
    m_port = port;
    start(std::move(ready));
}

// The steps of the command line's session, at every pump pass: the module
// restarted by a store is asked again, the port closed once the message that
// ends the session has gone, a module whose port went with a restart is
// opened again, a wait that ran out ends the session. The window's session
// takes none of these steps: nothing here applies to it.
void zvoModuleSession::advanceSteps()
{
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
        auto closed = std::move(m_closedCallback);
        m_closedCallback = nullptr;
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
    if (m_deadline >= 0 && now() > m_deadline) {
        zvoSessionFailure f;
        f.kind = zvoSessionFailure::TimedOut;
        f.port = m_port;
        f.timeoutMs = m_timeoutMs;
        f.waitingFor = m_waitingFor;
        f.portSilent = !m_heard;
        fail(f);
    }
}

// The port of the restarted module: the one of its identity (serial number,
// place), whatever its name now; where its port told neither, its old
// port's name.
QString zvoModuleSession::portBack() const
{
    const QStringList listed = m_lister();
    if (!m_portIdentity.isKnown())
        return listed.contains(m_port) ? m_port : QString();
    for (const QString &port : listed)
        if (zvoIdentity::isSame(m_connection.identityOf(port), m_portIdentity))
            return port;
    return QString();
}

void zvoModuleSession::arm(zvoSessionFailure::Wait waitingFor)
{
    m_waitingFor = waitingFor;
    m_deadline = now() + m_timeoutMs;
}

void zvoModuleSession::onMessageFailed(int objectId, int)
{
    if (m_closed)
        return;
    zvoSessionFailure f;
    f.kind = zvoSessionFailure::GivenUp;
    f.port = m_port;
    f.object = quint16(objectId);
    f.portSilent = !m_heard;
    fail(f);
}

void zvoModuleSession::onMessage(int objectId, uint8_t *msg)
{
    if (m_closed)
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
            zvoSessionFailure f;
            f.kind = zvoSessionFailure::Refused;
            f.port = m_port;
            f.object = quint16(objectId);
            f.result = result;
            fail(f);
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
    takeStartUpAnswer(quint16(objectId), data);
}

void zvoModuleSession::takeStartUpAnswer(quint16 object, const QByteArray &data)
{
    // Before an exchange was begun (the window's layer fed by hand) every
    // answer counts; during one, only those it waits for: a late second
    // answer to a repeated read asks nothing again.
    const bool awaited = m_phase == Idle || (m_phase == Starting && m_outstanding.contains(object));
    bool refused = false;   // this answer failed a check: the exchange ends here
    switch (object) {
    case ZVO_OBJ_SW_VERSION:
        m_version = zvoDecodeSoftwareVersion(data);
        if (!awaited)
            break;
        if (!m_version.compatible()) {
            m_incompatible.kind = zvoSessionFailure::Incompatible;
            m_incompatible.port = m_port;
            m_incompatible.version = zvoSessionFailure::ModuleTooOld;
            m_incompatible.moduleVersion = m_version;
            refused = true;
        } else {
            readObject(ZVO_OBJ_REQUIRED_APP);
        }
        break;
    case ZVO_OBJ_REQUIRED_APP:
        m_required = zvoDecodeRequiredAppVersion(data);
        if (!awaited)
            break;
        if (zvoApplicationTooOld(m_required)) {
            m_incompatible.kind = zvoSessionFailure::Incompatible;
            m_incompatible.port = m_port;
            m_incompatible.version = zvoSessionFailure::ApplicationTooOld;
            m_incompatible.moduleVersion = m_version;
            m_incompatible.requiredApp = m_required;
            refused = true;
        } else {
            readObject(ZVO_OBJ_OBJECT_LIST);
        }
        break;
    case ZVO_OBJ_OBJECT_LIST:
        m_objects = zvoDecodeObjectList(data).ids;
        if (awaited)
            for (const quint16 id : m_objects)
                if (zvoReadAtStartUp(id))
                    readObject(id);
        break;
    default:
        break;
    }
    if (!awaited)
        return;
    m_outstanding.remove(object);
    if (refused || (m_phase == Starting && m_outstanding.isEmpty()))
        exchangeComplete();
}

void zvoModuleSession::exchangeComplete()
{
    if (m_phase == Starting)
        m_phase = Ready;
    m_deadline = -1;
    m_restartObject = 0;
    emit startUpEnded(m_incompatible);
    // The window follows startUpEnded (its boxes, the user's answer).
    if (m_layered)
        return;
    if (m_incompatible.failed() && !m_tolerateIncompatible) {
        fail(m_incompatible);
        return;
    }
    auto ready = std::move(m_ready);
    m_ready = nullptr;
    if (ready)
        ready();
}

void zvoModuleSession::fail(const zvoSessionFailure &failure)
{
    if (m_closed)
        return;
    close();
    emit failed(failure);
}

void zvoModuleSession::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_phase = Done;
    m_pump->stop();
    m_deadline = -1;
    if (m_connection.isOpen() || m_connection.state() == zvoConnectionController::WaitingForModule)
        m_connection.disconnectByUser();
}
