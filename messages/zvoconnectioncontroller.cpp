#include "zvoconnectioncontroller.h"

#include "zvo_protocol.h"
#include "zvoclock.h"
#include "zvoserialline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>

namespace {

// The texts are the window's: same context, same catalogue entries.
QString tx(const char *source, int n = -1)
{
    return QCoreApplication::translate("MainWindow", source, nullptr, n);
}

QElapsedTimer &processClock()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock;
}

} // namespace

// ------------------------------------------------------------------ report

QString zvoConnectionController::Report::statusText() const
{
    switch (reason) {
    case ConnectedByUser:
        return tx(QT_TRANSLATE_NOOP("MainWindow", "Verbunden!"));
    case OpenFailed: {
        const QString failed = tx(QT_TRANSLATE_NOOP("MainWindow", "Verbindung zu %1 fehlgeschlagen!")).arg(port);
        return openFailure.isEmpty() ? failed : failed + QLatin1Char(' ') + openFailure;
    }
    case DisconnectedByUser:
    case ClosedAfterSend:
    case ModuleRemoved:
    case PortError:
        return tx(QT_TRANSLATE_NOOP("MainWindow", "Verbindung beendet!"));
    case RestartAwaited:
    case NotReadyYet:
    case NotBackYet:
        return tx(QT_TRANSLATE_NOOP("MainWindow", "The module restarts: waiting for it to come back..."));
    case ReconnectedByItself:
        return tx(QT_TRANSLATE_NOOP("MainWindow", "The module restarted and is connected again (%1).")).arg(port);
    case RestartTimedOut:
        return tx(QT_TRANSLATE_NOOP("MainWindow", "The module did not come back."));
    default:
        return QString();
    }
}

int zvoConnectionController::Report::statusTimeoutMs() const
{
    switch (reason) {
    case ConnectedByUser:
    case OpenFailed:
        return kConnectStatusMs;
    case ReconnectedByItself:
        return kReconnectedStatusMs;
    default:
        return 0;
    }
}

QString zvoConnectionController::Report::boxText() const
{
    switch (reason) {
    case ModuleRemoved:
    case PortError:
        return tx(QT_TRANSLATE_NOOP("MainWindow", "Kommunikationsfehler %1")).arg(detail);
    case RestartTimedOut:
        return tx(QT_TRANSLATE_NOOP("MainWindow",
                                    "The module did not come back within %n second(s) after its restart.\n"
                                    "Please check the USB cable and the ignition, then search for the module and "
                                    "connect."),
                  seconds);
    default:
        return QString();
    }
}

QString zvoConnectionController::openFailureText(int serialPortError, const zvoDevices::PortAccess &access,
                                                 const QString &systemText)
{
    switch (serialPortError) {
    case QSerialPort::NoError:
        return QString();
    case QSerialPort::DeviceNotFoundError:
        return tx(QT_TRANSLATE_NOOP("MainWindow", "The port is not there (any more)."));
    case QSerialPort::PermissionError:
        if (access.known && !access.allowed)
            return tx(QT_TRANSLATE_NOOP("MainWindow", "You have no permission to open it."));
        // The user may open the file: another program holds the port
        // (its lock, or an exclusive open).
        return tx(QT_TRANSLATE_NOOP("MainWindow", "The port is busy: another program has it open."));
    case QSerialPort::OpenError:   // open already
        return tx(QT_TRANSLATE_NOOP("MainWindow", "The port is busy: another program has it open."));
    default:
        if (systemText.isEmpty())
            return QString();
        return tx(QT_TRANSLATE_NOOP("MainWindow", "The system says: %1.")).arg(systemText);
    }
}

zvoConnectionController::OpenProblem zvoConnectionController::openProblemOf(int serialPortError,
                                                                           const zvoDevices::PortAccess &access)
{
    switch (serialPortError) {
    case QSerialPort::DeviceNotFoundError:
        return PortMissing;
    case QSerialPort::PermissionError:
        return access.known && !access.allowed ? PortForbidden : PortBusy;
    case QSerialPort::OpenError:
        return PortBusy;
    default:
        return OpenProblemUnknown;
    }
}

// -------------------------------------------------------------- controller

