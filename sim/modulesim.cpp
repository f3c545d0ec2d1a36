/*
 * Runs the emulated module, which shows itself either as a serial device or as an update drive.
 * Requests come from m_link, wait in m_pending when a latency is set, are answered by m_state and
 * may end in a restart or a change of appearance. m_mode holds the current state, and steps that
 * do not fit it return early. Each new appearance raises m_generation, which voids the steps
 * planned with later() before it. Files that announce the port or the drive are written on
 * appearing and removed on leaving, and shutdown() undoes both appearances.
 */
#include "modulesim.h"

#include "simport.h"
#include "zvo_protocol.h"
#include "zvodevices.h"
#include "zvomemoryline.h"
#include "zvopty.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>

namespace zvoSim {

namespace {

constexpr int kLeaveSerialMs = 200;      // update mode: time for the ACK to go out
constexpr int kDriveAppearsMs = 300;     // then the drive shows up
constexpr int kUnplugMs = 300;           // unplugged this long
constexpr int kRebootAfterInstallMs = 800;
constexpr int kFirmwarePollMs = 100;
constexpr int kRestartWhenSentLimitMs = 3000;

// Writes through QSaveFile, so a program that scans the directory never meets a half-written
// description. The result of write() needs no check, because QSaveFile remembers a write error and
// commit() then fails. `error` must not be null.
bool writeJson(const QString &path, const QJsonObject &o, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    if (!f.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

// The serial number and place of a port or drive description ("serialNumber",
// "location"); an empty one is left out (none reported).
void insertIdentity(QJsonObject &o, const zvoDeviceIdentity &id)
{
    const QJsonObject fields = id.toJson();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        o.insert(it.key(), it.value());
}

// `width` counts the digits without the prefix. toUpper() also changes the prefix, which is why it
// is put back: 26 with width 3 goes from 0x01a over 0X01A to 0x01A.
QString hex(int v, int width)
{
    return QStringLiteral("0x%1").arg(v, width, 16, QLatin1Char('0')).toUpper().replace(
        QLatin1String("0X"), QLatin1String("0x"));
}

} // namespace

ModuleSim::ModuleSim(const SimConfig &config, QObject *parent)
    : QObject(parent),
      m_config(config),
      m_identity(identityOf(config)),
      m_state(m_config),
      m_link(LinkFaults{config.seed, config.faultBadCheck, config.faultDropAck, config.faultIgnoreFrame,
                        config.faultSpoilReceived, config.faultNakGood, config.ackDelayMs}),
      m_pty(new zvoPty(this)),
      m_ptyPort(new PtyPort(m_pty, this))
{
    QVector<_zvo_object_t> table;
    // Identity is always answered.
    QVector<quint16> ids = {ZVO_OBJ_ARTICLE, ZVO_OBJ_SW_VERSION, ZVO_OBJ_OBJECT_LIST, ZVO_OBJ_REQUIRED_APP};
    // The identity objects are in the list already, so a configuration that leaves them out cannot
    // remove them, and one that names an object twice still gives a single entry.
    for (quint16 id : m_config.objects)
        if (!ids.contains(id))
            ids << id;
    for (quint16 id : ids) {
        // An object without any command in the state's mask gets no table entry.
        const quint16 mask = ModuleState::commandMask(id);
        if (mask)
            table.append(_zvo_object_t{id, 100, nullptr, mask});
    }
    m_link.setObjectTable(table);
    connect(&m_link, &SimLink::messageReceived, this, &ModuleSim::onMessage);
    connect(&m_link, &SimLink::messageRefused, this, &ModuleSim::onRefused);
    connect(&m_link, &SimLink::textLineReceived, this, &ModuleSim::onTextLine);
    connect(&m_link, &SimLink::clientConnected, this, [this] {
        log(QStringLiteral("port opened"));
        banner();
    });
    connect(&m_link, &SimLink::clientDisconnected, this, [this] { log(QStringLiteral("port closed")); });
    connect(&m_link, &SimLink::lineBroken, this, &ModuleSim::onLineBroken);
    connect(&m_link, &SimLink::note, this, &ModuleSim::log);

    m_latencyTimer.setSingleShot(true);
    connect(&m_latencyTimer, &zvoTimer::timeout, this, &ModuleSim::runDueMessages);
    m_restartTimer.setInterval(5);
    connect(&m_restartTimer, &zvoTimer::timeout, this, &ModuleSim::checkRestartWhenSent);
    m_firmwarePoll.setInterval(kFirmwarePollMs);
    connect(&m_firmwarePoll, &zvoTimer::timeout, this, &ModuleSim::pollFirmware);
}

// Takes the port and volume descriptions and the drive directory away with the object, so no
// device stays listed that nobody serves.
ModuleSim::~ModuleSim() { shutdown(); }

// Due times in m_pending are stamped with m_clock and waited for by these timers, so all of them
// must run on the same clock. Set it before start(): a time stamped by one clock means nothing to
// another.
void ModuleSim::setClock(zvoClock *clock)
{
    m_clock = zvoClock::orReal(clock);
    for (zvoTimer *t : { &m_latencyTimer, &m_restartTimer, &m_firmwarePoll })
        t->setClock(m_clock);
    m_link.setClock(m_clock);
}

void ModuleSim::log(const QString &text)
{
    if (!m_config.quiet) {
        std::fprintf(stderr, "zvo-module-sim: %s\n", qPrintable(text));
        std::fflush(stderr);
    }
    emit logMessage(text);
}

// Runs the action only if no new generation has begun by then. After a console "reboot", for
// example, an unplugged line within the 50 ms raises m_generation and the planned softRestart() is
// dropped. A caller that raises the generation itself must do so before calling this, or it
// cancels its own step.
void ModuleSim::later(int ms, void (ModuleSim::*action)())
{
    const int generation = m_generation;
    zvoClock::singleShot(m_clock, ms, this, [this, generation, action] {
        if (generation == m_generation)
            (this->*action)();
    });
}

void ModuleSim::loadState()
{
    QStringList messages;
    m_state.load(messages);
    for (const QString &m : messages)
        log(m);
}

bool ModuleSim::start(QString *error)
{
    if (m_mode != Mode::Off) {
        *error = QStringLiteral("the module is running already");
        return false;
    }
    m_inProcess = false;
    return begin(error);
}

// What happens to the line depends on the mode. A module that is off starts on it, and an
// unplugged one appears on it at once, which also voids a planned reappear(). While the module is
// the update drive or is rebooting without a port, the line is only kept, and appearOnLine() takes
// it up when the module returns.
bool ModuleSim::startOnLine(zvoMemoryLine *line, QString *error)
{
    if (!line || line->isUnplugged()) {
        *error = QStringLiteral("the line is unplugged");
        return false;
    }
    if (m_mode == Mode::Off) {
        m_inProcess = true;
        m_line = line;
        return begin(error);
    }
    if (!m_inProcess) {
        *error = QStringLiteral("the module runs on a pseudo-terminal");
        return false;
    }
    if (m_linePort) {
        *error = QStringLiteral("the module is on a line already");
        return false;
    }
    m_line = line;
    if (m_mode == Mode::Unplugged)
        return appearAsSerial(error);   // at once, rather than after the unplugged time
    return true;   // used when the module comes back as a serial device
}

bool ModuleSim::begin(QString *error)
{
    // appearAsDrive() writes the firmware named by the state but does not load it, so it has to be
    // loaded here.
    loadState();
    // A negative time switches this off, while 0 is a valid delay. It uses the clock directly and
    // not later(), because the appearance that follows raises m_generation and would cancel it.
    // The time counts from the start and acts only if the module is a serial device at that
    // moment.
    if (m_config.unplugAfterMs >= 0)
        zvoClock::singleShot(m_clock, m_config.unplugAfterMs, this, [this] {
            if (m_mode == Mode::Serial)
                unplug();
        });
    if (m_config.startInUpdateMode)
        return appearAsDrive(error);
    return appearAsSerial(error);
}

// Voids planned steps first, so nothing brings the module back while it is being taken down. Each
// part checks what is left to undo, which makes repeated calls harmless, and the mode Off at the
// end lets the module be started again.
void ModuleSim::shutdown()
{
    ++m_generation;
    m_firmwarePoll.stop();
    m_restartTimer.stop();
    m_latencyTimer.stop();
    m_pending.clear();
    leaveSerial();
    leaveDrive();
    m_mode = Mode::Off;
}

// --- appearances -----------------------------------------------------------

bool ModuleSim::appearAsSerial(QString *error)
{
    ++m_generation;
    if (m_inProcess)
        return appearOnLine(error);
    if (!m_pty->open()) {
        *error = QStringLiteral("cannot create a pseudo-terminal: %1").arg(m_pty->errorString());
        return false;
    }
    // The state is loaded and restarted before the link gets its port, so the first request
    // already meets the fresh state.
    loadState();
    m_state.restart();
    m_link.attach(m_ptyPort);

    // The process id keeps several emulators apart, and the counter gives every appearance a new
    // name: module-4711-1.json, after an unplug module-4711-2.json.
    m_portFile = zvoDevices::simulatedDeviceDirectory()
        + QStringLiteral("/ports/module-%1-%2.json")
              .arg(QCoreApplication::applicationPid())
              .arg(++m_portSerial);
    QJsonObject o;
    o.insert(QStringLiteral("portName"), m_pty->portName());
    o.insert(QStringLiteral("vendorId"), int(ZVO_USB_VENDOR_ID));
    o.insert(QStringLiteral("productId"), int(ZVO_USB_PRODUCT_ID));
    o.insert(QStringLiteral("article"), m_state.firmware().article);
    o.insert(QStringLiteral("pid"), QCoreApplication::applicationPid());
    insertIdentity(o, m_identity);
    // A port that cannot be announced is withdrawn again, and m_mode keeps its earlier value.
    if (!writeJson(m_portFile, o, error)) {
        m_link.attach(nullptr);
        m_pty->close();
        m_portFile.clear();
        return false;
    }
    m_mode = Mode::Serial;
    std::printf("zvo-module-sim: port %s\n", qPrintable(m_pty->portName()));
    // Stdout is buffered when it goes to a pipe; the flush lets a program that started the
    // emulator read the port name at once.
    std::fflush(stdout);
    return true;   // the banner follows when a client opens the port
}

bool ModuleSim::appearOnLine(QString *error)
{
    if (!m_line || m_line->isUnplugged()) {
        // Back, but without a line: whoever runs the module hands it one.
        m_line = nullptr;
        // Having no line is not an error: the module waits until startOnLine() brings one. The
        // mode must be set before the signal, since a receiver may call startOnLine() from within
        // it and is let in only when it finds Unplugged.
        m_mode = Mode::Unplugged;
        log(QStringLiteral("waiting for a line"));
        emit waitingForLine();
        return true;
    }
    if (!m_line->isOpen() && !m_line->open(QIODevice::ReadWrite)) {
        *error = QStringLiteral("cannot open the line: %1").arg(m_line->errorString());
        return false;
    }
    loadState();
    m_state.restart();
    m_linePort = new MemoryLinePort(m_line, this);
    m_link.attach(m_linePort);
    m_mode = Mode::Serial;
    log(QStringLiteral("on an in-memory line"));
    return true;   // the banner follows when a client opens the other end
}

// The other side broke the line, so unlike unplug() this plans no return and leaves it to whoever
// owns the lines to supply a new one. The mode is set before the signal for the same reason as in
// appearOnLine().
void ModuleSim::onLineBroken()
{
    if (m_mode != Mode::Serial)
        return;
    log(QStringLiteral("line unplugged"));
    m_pending.clear();
    leaveSerial();
    ++m_generation;
    m_mode = Mode::Unplugged;
    emit waitingForLine();
}

void ModuleSim::leaveSerial()
{
    // The link lets go of the port before the line or the pseudo-terminal is taken down, so it
    // does not work on a port that is going away.
    m_link.attach(nullptr);
    if (m_linePort) {
        m_linePort->deleteLater();   // may be inside one of its signals
        // A null m_linePort is what tells startOnLine() that there is room for a new line.
        m_linePort = nullptr;
        if (m_line)
            m_line->unplug();
        m_line = nullptr;
    }
    if (m_pty)
        m_pty->close();
    if (!m_portFile.isEmpty()) {
        QFile::remove(m_portFile);
        m_portFile.clear();
    }
    m_restartWhenSent = false;
    m_restartTimer.stop();
}

void ModuleSim::banner()
{
    if (m_mode != Mode::Serial)
        return;
    const FirmwareInfo fw = m_state.firmware();
    m_link.sendText(QStringLiteral("Tonwerk Pro %1 ready\n").arg(versionText(fw.major, fw.minor)).toLatin1());
}

// Restarts the module without leaving the port, so the client keeps its connection and sees a new
// banner. Waiting requests and a pending restart-when-sent are dropped, or they would act on the
// restarted module. m_generation stays the same, so an unplug planned just before still takes
// place.
void ModuleSim::softRestart()
{
    if (m_mode != Mode::Serial)
        return;
    m_pending.clear();
    m_latencyTimer.stop();
    m_restartWhenSent = false;
    m_restartTimer.stop();
    m_link.reset();   // drops what is queued and in flight
    loadState();
    m_state.restart();
    log(QStringLiteral("restarted"));
    banner();
}

// Leaves the port and plans the return after kUnplugMs. An in-memory line is lost for good by
// this, so without a new one reappear() ends in waiting for a line. The generation is raised
// before later(), which captures it.
void ModuleSim::unplug()
{
    if (m_mode != Mode::Serial)
        return;
    log(QStringLiteral("unplugged"));
    m_pending.clear();
    leaveSerial();
    ++m_generation;
    m_mode = Mode::Unplugged;
    later(kUnplugMs, &ModuleSim::reappear);
}

// Runs from a timer with no caller to hand an error to, hence the signal.
void ModuleSim::reappear()
{
    QString error;
    if (!appearAsSerial(&error))
        emit fatalError(error);
}

// The port stays attached for another 200 ms so that the link can still send, but with the mode
// already Rebooting process() ignores further requests and a broken line is not reported.
void ModuleSim::enterUpdateMode()
{
    if (m_mode != Mode::Serial)
        return;
    log(QStringLiteral("entering update mode"));
    m_pending.clear();
    m_mode = Mode::Rebooting;
    // Let the acknowledgement leave, then drop off the bus and come back as
    // the drive.
    later(kLeaveSerialMs, &ModuleSim::leaveSerialForDrive);
}

void ModuleSim::leaveSerialForDrive()
{
    leaveSerial();
    // Both times count from the request for update mode, so 300 - 200 = 100 ms remain between
    // leaving the port and showing the drive.
    later(kDriveAppearsMs - kLeaveSerialMs, &ModuleSim::showDrive);
}

void ModuleSim::showDrive()
{
    QString error;
    if (!appearAsDrive(&error))
        emit fatalError(error);
}

bool ModuleSim::appearAsDrive(QString *error)
{
    ++m_generation;
    const QString dir = zvoDevices::simulatedDeviceDirectory();
    const QString name = QStringLiteral("%1-%2").arg(m_config.brand.label).arg(QCoreApplication::applicationPid());
    m_driveDir = dir + QStringLiteral("/drives/") + name;
    // An earlier process with the same id may have left a directory behind, and an old firmware
    // file in it would pass for one copied there.
    QDir(m_driveDir).removeRecursively();
    if (!QDir().mkpath(m_driveDir)) {
        *error = QStringLiteral("cannot create the drive directory %1").arg(m_driveDir);
        m_driveDir.clear();
        return false;
    }
    const QString firmwarePath = m_driveDir + QLatin1Char('/') + m_config.brand.firmwareFile;
    const QByteArray image = buildFirmwareFile(m_state.firmware());
    QSaveFile f(firmwarePath);
    if (image.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(image) != image.size() || !f.commit()) {
        *error = QStringLiteral("cannot write %1").arg(firmwarePath);
        leaveDrive();
        return false;
    }
    const QFileInfo info(firmwarePath);
    // Remembers the file the module wrote itself, so that pollFirmware() does not take it for an
    // update. The empty m_checked allows a file refused in an earlier update mode to be examined
    // again.
    m_ownFile = {info.size(), info.lastModified().toMSecsSinceEpoch()};
    m_seen = m_ownFile;
    m_checked = FileStamp{};

    // The volume is announced last, when directory and firmware file are complete, so a program
    // that finds the description finds a usable drive.
    m_volumeFile = dir + QStringLiteral("/volumes/") + name + QStringLiteral(".json");
    QJsonObject o;
    o.insert(QStringLiteral("rootPath"), m_driveDir);
    o.insert(QStringLiteral("label"), m_config.brand.label);
    o.insert(QStringLiteral("bytesTotal"), double(ZVO_UPDATE_DRIVE_SIZE));
    o.insert(QStringLiteral("bytesAvailable"), 0);
    o.insert(QStringLiteral("ready"), true);
    insertIdentity(o, m_identity);
    if (!writeJson(m_volumeFile, o, error)) {
        leaveDrive();
        return false;
    }
    m_mode = Mode::UpdateDrive;
    log(QStringLiteral("update drive %1 at %2").arg(m_config.brand.label, m_driveDir));
    m_firmwarePoll.start();
    return true;
}

// Removes the description before the directory, so it never points to a drive that is already
// gone. Clearing both paths turns a second call into a no-op.
void ModuleSim::leaveDrive()
{
    m_firmwarePoll.stop();
    if (!m_volumeFile.isEmpty()) {
        QFile::remove(m_volumeFile);
        m_volumeFile.clear();
    }
    if (!m_driveDir.isEmpty()) {
        QDir(m_driveDir).removeRecursively();
        m_driveDir.clear();
    }
}

// Examines a file only after two polls in a row saw the same size and time. A copy seen with 8192
// bytes, then 16384, then 16384 unchanged is read at the third poll, so a file still growing
// between polls is left alone.
void ModuleSim::pollFirmware()
{
    if (m_mode != Mode::UpdateDrive)
        return;
    const QString path = m_driveDir + QLatin1Char('/') + m_config.brand.firmwareFile;
    const QFileInfo info(path);
    if (!info.exists()) {
        // Forgetting the stamp makes a file that is deleted and copied again settle anew before it
        // is read.
        m_seen = FileStamp{};
        return;
    }
    const FileStamp stamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
    if (stamp != m_seen) {
        m_seen = stamp;   // still being written, perhaps: look again next time
        return;
    }
    if (stamp == m_ownFile || stamp == m_checked)
        return;
    // Noted before the checks, so a refused file is read and logged once and not at every poll; it
    // has to change to get another try.
    m_checked = stamp;

    // Read through the regular-file opener: a FIFO put onto the drive would
    // never end the read.
    const FirmwareInfo fw = zvoInspectFirmwareFile(path);
    if (!fw.recognised) {
        log(QStringLiteral("firmware refused: %1; staying in update mode").arg(fw.problem));
        return;
    }
    if (fw.article != m_state.firmware().article) {
        log(QStringLiteral("firmware refused: it is for article %1, this module is %2; "
                               "staying in update mode")
                    .arg(fw.article, m_state.firmware().article));
        return;
    }
    install(fw);
}

// A state file that cannot be written is only logged, and the restart goes ahead. leaveDrive()
// also stops the poll this is called from, and the module returns as a serial device after
// kRebootAfterInstallMs.
void ModuleSim::install(const FirmwareInfo &info)
{
    QString error;
    m_state.installFirmware(info, &error);
    if (!error.isEmpty())
        log(QStringLiteral("installed firmware not recorded in the state file: %1").arg(error));
    log(QStringLiteral("firmware %1 (%2) installed, restarting")
                .arg(versionText(info.major, info.minor), info.date.toString(QStringLiteral("dd-MM-yyyy"))));
    leaveDrive();
    m_mode = Mode::Rebooting;
    ++m_generation;
    later(kRebootAfterInstallMs, &ModuleSim::reappear);
}

// --- messages --------------------------------------------------------------

void ModuleSim::onMessage(quint16 object, quint8 command, const QByteArray &data)
{
    if (m_config.trace) {
        log(QString::asprintf("request 0x%03x %d %s", object, command, data.toHex().constData()));
    }
    if (m_config.latencyMs <= 0 && m_pending.isEmpty()) {
        process(object, command, data);
        return;
    }
    // All requests wait equally long, so the list is ordered by due time and one timer for its
    // first entry is enough. With a latency of 20 ms, requests at 100 and 105 are due at 120 and
    // 125; the timer runs 20 ms and is then set for the remaining 5.
    m_pending.append(Pending{m_clock->now() + m_config.latencyMs, object, command, data});
    if (!m_latencyTimer.isActive())
        m_latencyTimer.start(int(std::max<qint64>(0, m_pending.first().due - m_clock->now())));
}

void ModuleSim::runDueMessages()
{
    while (!m_pending.isEmpty() && m_pending.first().due <= m_clock->now()) {
        // Taken out before it is processed, because process() may restart the module or enter
        // update mode, and both clear m_pending. The loop therefore looks at the list afresh each
        // time.
        const Pending p = m_pending.takeFirst();
        process(p.object, p.command, p.data);
    }
    if (!m_pending.isEmpty())
        m_latencyTimer.start(int(std::max<qint64>(0, m_pending.first().due - m_clock->now())));
}

// Sends the answers first, then carries out the follow-up, and last pauses the link for the flash.
// Requests that come due after the module left serial mode are dropped without an answer.
void ModuleSim::process(quint16 object, quint8 command, const QByteArray &data)
{
    if (m_mode != Mode::Serial)
        return;
    const Outcome out = m_state.handle(object, command, data);
    if (!out.note.isEmpty())
        log(out.note);
    // A store, a profile's or the module's factory defaults that the module
    // took: it writes its flash and serves the line only afterwards.
    const bool flashes = command == SERIAL_CMD_STORE || command == SERIAL_CMD_DEFAULTS
                         || object == ZVO_OBJ_FACTORY_DEFAULTS;
    // Assumes success until an answer says otherwise: a confirmation with a failure code, or no
    // answer and no follow-up at all, means nothing was written and the link is not paused.
    bool taken = flashes && m_config.busyAfterStoreMs > 0;
    for (const Reply &r : out.replies)
        if (r.command == SERIAL_CMD_CONFIRM && !r.data.isEmpty()
            && (quint8(r.data[0]) == ZVO_RESULT_FAILED || quint8(r.data[0]) == ZVO_RESULT_STORE_FAILED))
            taken = false;
    if (taken && out.replies.isEmpty() && out.followUp == FollowUp::None)
        taken = false;   // not handled at all
    for (const Reply &r : out.replies)
        if (!m_link.send(r.flags, r.object, r.command, r.data))
            log(QStringLiteral("answer for %1 dropped (port closed or transmit queue full)")
                        .arg(hex(r.object, 3)));
    switch (out.followUp) {
    case FollowUp::None:
        break;
    case FollowUp::Restart:
        // Restarts at once, and its link reset drops even the answers queued just above.
        // RestartWhenSent is the case that lets them out first.
        softRestart();
        break;
    case FollowUp::RestartWhenSent:
        m_restartWhenSent = true;
        // Without this limit, a client that stops acknowledging could hold the restart back
        // forever.
        m_restartDeadline = m_clock->now() + kRestartWhenSentLimitMs;
        m_restartTimer.start();
        break;
    case FollowUp::UpdateMode:
        enterUpdateMode();
        break;
    }
    // The follow-up may have changed the mode. After a restart it is still Serial and the pause
    // applies, while on the way to update mode there is nothing left to pause.
    if (taken && m_mode == Mode::Serial) {
        log(QStringLiteral("busy writing the flash for %1 ms").arg(m_config.busyAfterStoreMs));
        m_link.pauseFor(m_config.busyAfterStoreMs);
    }
}

// Polled every 5 ms until the link has nothing left to send or the deadline has passed.
// softRestart() clears the flag and stops the timer, so it happens once per request.
void ModuleSim::checkRestartWhenSent()
{
    if (!m_restartWhenSent) {
        m_restartTimer.stop();
        return;
    }
    if (m_link.isIdle() || m_clock->now() >= m_restartDeadline)
        softRestart();
}

// Only logs; no answer is sent from here.
void ModuleSim::onRefused(quint16 object, quint8 command, int code)
{
    if (code == SERIAL_DISPATCH_TOO_LONG) {
        log(QStringLiteral("message longer than the receive buffer dropped"));
        return;
    }
    log(QStringLiteral("message for object %1 command %2 not taken (dispatch result %3)")
                .arg(hex(object, 3))
                .arg(command)
                .arg(code));
}

// --- console ---------------------------------------------------------------

void ModuleSim::reply(const QString &text) { m_link.sendText(text.toLatin1() + '\n'); }

void ModuleSim::onTextLine(const QByteArray &raw)
{
    const QString line = QString::fromLatin1(raw).trimmed();
    if (line.isEmpty())
        return;
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString cmd = words.first().toLower();
    // Accepts exactly one argument from 0 to max and leaves `out` alone otherwise. Base 0 reads
    // the prefix, so "conn 0x10" means 16, but a leading zero means octal and "conn 010" gives 8.
    const auto number = [&words](int max, int &out) {
        if (words.size() != 2)
            return false;
        bool ok = false;
        const int v = words[1].toInt(&ok, 0);
        if (!ok || v < 0 || v > max)
            return false;
        out = v;
        return true;
    };
    const FirmwareInfo fw = m_state.firmware();
    int v = 0;
    if (cmd == QLatin1String("help")) {
        reply(QStringLiteral("commands:"));
        reply(QStringLiteral("  help            this list"));
        reply(QStringLiteral("  version         software and required application"));
        reply(QStringLiteral("  status          car, connections, signals, profile, link counters"));
        reply(QStringLiteral("  conn <bits>     set connection bits (1 ESM, 2 CAN 1, 4 CAN 2)"));
        reply(QStringLiteral("  signals <bits>  set detected signals (1 throttle, 2 rpm, 4 drive select, 8 cc lever, 16 speed)"));
        reply(QStringLiteral("  profile <n>     make profile n active (0 = passive)"));
        reply(QStringLiteral("  reboot          restart the module"));
        reply(QStringLiteral("  unplug          disconnect from USB and come back"));
        reply(QStringLiteral("  update          restart into update mode"));
    } else if (cmd == QLatin1String("version")) {
        // Software version and article come from the state and follow an installed firmware, while
        // the required application comes from the configuration and stays the same.
        reply(QStringLiteral("Tonwerk Pro %1 (%2), article %3, requires application %4.%5.%6 (%7)")
                  .arg(versionText(fw.major, fw.minor), fw.date.toString(QStringLiteral("dd-MM-yyyy")),
                       fw.article)
                  .arg(m_config.reqMajor)
                  .arg(m_config.reqMinor)
                  .arg(m_config.reqPatch)
                  .arg(m_config.reqDate.toString(QStringLiteral("dd-MM-yyyy"))));
    } else if (cmd == QLatin1String("status")) {
        const LinkStats s = m_link.stats();
        reply(QStringLiteral("car %1, esm %2, connections %3, signals %4, active profile %5, "
                             "test speed %6 rpm")
                  .arg(m_state.working().carId)
                  .arg(m_state.working().esmId)
                  .arg(hex(m_state.connections(), 2), hex(m_state.signalBits(), 2))
                  .arg(m_state.activeProfile())
                  .arg(m_state.testSpeed()));
        reply(QStringLiteral("link: frames in %1, out %2, NAKs in %3, out %4, repeats %5, "
                             "restarts %6, failures %7, faults injected %8")
                  .arg(s.framesIn)
                  .arg(s.framesOut)
                  .arg(s.naksIn)
                  .arg(s.naksOut)
                  .arg(s.repeats)
                  .arg(s.restarts)
                  .arg(s.failures)
                  .arg(s.faults));
    } else if (cmd == QLatin1String("conn")) {
        if (number(0xFF, v)) {
            m_state.setConnections(quint8(v));
            reply(QStringLiteral("connections %1").arg(hex(v, 2)));
        } else {
            reply(QStringLiteral("usage: conn <bits>"));
        }
    } else if (cmd == QLatin1String("signals")) {
        if (number(0xFF, v)) {
            m_state.setSignalBits(quint8(v));
            reply(QStringLiteral("signals %1").arg(hex(v, 2)));
        } else {
            reply(QStringLiteral("usage: signals <bits>"));
        }
    } else if (cmd == QLatin1String("profile")) {
        // The upper limit is included, because profiles count from 1 and 0 stands for passive.
        if (number(kProfileCount, v)) {
            m_state.setActiveProfile(quint8(v));
            reply(QStringLiteral("active profile %1").arg(v));
        } else {
            reply(QStringLiteral("usage: profile <0..6>"));
        }
    } else if (cmd == QLatin1String("reboot")) {
        reply(QStringLiteral("rebooting"));
        // The delay lets the reply leave, since softRestart() empties the link's queue. The unplug
        // below waits for the same reason.
        later(50, &ModuleSim::softRestart);
    } else if (cmd == QLatin1String("unplug")) {
        reply(QStringLiteral("unplugging"));
        later(50, &ModuleSim::unplug);
    } else if (cmd == QLatin1String("update")) {
        reply(QStringLiteral("entering update mode"));
        // Needs no delay of its own: enterUpdateMode() keeps the port for a while, and the reply
        // goes out in that time.
        enterUpdateMode();
    } else {
        reply(QStringLiteral("unknown command: %1 (type help)").arg(words.first()));
    }
}

} // namespace zvoSim