zvoConnectionController::zvoConnectionController(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<zvoConnectionController::Report>();
    qRegisterMetaType<zvoConnectionController::State>();
    m_timer = new zvoTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &zvoTimer::timeout, this, &zvoConnectionController::check);
}

zvoConnectionController::~zvoConnectionController()
{
    if (m_device) {
        disconnect(m_device, nullptr, this, nullptr);
        if (m_device->isOpen())
            m_device->close();
    }
}

void zvoConnectionController::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_timerOnClock = false;
    // Time is stepped by the caller, who calls check() itself.
    m_timer->stop();
}

void zvoConnectionController::useClock(zvoClock *clock)
{
    clock = zvoClock::orReal(clock);
    m_clock = clock->function();
    m_timerOnClock = true;
    m_timer->setClock(clock);
    scheduleCheck();
}

qint64 zvoConnectionController::now() const
{
    return m_clock ? m_clock() : processClock().elapsed();
}

void zvoConnectionController::setDeviceFactory(DeviceFactory factory)
{
    m_factory = std::move(factory);
}

void zvoConnectionController::setPortLister(PortLister lister)
{
    m_lister = std::move(lister);
}

bool zvoConnectionController::isModulePort(const zvoDevices::SerialPortEntry &port)
{
    return port.hasVendorIdentifier && port.hasProductIdentifier && port.vendorIdentifier == ZVO_USB_VENDOR_ID
           && port.productIdentifier == ZVO_USB_PRODUCT_ID;
}

QStringList zvoConnectionController::modulePortNames(const QList<zvoDevices::SerialPortEntry> &ports)
{
    QStringList names;
    for (const zvoDevices::SerialPortEntry &port : ports)
        if (isModulePort(port))
            names << port.portName;
    return names;
}

QString zvoConnectionController::removedText()
{
    return tx(QT_TRANSLATE_NOOP("MainWindow", "The module was removed."));
}

bool zvoConnectionController::isOpen() const
{
    return m_state == Opening || m_state == Connected || m_state == ClosingAfterSend;
}

void zvoConnectionController::report(State to, Reason reason, const QString &port, const QString &detail,
                                     int seconds)
{
    Report r;
    r.from = m_state;
    r.to = to;
    r.reason = reason;
    r.port = port;
    r.detail = detail;
    if (reason == OpenFailed) {
        r.openFailure = m_openFailure;
        r.openProblem = m_openProblem;
    }
    r.seconds = seconds;
    const bool changed = m_state != to;
    m_state = to;
    scheduleCheck();
    emit reported(r);
    if (changed)
        emit stateChanged(to);
}

bool zvoConnectionController::openDevice(const QString &port)
{
    QIODevice *device = nullptr;
    if (m_factory) {
        device = m_factory(port);
    } else {
        if (!m_ownPort)
            m_ownPort = new QSerialPort(this);
        device = m_ownPort;
    }
    if (!device) {
        m_openProblem = PortMissing;
        return false;
    }
    auto *serial = qobject_cast<QSerialPort *>(device);
    bool opened;
    if (serial) {
        serial->setPortName(port);
        serial->setBaudRate(ZVO_BAUD_RATE, QSerialPort::AllDirections);
        serial->setDataBits(QSerialPort::Data8);
        serial->setParity(QSerialPort::NoParity);
        serial->setStopBits(QSerialPort::OneStop);
        serial->setFlowControl(QSerialPort::NoFlowControl);
        opened = serial->open(QIODevice::ReadWrite);
        if (!opened) {
            const zvoDevices::PortAccess access = zvoDevices::portAccess(port);
            m_openFailure = openFailureText(serial->error(), access, serial->errorString());
            m_openProblem = openProblemOf(serial->error(), access);
            serial->clearError();
        }
    } else {
        opened = device->open(QIODevice::ReadWrite);
    }
    if (!opened)
        return false;

    m_device = device;
    m_port = port;
    m_others = m_knownPorts;
    m_others.removeAll(port);
    if (serial) {
        zvoDevices::raiseDataTerminalReady(*serial);
        // A vanished device is judged once its emitter is done with it.
        connect(serial, &QSerialPort::errorOccurred, this,
                [this](QSerialPort::SerialPortError error) { onPortError(error); }, Qt::QueuedConnection);
    }
    connect(device, &QIODevice::readChannelFinished, this, [this] { deviceLost(); });
    // A device deleted by its owner while open is a module gone.
    connect(device, &QObject::destroyed, this, [this] { deviceLost(); });
    emit deviceOpened(device);
    return true;
}

void zvoConnectionController::closeDevice()
{
    emit aboutToClose();
    if (m_quitAfter) {
        m_quitAfter = false;
        emit quitDue();
    }
    if (!m_device)
        return;   // destroyed by its owner
    disconnect(m_device, nullptr, this, nullptr);
    m_device->close();
    if (auto *serial = qobject_cast<QSerialPort *>(m_device.data()))
        serial->clearError();
    m_device = nullptr;
}

bool zvoConnectionController::connectTo(const QString &port)
{
    if (isOpen())
        return false;
    // The user's own connect ends any wait for a restarting module.
    stopWait();
    m_openFailure.clear();
    m_openProblem = OpenProblemUnknown;
    if (!openDevice(port)) {
        report(Closed, OpenFailed, port);
        return false;
    }
    m_identity = identityOf(port);
    report(Opening, ConnectedByUser, port);
    return true;
}

void zvoConnectionController::disconnectByUser()
{
    if (m_state == WaitingForModule) {
        stopWait();
        report(Closed, WaitCancelled, m_port);
        return;
    }
    if (!isOpen())
        return;
    stopWait();
    m_reconnectAfter = false;
    closeDevice();
    report(Closed, DisconnectedByUser, m_port);
}

void zvoConnectionController::moduleAnswered()
{
    if (m_state != Opening)
        return;
    // Back after a restart: the wait is over.
    stopWait();
    report(Connected, ModuleAnswered, m_port);
}

void zvoConnectionController::requestClose(bool reconnectAfter)
{
    if (m_state == ClosingAfterSend) {
        m_reconnectAfter = m_reconnectAfter || reconnectAfter;
        return;
    }
    if (m_state != Opening && m_state != Connected)
        return;
    m_closeFrom = m_state;
    m_reconnectAfter = reconnectAfter;
    report(ClosingAfterSend, CloseRequested, m_port);
}

void zvoConnectionController::requestQuitAfterClose()
{
    requestClose(false);
    if (m_state == ClosingAfterSend)
        m_quitAfter = true;
}

void zvoConnectionController::cancelClose()
{
    if (m_state != ClosingAfterSend)
        return;
    m_reconnectAfter = false;
    report(m_closeFrom, CloseCancelled, m_port);
}

void zvoConnectionController::sendQueueDrained()
{
    if (m_state != ClosingAfterSend)
        return;
    const bool restart = m_reconnectAfter;
    m_reconnectAfter = false;
    closeDevice();
    if (restart)
        beginWait(RestartAwaited);
    else
        report(Closed, ClosedAfterSend, m_port);
}

void zvoConnectionController::deviceLost(const QString &cause)
{
    if (!isOpen())
        return;
    if (m_state == Opening && m_reconnecting) {
        // Opened by itself, gone before the module answered: the module is
        // not back yet. The wait goes on with its own time.
        closeDevice();
        report(WaitingForModule, NotBackYet, m_port);
        return;
    }
    if (m_state == ClosingAfterSend && m_reconnectAfter) {
        // Asked to restart, and gone before the tool closed it: that is the restart.
        m_reconnectAfter = false;
        closeDevice();
        beginWait(RestartAwaited);
        return;
    }
    stopWait();
    m_reconnectAfter = false;
    closeDevice();
    const QString text = cause.isEmpty() ? removedText() : cause;
    report(Lost, cause.isEmpty() ? ModuleRemoved : PortError, m_port, text);
}

void zvoConnectionController::onPortError(int error)
{
    auto *serial = qobject_cast<QSerialPort *>(m_device.data());
    // The error comes queued: one of a connection closed since then is not
    // the error of the open one.
    if (!serial || serial->error() == QSerialPort::NoError)
        return;
    switch (error) {
    case QSerialPort::NoError:
        return;
    case QSerialPort::UnsupportedOperationError:   // an unsupported line setting, not a broken link
    case QSerialPort::TimeoutError:
        serial->clearError();
        return;
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
        // The device vanished: unplugged, or the module restarted. A line
        // whose other end hung up reads end-of-file, which Qt reports as a
        // read error without a system error.
        if (serial->isOpen())
            deviceLost();
        return;
    default:
        if (!serial->isOpen())
            return;
        // Whatever the port says, a port that has gone is a module removed.
        const QStringList present = m_lister ? m_lister() : modulePortNames(zvoDevices::serialPorts());
        deviceLost(present.contains(m_port) ? serial->errorString() : QString());
        return;
    }
}

void zvoConnectionController::checkDeviceError()
{
    auto *serial = qobject_cast<QSerialPort *>(m_device.data());
    if (serial && serial->isOpen() && serial->error() != QSerialPort::NoError)
        onPortError(serial->error());
}

void zvoConnectionController::portsChanged(const QStringList &modulePorts)
{
    m_knownPorts = modulePorts;
    if (isOpen()) {
        if (modulePorts.contains(m_port)) {
            // Modules that come while the connection is well are other modules.
            m_others = modulePorts;
            m_others.removeAll(m_port);
        } else {
            // A port that is gone took the module with it, whatever the
            // port reports (or does not report) by itself.
            deviceLost();
        }
        return;
    }
    if (m_state == WaitingForModule) {
        look(now());
        check();
    }
}

void zvoConnectionController::beginWait(Reason reason)
{
    m_others.removeAll(m_port);
    m_reconnecting = true;
    m_waitStart = now();
    m_lookDone = false;
    report(WaitingForModule, reason, m_port);
    // The port may be back already.
    look(m_waitStart);
}

void zvoConnectionController::stopWait()
{
    m_reconnecting = false;
    m_timer->stop();
}

// One look for the restarted module: the port of its identity; where that
// is unknown, its old port, or else a module port that is not another
// module's; none while the hold says not yet.
void zvoConnectionController::look(qint64 at)
{
    if (m_state != WaitingForModule)
        return;
    m_lastLook = at;
    m_lookDone = true;
    if (m_hold && m_hold()) {
        // the installation keeps its own limits: the wait starts after it
        m_waitStart = at;
        return;
    }
    const QStringList modules = m_lister ? m_lister() : modulePortNames(zvoDevices::serialPorts());
    m_knownPorts = modules;
    emit modulePortsSeen(modules);
    QString port;
    if (m_identity.isKnown()) {
        // The module the connection had, wherever it is listed now; never
        // another module, not even on its old port's name.
        for (const QString &candidate : modules)
            if (zvoIdentity::isSame(identityOf(candidate), m_identity)) {
                port = candidate;
                break;
            }
    } else if (modules.contains(m_port)) {
        port = m_port;
    } else {
        for (const QString &candidate : modules)
            if (!m_others.contains(candidate)) {
                port = candidate;
                break;
            }
    }
    if (port.isEmpty()) {
        scheduleCheck();
        return;
    }
    if (openDevice(port)) {
        report(Opening, ReconnectedByItself, port);
        return;
    }
    // Listed, not ready to open yet: the next look tries again.
    report(WaitingForModule, NotReadyYet, port);
}

void zvoConnectionController::check()
{
    if (!m_reconnecting)
        return;
    const qint64 t = now();
    if (m_state == WaitingForModule && (!m_lookDone || t - m_lastLook >= kCheckIntervalMs))
        look(t);
    if (!m_reconnecting || t - m_waitStart < m_timeoutMs) {
        scheduleCheck();
        return;
    }
    stopWait();
    if (m_state == Opening) {
        // Connected, the module is slow to answer: the link reports that itself.
        report(Opening, WaitEnded, m_port);
        return;
    }
    if (m_state == WaitingForModule)
        report(Lost, RestartTimedOut, m_port, QString(), (m_timeoutMs + 999) / 1000);
}

int zvoConnectionController::nextCheckInMs() const
{
    if (!m_reconnecting)
        return -1;
    const qint64 t = now();
    qint64 due = m_waitStart + m_timeoutMs - t;
    if (m_state == WaitingForModule)
        due = qMin(due, m_lookDone ? m_lastLook + kCheckIntervalMs - t : 0);
    return int(qMax<qint64>(0, due));
}

void zvoConnectionController::scheduleCheck()
{
    if ((m_clock && !m_timerOnClock) || !m_reconnecting) {
        if (!m_reconnecting)
            m_timer->stop();
        return;
    }
    m_timer->start(nextCheckInMs());
}
