// zvo-module-sim seen from the PC's side: a real QSerialPort on its
// pseudo-terminal, the link library as the PC uses it, and the files the
// emulator leaves in the simulated-device directory; the same module in this
// process on an in-memory line (zvoMemoryLine), with the PC's side on the
// library's transport; the in-memory line itself; the command line.
#include "inprocessmodule.h"
#include "serial_object.h"
#include "serial_transport.h"
#include "simconfig.h"
#include "manufacturerdetails.h"
#include "zvo_protocol.h"
#include "rununtil.h"
#include "zvo_version.h"
#include "zvoclock.h"
#include "zvodevices.h"
#include "zvomemoryline.h"
#include "zvotestmain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// These tests exercise the module emulator from the PC's side in three ways: as a child process on
// a pseudo-terminal, as an object in this process on an in-memory line, and through its
// command-line parser. SimProcess runs the child and collects its output. PcLink drives that link
// by hand, frame by frame, while PcEnd leaves repeats and restarts to the library's transport.
// PcLink works on the library's current link state, whereas PcEnd brings its own and makes it
// current with LinkScope around its calls. Some table-driven tests share one emulator, which
// init() deletes when another test's turn comes.
constexpr int kWait = 10000;   // generous upper bound for anything to happen

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Runs the event loop until `done` holds, looking every millisecond (what a
// pseudo-terminal, a process or a posted event brings is handled at once).
template <typename Done> bool waitFor(Done done, int ms = kWait) { return runUntil(ms, done, 1); }

// Object 5 as the module reports the tool's own version and release date.
QByteArray toolVersionBytes()
{
    // Built from the tool's version macros, so a new release needs no change here. The year is
    // sent as an offset from 2000 to fit one byte: 2016 becomes 0x10.
    const int values[] = {ZVO_VERSION_MAJOR, ZVO_VERSION_MINOR, ZVO_VERSION_PATCH,
                          ZVO_RELEASE_YEAR - 2000, ZVO_RELEASE_MONTH, ZVO_RELEASE_DAY};
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A received message taken apart: `data` holds what follows the four header bytes.
struct Message {
    quint16 object = 0;
    quint8 command = 0;
    QByteArray data;
};

// The emulator as a child process.
class SimProcess
{
public:
    // Ends the child together with its scope, so its port file and drive are gone before the next
    // emulator is counted or listed.
    ~SimProcess() { stop(); }

    // True once the emulator has announced its first port. An emulator started in update mode
    // announces none, so badFirmwareStaysInUpdateMode starts the process itself.
    bool start(const QStringList &args)
    {
        m_process.setProgram(QStringLiteral(ZVO_MODULE_SIM));
        m_process.setArguments(args);
        m_process.start();
        if (!m_process.waitForStarted(kWait))
            return false;
        return waitForPort(1);
    }

    // Waits until the emulator has announced its port `count` times.
    bool waitForPort(int count)
    {
        // A child that exits ends the wait early instead of using up the ten seconds. That is why
        // the number of ports is tested again after the wait.
        return waitFor(
            [&] {
                collect();
                return m_ports.size() >= count || m_process.state() == QProcess::NotRunning;
            },
            kWait)
            && m_ports.size() >= count;
    }

    // Counts occurrences in everything the child has written since it started, so waiting for a
    // second event of the same kind needs count 2.
    bool waitForStderr(const QByteArray &text, int count = 1)
    {
        return waitFor(
            [&] {
                collect();
                return m_stderr.count(text) >= count;
            },
            kWait);
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();   // SIGTERM: the emulator cleans up
        // The kill is for a child that does not react to the terminate within kWait. The normal
        // way out lets it remove its files, which storeSurvivesRestartAndPortFileGoesOnExit
        // checks.
        if (!m_process.waitForFinished(kWait)) {
            m_process.kill();
            m_process.waitForFinished(kWait);
        }
        // Fetches what the child wrote while it was shutting down, so that text can still be
        // examined afterwards.
        collect();
    }

    // The latest announcement counts, because an unplugged emulator comes back under a new port.
    QString port() const { return m_ports.isEmpty() ? QString() : m_ports.last(); }
    int portAnnouncements() const { return m_ports.size(); }
    QProcess &process() { return m_process; }
    QByteArray stdErr() { collect(); return m_stderr; }

private:
    // Gathers both output channels. Standard output is consumed line by line, while standard error
    // is kept whole for waitForStderr to search.
    void collect()
    {
        m_stdout += m_process.readAllStandardOutput();
        m_stderr += m_process.readAllStandardError();
        int nl;
        // Takes complete lines only. A line that has arrived in part stays in m_stdout until its
        // newline comes with a later read, so a port name is never cut short.
        while ((nl = m_stdout.indexOf('\n')) >= 0) {
            const QByteArray line = m_stdout.left(nl);
            m_stdout.remove(0, nl + 1);
            static const QByteArray prefix("zvo-module-sim: port ");
            if (line.startsWith(prefix))
                m_ports << QString::fromLocal8Bit(line.mid(prefix.size()));
            else
                m_otherStdout << line;
        }
    }

    QProcess m_process;
    QByteArray m_stdout;
    QByteArray m_stderr;
    QStringList m_ports;
    QList<QByteArray> m_otherStdout;
};

// The PC's end of the link, driven by hand: every frame written at once,
// data frames one at a time after the ACK of the previous one.
class PcLink : public QObject
{
public:
    // The receive queue has no control lane. The transmit queue has 64 data frames and 15 control
    // frames, kept apart so that poll() can send an ACK while send() still waits for one.
    PcLink()
    {
        serial_queue_setup(&m_rx, m_rxStorage, 64, nullptr, 0);
        serial_queue_setup(&m_tx, m_txData, 64, m_txControl, 15);
        connect(&m_port, &QSerialPort::readyRead, this, &PcLink::poll);
    }

    bool open(const QString &portName)
    {
        // Clears the sequence and ACK state of the earlier connection together with the queued
        // frames; what is left of them would otherwise be mixed into the new one. `raw` and `seen`
        // start empty too, so tests can tell which connection something came from.
        serial_link_reset_state();
        serial_queue_reset(&m_rx, 0);
        serial_queue_reset(&m_tx, 0);
        serial_queue_reset(&m_tx, 1);
        raw.clear();
        messages.clear();
        seen.clear();
        m_port.setPortName(portName);
        m_port.setBaudRate(1000000);
        return m_port.open(QIODevice::ReadWrite);
    }

    void close() { m_port.close(); }

    // Sends a message and waits for the ACK of each of its frames (none
    // for flag 0x10).
    bool send(quint8 flags, quint16 object, quint8 command, const QByteArray &data)
    {
        // Fails when the message does not fit the queue.
        if (!serial_send(&m_tx, flags, object, command, quint16(data.size()),
                         reinterpret_cast<const uint8_t *>(data.constData()), 0))
            return false;
        // The third argument picks the lane: 0 takes data frames here, 1 takes control frames in
        // poll().
        while (_zvo_serial_data_t *f = serial_take_for_send(&m_tx, 0, 0)) {
            write(*f);
            // waitFor runs the event loop, and the flag goes down when poll() receives the ACK
            // there. Without this wait the next frame would leave before the previous one was
            // acknowledged.
            if (!(f->flags & SERIAL_FRAME_NOACK)
                && !waitFor([] { return !(serial_link_flags() & SERIAL_LINK_AWAIT_ACK); }, kWait))
                return false;
        }
        return true;
    }

    // A read carries a single 00 byte as its data. The tests set `reset` on the first message
    // after opening the port.
    bool read(quint16 object, bool reset = false) { return send(reset ? SERIAL_FRAME_RESET : 0, object, 0, hex("00")); }

    // Waits for the next message for `object` and removes it (and all
    // before it) from the list.
    bool next(quint16 object, Message &out)
    {
        // Looks before it removes anything, so a message that never comes leaves the list as it
        // was.
        const bool ok = waitFor(
            [&] {
                for (const Message &m : messages)
                    if (m.object == object)
                        return true;
                return false;
            },
            kWait);
        // Earlier messages for other objects are dropped on the way to the wanted one. They stay
        // recorded in `seen`, which is not shortened here.
        while (ok && !messages.isEmpty()) {
            out = messages.takeFirst();
            if (out.object == object)
                return true;
        }
        return false;
    }

    void writeRaw(const QByteArray &bytes)
    {
        m_port.write(bytes);
        // Pushes the bytes out without a return to the event loop, which matters where a test
        // closes the port right after writing.
        m_port.flush();
    }

    QByteArray raw;            // every byte received
    QList<Message> messages;   // complete messages received, not yet taken by next()
    QList<quint16> seen;       // objects of every message received since open()
    bool nakNextData = false;  // answer the next data frame with a NAK
    bool acknowledge = true;   // false: send no ACKs at all

private:
    void write(const _zvo_serial_data_t &f)
    {
        writeRaw(QByteArray(reinterpret_cast<const char *>(&f), serial_frame_wire_size(&f)));
    }

    // Feeds the received bytes to the library, sends the replies it queues, and puts finished
    // messages on the list that next() reads.
    void poll()
    {
        QByteArray chunk = m_port.readAll();
        raw += chunk;
        for (int i = 0; i < chunk.size(); ++i) {
            // One byte at a time, so a NAK can replace the ACK of exactly one frame.
            uint8_t b = uint8_t(chunk[i]);
            // The library queues its ACK or NAK in m_tx as soon as a frame is complete, and the
            // loop below picks it up before the next byte goes in.
            const int event = serial_receive(&b, 1, &m_rx, &m_tx);
            while (_zvo_serial_data_t *f = serial_take_for_send(&m_tx, 0, 1)) {
                // The code is the first byte after the message header. An ACK that is not wanted
                // is taken from the queue and dropped, so to the module it looks lost on the line.
                if (!acknowledge && f->payload[SERIAL_MSG_HEADER_SIZE] == SERIAL_CODE_ACK)
                    continue;
                // The flag is cleared first, so exactly one ACK is replaced. The NAK is queued on
                // the same control lane and leaves through the next turn of this loop.
                if (nakNextData && f->payload[SERIAL_MSG_HEADER_SIZE] == SERIAL_CODE_ACK) {
                    nakNextData = false;
                    const uint8_t nak = SERIAL_CODE_NAK;
                    serial_send(&m_tx, SERIAL_FRAME_CONTROL, SERIAL_CONTROL_OBJECT, 15, 1, &nak, 1);
                    continue;
                }
                write(*f);
            }
            if (event == SERIAL_EVENT_MESSAGE) {
                uint8_t buffer[2048];
                const uint16_t n = serial_collect(&m_rx, buffer, sizeof buffer);
                // The overflow mark is no length, and a length below the header would make n - 4
                // negative, so neither becomes a message.
                if (n >= SERIAL_MSG_HEADER_SIZE && n != SERIAL_COLLECT_OVERFLOW) {
                    seen << serial_message_object(buffer);
                    messages << Message{serial_message_object(buffer), serial_message_command(buffer),
                                        QByteArray(reinterpret_cast<char *>(buffer) + 4, n - 4)};
                }
            }
        }
    }

    QSerialPort m_port;
    _zvo_serial_data_t m_rxStorage[64];
    _zvo_serial_data_t m_txData[64];
    _zvo_serial_data_t m_txControl[15];
    _zvo_serial_queue_t m_rx;
    _zvo_serial_queue_t m_tx;
};

// Makes a link state the library's current one for a scope.
class LinkScope
{
public:
    // The constructor swaps the link in and keeps the one that was current, and the destructor
    // puts that back. Scopes therefore nest as long as they are local variables that end in
    // reverse order.
    explicit LinkScope(_zvo_link_t *link) : m_previous(serial_link_use(link)) {}
    ~LinkScope() { serial_link_use(m_previous); }

private:
    _zvo_link_t *m_previous;
};

// The PC's end of the link on an in-memory line, as the tool runs it: its
// own link state, the library's receiver on whole chunks, the transport with
// its repeats and restarts, console text from the text sink. Its pump and the
// transport's time-outs run on `clock` (the module's); on a stepped clock
// every wait steps it instead of waiting.
class PcEnd : public QObject
{
public:
    // A null clock means the real one. m_line is kept as a plain pointer, so the line has to
    // outlive this object or the object has to go first.
    explicit PcEnd(QIODevice *line, zvoClock *clock = nullptr)
        : m_line(line), m_clock(zvoClock::orReal(clock)), m_pump(m_clock)
    {
        // The state is cleared before the text sink and the transport are set up on it.
        std::memset(&state, 0, sizeof state);
        serial_queue_setup(&m_rx, m_rxStorage, 64, nullptr, 0);
        serial_queue_setup(&m_tx, m_txData, 64, m_txControl, 16);
        {
            // The text sink is set on whichever link is current, so the scope makes sure it is
            // this one and not another in the process.
            LinkScope scope(&state);
            serial_link_set_text_sink(&PcEnd::onText, this);
        }
        serial_transport_init(&transport, &m_tx, &state, &PcEnd::write, this);
        connect(line, &QIODevice::readyRead, this, &PcEnd::poll);
        connect(&m_pump, &zvoTimer::timeout, this, &PcEnd::step);
        // Runs step() every 2 ms even when nothing arrives. A frame whose ACK got lost is noticed
        // and repeated that way.
        m_pump.start(2);
    }

    // Until `done` holds or kWait ms have passed on the clock.
    template <typename Done> bool wait(Done done)
    {
        // The cast rests on isStepped(). On a stepped clock kWait counts simulated milliseconds,
        // so long time-outs pass without being sat out.
        if (m_clock->isStepped())
            return runUntil(static_cast<zvoSteppedClock *>(m_clock), kWait, done);
        return waitFor(done);
    }

    // Queues a message and waits until the transport has it delivered
    // (false when it was given up or did not fit).
    bool send(quint8 flags, quint16 object, quint8 command, const QByteArray &data)
    {
        {
            LinkScope scope(&state);
            if (!serial_send(&m_tx, flags, object, command, quint16(data.size()),
                             reinterpret_cast<const uint8_t *>(data.constData()), 0))
                return false;
        }
        // Remembered before the message is under way. An empty data lane alone does not tell
        // delivery from giving up, so the result also asks that this counter has not moved.
        const quint32 failures = transport.failures;
        // Gets the first frame out now instead of at the next 2 ms tick.
        step();
        return wait([&] { return serial_queue_count(&m_tx, 0) == 0; })
            && transport.failures == failures;
    }
    bool read(quint16 object) { return send(0, object, SERIAL_CMD_READ, hex("00")); }

    // Waits for a message with exactly these contents and takes it (and
    // everything received before it).
    bool expect(quint16 object, quint8 command, const QByteArray &data)
    {
        // Object, command and data must all agree, so a repeated copy of an earlier answer is
        // passed over and not taken for the one expected.
        const auto match = [&](const Message &m) {
            return m.object == object && m.command == command && m.data == data;
        };
        if (!wait([&] { return std::any_of(messages.begin(), messages.end(), match); }))
            return false;
        // Needs no check for an empty list: the wait above has just found a match, and nothing
        // else removes messages.
        while (!match(messages.takeFirst())) {
        }
        return true;
    }

    // Searches everything received so far and takes nothing away, so text that came earlier also
    // satisfies the wait.
    bool waitForText(const QByteArray &piece)
    {
        return wait([&] { return text.contains(piece); });
    }

    _zvo_link_t state;
    _zvo_transport_t transport;
    QList<Message> messages;   // complete messages received, not yet taken
    QByteArray text;           // console text received

private:
    static void onText(const uint8_t *bytes, size_t length, void *user)
    {
        // The library hands back the `user` pointer that was registered with the sink, and here
        // that is the PcEnd itself.
        static_cast<PcEnd *>(user)->text.append(reinterpret_cast<const char *>(bytes), int(length));
    }
    static int write(const uint8_t *bytes, uint16_t length, void *user)
    {
        // Reports success only when the line took the whole frame. A broken line returns -1 from
        // its write and so counts as not sent.
        return static_cast<PcEnd *>(user)->m_line->write(reinterpret_cast<const char *>(bytes), length) == length;
    }

    void poll()
    {
        QByteArray chunk = m_line->readAll();
        {
            LinkScope scope(&state);
            // Takes the chunk whole, unlike PcLink. Console text found between frames goes to
            // onText from inside this call.
            serial_receive(reinterpret_cast<uint8_t *>(chunk.data()), size_t(chunk.size()), &m_rx, &m_tx);
            uint8_t buffer[2048];
            // One chunk can complete several messages, so the queue is emptied before returning.
            while (serial_queue_has_message(&m_rx)) {
                const uint16_t n = serial_collect(&m_rx, buffer, sizeof buffer);
                if (n >= SERIAL_MSG_HEADER_SIZE && n != SERIAL_COLLECT_OVERFLOW)
                    messages << Message{serial_message_object(buffer), serial_message_command(buffer),
                                        QByteArray(reinterpret_cast<char *>(buffer) + 4, n - 4)};
            }
        }
        // Lets the transport act on what has just come, such as an ACK that frees the next frame,
        // without waiting for the tick.
        step();
    }

    void step()
    {
        LinkScope scope(&state);
        serial_transport_step(&transport, quint32(m_clock->now()));
    }

    QIODevice *m_line;
    // Must stay declared before m_pump, whose initializer uses it: members are set up in the order
    // of their declaration.
    zvoClock *m_clock;
    zvoTimer m_pump;
    _zvo_serial_data_t m_rxStorage[64];
    _zvo_serial_data_t m_txData[64];
    _zvo_serial_data_t m_txControl[16];
    _zvo_serial_queue_t m_rx;
    _zvo_serial_queue_t m_tx;
};

// Walks a profile record chain: types 1..7, each record naming the next,
// the last one 0xFF, lengths adding up to the whole.
bool wellFormedChain(const QByteArray &d)
{
    // A record is type, type of the next record, one byte not looked at here, a four-byte length
    // with the high byte first, then the data. For 01 FF 01 00000006 and six bytes, pos goes from
    // 0 to 13 and the chain must end there.
    int pos = 0;
    // Each turn moves at least 7 bytes on, so the loop ends for any input. Empty data or a header
    // cut short leaves it and returns false.
    while (pos + 7 <= d.size()) {
        const int type = quint8(d[pos]), next = quint8(d[pos + 1]);
        const quint32 len = (quint32(quint8(d[pos + 3])) << 24) | (quint32(quint8(d[pos + 4])) << 16)
            | (quint32(quint8(d[pos + 5])) << 8) | quint8(d[pos + 6]);
        // The length is compared with what is left after the header before it is used as an int,
        // so a huge value cannot move pos out of the data.
        if (type < 1 || type > 7 || len > quint32(d.size() - pos - 7))
            return false;
        pos += 7 + int(len);
        // 0xFF closes the chain, and bytes after the last record make it malformed.
        if (next == 0xFF)
            return pos == d.size();
        // The type announced by the previous record must be the one that follows. Data that ends
        // here means a promised record did not come.
        if (pos >= d.size() || quint8(d[pos]) != next)
            return false;
    }
    return false;
}

} // namespace

class tst_modulesim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void handshakeAnswersIdentity();
    // Qt Test runs the slots in this order. The reads come before writeConfirmations because both
    // use the shared emulator, and the stores there change values that are expected here.
    void readResponses_data();
    void readResponses();
    void writeConfirmations_data();
    void writeConfirmations();
    void subscriptionReports();
    void badFrameIsNakedAndNakedFrameResent();
    void spoiledFramesAreSentAgain();
    void closingThePortDropsWhatWasUnderway();
    void storeSurvivesRestartAndPortFileGoesOnExit();
    void carSelectionRestartsOnTheSamePort();
    void updateModeInstallsValidFirmware();
    void badFirmwareStaysInUpdateMode_data();
    void badFirmwareStaysInUpdateMode();
    void consoleUnplugComesBackAsNewPort();
    void portAndDriveAnnounceOneIdentity();

    void memoryLineCarriesBytesFromTheEventLoop();
    void memoryLineReportsPeerOpenAndClose();
    void memoryLineUnplugBreaksBothEnds();
    void memoryLinePingPongNeverNests();
    void inProcessModuleKeepsToItsOwnLink();
    void inProcessFaultsAreRecovered_data();
    void inProcessFaultsAreRecovered();
    void inProcessConsoleTextComesBetweenFrames();
    void inProcessLeavingTheLine_data();
    void inProcessLeavingTheLine();
    void inProcessPortEntryCarriesTheIdentity();
    void commandLine_data();
    void commandLine();
    void identityOptions_data();
    void identityOptions();
    void helpAndReadmeListTheSameOptions();

private:
    QString portsDir() const { return zvoDevices::simulatedDeviceDirectory() + QStringLiteral("/ports"); }
    QString volumesDir() const { return zvoDevices::simulatedDeviceDirectory() + QStringLiteral("/volumes"); }
    // Only the .json entries count as announced ports or drives. A drive's own directory next to
    // them is left out.
    QStringList files(const QString &dir) const { return QDir(dir).entryList({QStringLiteral("*.json")}, QDir::Files); }
    QByteArray makeFirmware(const QStringList &args);
    bool ensureShared();
    QString updateDriveRoot() const;

    // Holds the simulated-device directory of the emulators started here. It is fresh for each
    // run, so nothing left by another emulator is listed.
    QTemporaryDir m_runtime;
    QTemporaryDir m_work;
    SimProcess *m_shared = nullptr;   // one emulator for the table-driven cases
    PcLink *m_sharedLink = nullptr;
    SimProcess *m_updateSim = nullptr;   // one emulator in update mode for the bad files
};

void tst_modulesim::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    QVERIFY(m_work.isValid());
    // Runtime directories are expected to belong to their user alone, so the rights of others are
    // taken away before the path is given out.
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set before the first emulator starts, because a child gets a copy of the environment at its
    // start.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));   // inherited by the emulator
    qputenv("ZVO_SIMULATED_DEVICES", "1");   // zvoDevices lists the emulator's ports and drives
    QVERIFY(QFile::exists(QStringLiteral(ZVO_MODULE_SIM)));
}

void tst_modulesim::init()
{
    // The table-driven cases share one emulator; everything else starts its own.
    const QByteArray function = QTest::currentTestFunction();
    // Runs before each row of a table as well, hence the test by name: the rows of these three
    // keep their emulator. Other tests count port files, which a running shared emulator would
    // raise by one.
    if (function != "readResponses" && function != "writeConfirmations" && function != "subscriptionReports") {
        // The link goes first, so its port is closed before the emulator behind it stops.
        delete m_sharedLink;
        m_sharedLink = nullptr;
        delete m_shared;
        m_shared = nullptr;
    }
    if (function != "badFirmwareStaysInUpdateMode") {
        delete m_updateSim;
        m_updateSim = nullptr;
    }
}

void tst_modulesim::cleanupTestCase()
{
    // Stops the emulators here, while the temporary directories they clean up in still exist.
    delete m_sharedLink;
    delete m_shared;
    delete m_updateSim;
    m_sharedLink = nullptr;
    m_shared = nullptr;
    m_updateSim = nullptr;
}

// The shared emulator, and nothing of an earlier case left on its line.
// A message of the module whose ACK came later than its time-out (a busy
// machine) is sent again and arrives twice: a late copy of the confirmation
// of the previous row would be taken for this row's. The module sends one
// data frame at a time, each until its ACK, so once the answer to a read
// has arrived every copy of what it sent before has arrived too.
bool tst_modulesim::ensureShared()
{
    // Covers the first use and an emulator that has exited in an earlier row. In both cases
    // emulator and link are made anew together.
    if (!m_shared || m_shared->process().state() != QProcess::Running) {
        delete m_sharedLink;
        delete m_shared;
        m_shared = new SimProcess;
        m_sharedLink = new PcLink;
        if (!m_shared->start({QStringLiteral("--state"), m_work.filePath(QStringLiteral("shared.json"))})
            || !m_sharedLink->open(m_shared->port()) || !m_sharedLink->read(1, true))
            return false;
    } else if (!m_sharedLink->read(1)) {
        return false;
    }
    Message article;
    // Waits for the answer to the read of object 1 sent in either branch above. With it in hand,
    // the list can be cleared of older messages.
    if (!m_sharedLink->next(1, article))
        return false;
    m_sharedLink->messages.clear();
    return true;
}

QByteArray tst_modulesim::makeFirmware(const QStringList &args)
{
    const QString out = m_work.filePath(QStringLiteral("fw.bin"));
    // The file name is used again by each call. Without the removal, a run that wrote nothing
    // would return the image of the call before.
    QFile::remove(out);
    QProcess p;
    p.start(QStringLiteral(ZVO_MODULE_SIM), QStringList{QStringLiteral("--make-firmware"), out} + args);
    // An empty result stands for failure, so callers check the image or its size before using it.
    if (!p.waitForFinished(kWait) || p.exitCode() != 0)
        return {};
    QFile f(out);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString tst_modulesim::updateDriveRoot() const
{
    // Finds the drive by label, size and readiness together. An empty string means it is not there
    // yet, which lets tests wait by calling this repeatedly.
    for (const auto &v : zvoDevices::volumes())
        if (v.displayName == QLatin1String("ZELVANOFLSH") && v.bytesTotal == 512000 && v.bytesAvailable == 0
            && v.ready)
            return v.rootPath;
    return {};
}

void tst_modulesim::handshakeAnswersIdentity()
{
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--state"), m_work.filePath(QStringLiteral("handshake.json"))}));

    // The port is announced as a module in the simulated-device directory.
    bool listed = false;
    // Collects over all listed ports, since other ports of the machine may appear in the list as
    // well.
    for (const auto &p : zvoDevices::serialPorts())
        listed |= p.portName == sim.port() && p.hasVendorIdentifier && p.vendorIdentifier == 0xFFFF
            && p.hasProductIdentifier && p.productIdentifier == 5;
    QVERIFY(listed);

    PcLink pc;
    QVERIFY(pc.open(sim.port()));
    // The reset flag starts the exchange afresh. read() returns after the ACK has come in, so
    // `raw` can be searched for it right away.
    QVERIFY(pc.read(1, true));
    // The exact ACK frame, as the PC's receiver expects it.
    QVERIFY(pc.raw.contains(hex("A0008000051290FFFF000101")));
    Message m;
    QVERIFY(pc.next(1, m));
    QCOMPARE(m.command, quint8(SERIAL_CMD_RESPONSE));
    QCOMPARE(m.data, QByteArray("64358"));
    QVERIFY(pc.read(2));
    QVERIFY(pc.next(2, m));
    QCOMPARE(m.command, quint8(SERIAL_CMD_RESPONSE));
    QCOMPARE(m.data, hex("043C100408"));   // 4.60, 2016-04-08
    // Console text arrives between frames.
    QVERIFY(waitFor([&] { return pc.raw.contains("Tonwerk Pro 4.60 ready\n"); }, kWait));
}

void tst_modulesim::readResponses_data()
{
    QTest::addColumn<int>("object");
    QTest::addColumn<QByteArray>("expected");   // empty: a well-formed profile chain

    // The expected bytes follow the tool's own release, as the emulator is built to require that
    // version unless told otherwise.
    QTest::newRow("required application: the tool's version and date") << 0x005 << toolVersionBytes();
    // Ids of two bytes each, high byte first; the profiles are the last six, 0201 to 0206.
    QTest::newRow("object list")
        << 0x003 << hex("0001000200030004000500060100010101020103010401050106010701080109020102020203020402050206");
    QTest::newRow("capabilities") << 0x101 << hex("01060101010000000F0F01010101");
    QTest::newRow("active profile") << 0x102 << hex("01");
    // A count of 4, then the car numbers in two bytes each: 0x1005 is 4101, 0x1006 is 4102, 0x1069
    // is 4201 and 0x10CD is 4301.
    QTest::newRow("supported cars 4101 4102 4201 4301") << 0x103 << hex("0000000410051006106910CD");
    QTest::newRow("status: car 4101, all connected") << 0x104 << hex("100507FFFF1F");
    // The count 7, then the passive entry 00 and the rows 01 02 03 04 05 00. The last row holds no
    // mode.
    QTest::newRow("drive select: passive + six rows") << 0x106 << hex("0000000700010203040500");
    QTest::newRow("cruise-control lever") << 0x107 << hex("0000000101");
    // A count of 3, the current choice 01, then the choices 01 02 03.
    QTest::newRow("esm: current 1 of 1, 2, 3") << 0x108 << hex("0000000301010203");
    QTest::newRow("ignore drive select") << 0x109 << hex("0000000100");
    // + binds tighter than <<, so the row gets the object id 0x200 + p. The empty second value
    // makes readResponses check the structure of the chain instead of its bytes.
    for (int p = 1; p <= 6; ++p)
        QTest::newRow(qPrintable(QStringLiteral("profile %1").arg(p))) << 0x200 + p << QByteArray();
}

void tst_modulesim::readResponses()
{
    QFETCH(int, object);
    QFETCH(QByteArray, expected);
    // Also throws away late messages of the previous row, so the next message for this object is
    // the answer to the read below.
    QVERIFY(ensureShared());
    QVERIFY(m_sharedLink->read(quint16(object)));
    Message m;
    QVERIFY(m_sharedLink->next(quint16(object), m));
    QCOMPARE(m.command, quint8(SERIAL_CMD_RESPONSE));
    if (expected.isEmpty())
        QVERIFY2(wellFormedChain(m.data), m.data.toHex().constData());
    else
        QCOMPARE(m.data.toHex(), expected.toHex());
}

void tst_modulesim::writeConfirmations_data()
{
    QTest::addColumn<int>("object");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("confirmation");

    // Type 1, last record, options 01, six bytes of data. A point takes three bytes: 0258 is 600
    // with 0x32 for 50, and 1C20 is 7200 with 0x64 for 100.
    const QByteArray oneRecord = hex("01FF0100000006025832" "1C2064");   // volume {600: 50, 7200: 100}
    // The first byte of a confirmation tells the outcome in these rows: 03 applied, 05 stored, 04
    // refused with two bytes of detail.
    QTest::newRow("profile tried out") << 0x202 << 1 << oneRecord << hex("030000");
    QTest::newRow("profile stored") << 0x202 << 2 << oneRecord << hex("050000");
    QTest::newRow("profile defaults") << 0x202 << 11 << hex("00") << hex("050000");
    // Ten bytes keep the 7-byte header and three of the six announced data bytes, so the length
    // runs past the end of the data.
    QTest::newRow("profile chain cut short") << 0x202 << 1 << oneRecord.left(10) << hex("040100");
    // The single record names type 2 as its successor and nothing follows. The last byte of the
    // answer is 01, counting records from 0.
    QTest::newRow("profile second record missing") << 0x202 << 1 << hex("01020100000003025832") << hex("040101");
    QTest::newRow("profile record of type 9") << 0x202 << 1 << hex("09FF0100000000") << hex("040100");
    // Length 0x20 is 32 bytes, two for each point, which makes the 16 points. The structure is
    // sound and it is the content that is refused.
    QTest::newRow("profile with 16 points") << 0x202 << 1
        << hex("07FF0100000020") + QByteArray(32, '\x01') << hex("040200");
    QTest::newRow("esm stored") << 0x108 << 2 << hex("00000001AA02") << hex("050000");
    QTest::newRow("esm unknown") << 0x108 << 2 << hex("00000001AA09") << hex("040200");
    QTest::newRow("esm short") << 0x108 << 2 << hex("00000001") << hex("040100");
    QTest::newRow("lever option applied") << 0x107 << 1 << hex("0000000100") << hex("030000");
    QTest::newRow("ignore option applied") << 0x109 << 1 << hex("0000000101") << hex("030000");
    QTest::newRow("drive select stored") << 0x106 << 2 << hex("00000007000504030201" "00") << hex("050000");
    // After the count come 00 01 01. The refusal ends in 02, the place of the second 01 when the
    // passive entry is place 0.
    QTest::newRow("drive select mode twice") << 0x106 << 2 << hex("00000007000101000000" "00") << hex("040302");
    // Mode 6 stands at place 1, and the refusal names that place in its last byte.
    QTest::newRow("drive select mode 6 of 5") << 0x106 << 2 << hex("00000007000600000000" "00") << hex("040201");
    // Announces seven entries and brings one.
    QTest::newRow("drive select count beyond data") << 0x106 << 2 << hex("0000000700") << hex("040107");
    // 0x1234 is 4660, which is not among the four supported cars.
    QTest::newRow("car not supported") << 0x103 << 2 << hex("000000011234") << hex("040200");
}

void tst_modulesim::writeConfirmations()
{
    QFETCH(int, object);
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, confirmation);
    QVERIFY(ensureShared());
    // True once the frames are acknowledged. That says the module received the message, not that
    // it accepted it: the confirmation below tells.
    QVERIFY(m_sharedLink->send(0, quint16(object), quint8(command), data));
    Message m;
    QVERIFY(m_sharedLink->next(quint16(object), m));
    QCOMPARE(m.command, quint8(SERIAL_CMD_CONFIRM));
    QCOMPARE(m.data.toHex(), confirmation.toHex());
}

void tst_modulesim::subscriptionReports()
{
    QVERIFY(ensureShared());
    // The period counts in steps of 10 ms, so 0005 is 50 ms and the 0001 of other tests is 10 ms.
    QVERIFY(m_sharedLink->send(0, 0x104, SERIAL_CMD_SUBSCRIBE, hex("0005")));   // every 50 ms
    Message m;
    // One request and three answers: the reports must keep coming without being asked for again.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(m_sharedLink->next(0x104, m));
        QCOMPARE(m.command, quint8(SERIAL_CMD_RESPONSE));
        QCOMPARE(m.data, hex("100507FFFF1F"));
    }
    // Sent without waiting for an ACK, so a report may still arrive after this line.
    QVERIFY(m_sharedLink->send(SERIAL_FRAME_NOACK, 0x104, SERIAL_CMD_UNSUBSCRIBE, hex("00")));
    // The frame is acknowledged, so send() succeeds. The refusal shows in the emulator's log
    // alone, where SUBSCRIBE appears as command 13.
    QVERIFY(m_sharedLink->send(0, 0x101, SERIAL_CMD_SUBSCRIBE, hex("0000")));   // read only: refused
    QVERIFY(m_shared->waitForStderr("object 0x101 command 13 not taken"));
}

void tst_modulesim::badFrameIsNakedAndNakedFrameResent()
{
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--state"), m_work.filePath(QStringLiteral("nak.json"))}));
    PcLink pc;
    QVERIFY(pc.open(sim.port()));
    QVERIFY(pc.read(1, true));

    // A frame with a spoiled check gets exactly the NAK frame.
    pc.writeRaw(hex("A000000005DD8E1021000103"));   // object 0x102 write 03, check of data 02
    // Differs from the ACK frame in its last byte, 02 instead of 01, and so in its check.
    QVERIFY(waitFor([&] { return pc.raw.contains(hex("A000800005432AFFFF000102")); }, kWait));

    // NAK the answer to a read: the emulator sends the same frame again.
    Message first, second;
    // Drops what has come so far, so `first` and `second` are the two copies of one answer.
    pc.messages.clear();
    // The library has already taken the frame when poll() swaps its ACK for a NAK. The message is
    // therefore complete on this side and arrives again when the module repeats it.
    pc.nakNextData = true;
    QVERIFY(pc.read(2));
    QVERIFY(pc.next(2, first));
    QVERIFY(pc.next(2, second));
    QCOMPARE(second.data, first.data);
    QCOMPARE(first.data, hex("043C100408"));
}

void tst_modulesim::spoiledFramesAreSentAgain()
{
    // Half of the module's data frames go out with a bad check; every NAK
    // brings the frame again, so whole answers, multi-frame ones included,
    // still arrive intact.
    SimProcess sim;
    // A fixed seed gives the emulator's random choices the same start in each run.
    QVERIFY(sim.start({QStringLiteral("--state"), m_work.filePath(QStringLiteral("faults.json")),
                       QStringLiteral("--fault-bad-check"), QStringLiteral("0.5"), QStringLiteral("--seed"),
                       QStringLiteral("7")}));
    PcLink pc;
    QVERIFY(pc.open(sim.port()));
    QVERIFY(pc.read(1, true));
    Message m;
    QVERIFY(pc.next(1, m));
    QCOMPARE(m.data, QByteArray("64358"));
    for (int p = 1; p <= 6; ++p) {
        QVERIFY(pc.read(quint16(0x200 + p)));
        QVERIFY(pc.next(quint16(0x200 + p), m));
        // A frame carries at most 58 payload bytes, so with its header each of these answers spans
        // several frames.
        QVERIFY(m.data.size() > 58);   // more than one frame
        QVERIFY(wellFormedChain(m.data));
    }
    // Shows that faults did happen. Without this, a run with no spoiled frame would pass and prove
    // nothing.
    QVERIFY(sim.stdErr().contains("fault: frame sent with a bad check"));
}

void tst_modulesim::closingThePortDropsWhatWasUnderway()
{
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--state"), m_work.filePath(QStringLiteral("close.json"))}));
    PcLink pc;
    QVERIFY(pc.open(sim.port()));
    QVERIFY(pc.read(1, true));
    Message m;
    QVERIFY(pc.next(1, m));
    // Ask for a multi-frame answer, take its first frame without ACK, leave.
    pc.acknowledge = false;
    // Still succeeds with `acknowledge` off: it waits for the module's ACK of the request, and
    // only the ACKs of this side are held back.
    QVERIFY(pc.read(0x201));
    // The first frame of a multi-frame message: sequence 0, flags 0x40.
    const QByteArray firstOfMany = hex("A0004000");
    // The module may not send the second frame before the first is acknowledged, so from here on
    // it holds an unfinished answer.
    QVERIFY(waitFor([&] { return pc.raw.contains(firstOfMany); }, kWait));
    pc.close();
    // The emulator must have noticed the close before the port is opened again, or both
    // connections could look like one to it.
    QVERIFY(sim.waitForStderr("port closed"));

    pc.acknowledge = true;
    QVERIFY(pc.open(sim.port()));
    // The banner of the new connection goes out once nothing is in flight;
    // an answer kept from the old connection would come before it.
    QVERIFY(waitFor([&] { return pc.raw.contains("ready\n"); }, kWait));
    // open() emptied `raw`, so anything found here came over the new connection.
    QVERIFY(!pc.raw.contains(firstOfMany));
    QVERIFY(pc.read(2, true));
    QVERIFY(pc.next(2, m));
    // Checked after an answer to object 2 has come: data frames leave one after another, so a
    // leftover answer would have been seen by then.
    QVERIFY(!pc.seen.contains(0x201));
}

void tst_modulesim::storeSurvivesRestartAndPortFileGoesOnExit()
{
    const QString state = m_work.filePath(QStringLiteral("restart.json"));
    QFile::remove(state);
    // Type 7, last record, options 09, six bytes of data. The pairs are 0 and 10, 50 and 80, 100
    // and 100.
    const QByteArray chain = hex("07FF0900000006" "000A" "3250" "6464");   // throttle map, options 9
    {
        SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--state"), state}));
        QCOMPARE(files(portsDir()).size(), 1);
        PcLink pc;
        QVERIFY(pc.open(sim.port()));
        QVERIFY(pc.read(1, true));
        Message m;
        QVERIFY(pc.send(0, 0x203, SERIAL_CMD_STORE, chain));
        QVERIFY(pc.next(0x203, m));
        QCOMPARE(m.data, hex("050000"));
        // A count of 1, the option AA and the value 03. After the restart this reads back as the
        // current choice 03 before the list 01 02 03.
        QVERIFY(pc.send(0, 0x108, SERIAL_CMD_STORE, hex("00000001AA03")));
        QVERIFY(pc.next(0x108, m));
        QCOMPARE(m.data, hex("050000"));
        // Tried out only: gone after a restart.
        QVERIFY(pc.send(0, 0x107, SERIAL_CMD_WRITE, hex("0000000100")));
        QVERIFY(pc.next(0x107, m));
        QCOMPARE(m.data, hex("030000"));
        pc.close();
        // Stopped by hand so that the exit can be checked, and so that the state file is complete
        // before the second emulator reads it.
        sim.stop();
        QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.process().exitCode(), 0);
        QVERIFY(files(portsDir()).isEmpty());
    }
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--state"), state}));
    PcLink pc;
    QVERIFY(pc.open(sim.port()));
    QVERIFY(pc.read(1, true));
    Message m;
    QVERIFY(pc.read(0x203));
    QVERIFY(pc.next(0x203, m));
    QCOMPARE(m.data.toHex(), chain.toHex());
    QVERIFY(pc.read(0x108));
    QVERIFY(pc.next(0x108, m));
    QCOMPARE(m.data, hex("0000000303010203"));
    QVERIFY(pc.read(0x107));
    QVERIFY(pc.next(0x107, m));
    QCOMPARE(m.data, hex("0000000101"));
}

void tst_modulesim::carSelectionRestartsOnTheSamePort()
{
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--state"), m_work.filePath(QStringLiteral("car.json"))}));
    const QString port = sim.port();
    PcLink pc;
    QVERIFY(pc.open(port));
    QVERIFY(pc.read(1, true));
    // As the tool does it: the store leaves, the port closes and opens again.
    const QByteArray store = hex("000000011069");   // car 4201
    {
        // The frame is built in a queue of its own because send() would wait for the ACK, and here
        // the port has to close right after the write.
        _zvo_serial_data_t storage[4];
        _zvo_serial_queue_t q;
        serial_queue_setup(&q, storage, 4, nullptr, 0);
        QVERIFY(serial_send(&q, 0, 0x103, SERIAL_CMD_STORE, quint16(store.size()),
                            reinterpret_cast<const uint8_t *>(store.constData()), 0));
        // Points into `storage`, so the frame is written out before the block ends.
        const _zvo_serial_data_t *f = serial_queue_get(&q, 0, 0);
        pc.writeRaw(QByteArray(reinterpret_cast<const char *>(f), serial_frame_wire_size(f)));
    }
    pc.close();
    // Opens the old name on purpose: this restart keeps the pseudo-terminal, as the single
    // announcement checked below confirms.
    QVERIFY(pc.open(port));
    QVERIFY(pc.read(1, true));
    Message m;
    QVERIFY(pc.next(1, m));
    QVERIFY(pc.read(0x104));
    QVERIFY(pc.next(0x104, m));
    // 0x1069 is 4201, the car stored above. The other bytes are the same as for the factory car.
    QCOMPARE(m.data, hex("106907FFFF1F"));
    QVERIFY(pc.read(0x106));   // the drive-select table of the new car: four modes
    QVERIFY(pc.next(0x106, m));
    // The modes 01 02 03 04 after the passive entry; the two places left over hold 00.
    QCOMPARE(m.data, hex("00000007000102030400" "00"));
    // Nothing of the old connection came through: no confirmation for 0x103.
    QVERIFY(!pc.seen.contains(0x103));
    QCOMPARE(sim.portAnnouncements(), 1);

    // Module factory defaults: confirmed with 3, then the module restarts
    // with the factory car.
    QVERIFY(pc.send(0, 0x105, SERIAL_CMD_WRITE, hex("00")));
    QVERIFY(pc.next(0x105, m));
    QCOMPARE(m.command, quint8(SERIAL_CMD_CONFIRM));
    QCOMPARE(m.data, hex("030000"));
    // The second restart in this emulator's log; the first came from the car selection.
    QVERIFY(sim.waitForStderr("restarted", 2));
    pc.close();
    QVERIFY(pc.open(port));
    QVERIFY(pc.read(0x104, true));
    QVERIFY(pc.next(0x104, m));
    // 0x1005 is car 4101 again.
    QCOMPARE(m.data, hex("100507FFFF1F"));
}

void tst_modulesim::updateModeInstallsValidFirmware()
{
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--state"), m_work.filePath(QStringLiteral("update.json"))}));
    PcLink pc;
    QVERIFY(pc.open(sim.port()));
    QVERIFY(pc.read(1, true));
    QVERIFY(pc.send(0, 0x004, SERIAL_CMD_WRITE, hex("00")));
    pc.close();

    // The serial identity goes, the update drive comes.
    QVERIFY(waitFor([&] { return files(portsDir()).isEmpty() && !files(volumesDir()).isEmpty(); }, kWait));
    const QStringList volumes = files(volumesDir());
    QCOMPARE(volumes.size(), 1);
    QFile vf(volumesDir() + QLatin1Char('/') + volumes.first());
    QVERIFY(vf.open(QIODevice::ReadOnly));
    // JSON knows one kind of number, hence the sizes compared as doubles.
    const QJsonObject v = QJsonDocument::fromJson(vf.readAll()).object();
    QCOMPARE(v.value(QLatin1String("label")).toString(), QStringLiteral("ZELVANOFLSH"));
    QCOMPARE(v.value(QLatin1String("bytesTotal")).toDouble(), 512000.0);
    QCOMPARE(v.value(QLatin1String("bytesAvailable")).toDouble(), 0.0);
    QCOMPARE(v.value(QLatin1String("ready")).toBool(), true);
    // The same drive found the way the tool finds it, which ties the emulator's file to what
    // zvoDevices reads from it.
    const QString root = updateDriveRoot();
    QCOMPARE(root, v.value(QLatin1String("rootPath")).toString());
    const QString firmwarePath = root + QStringLiteral("/firmware.zvo");
    QVERIFY(QFile::exists(firmwarePath));

    // Replace the firmware file as the tool does: remove, then write.
    const QByteArray image = makeFirmware({QStringLiteral("--fw-version"), QStringLiteral("4.61"),
                                           QStringLiteral("--fw-date"), QStringLiteral("2017-01-10")});
    QVERIFY(!image.isEmpty());
    QVERIFY(QFile::remove(firmwarePath));
    QFile out(firmwarePath);
    // Unbuffered, so write() hands the image straight to the system and no part of it waits in
    // Qt's buffer until close().
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(out.write(image), qint64(image.size()));
    out.close();

    // Waits for the second announcement: after the installation the module comes back as a serial
    // device.
    QVERIFY(sim.waitForPort(2));
    QVERIFY(files(volumesDir()).isEmpty());
    // Not just the drive's announcement but its directory has to be gone as well.
    QVERIFY(!QDir(root).exists());
    QCOMPARE(files(portsDir()).size(), 1);
    QVERIFY(pc.open(sim.port()));
    QVERIFY(pc.read(2, true));
    Message m;
    QVERIFY(pc.next(2, m));
    QCOMPARE(m.data, hex("043D11010A"));   // 4.61, 2017-01-10
}

void tst_modulesim::badFirmwareStaysInUpdateMode_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("reason");

    const QByteArray good = makeFirmware({});
    QVERIFY(good.size() > 56);
    QByteArray body = good;
    // Flips the lowest bit of the last byte, which leaves header and length as they were.
    body[body.size() - 1] = char(body[body.size() - 1] ^ 1);
    QByteArray header = good;
    header[5] = 9;   // version changed without its check
    QTest::newRow("not a firmware file") << QByteArray("hello, world") << QByteArray("shorter than");
    // The header is whole but the file ends 100 bytes early, so it fails on its size and not on a
    // check.
    QTest::newRow("truncated") << good.left(good.size() - 100) << QByteArray("does not match");
    QTest::newRow("body damaged") << body << QByteArray("body check failed");
    QTest::newRow("header damaged") << header << QByteArray("header check failed");
    // A well-formed image for another module than article 64358, so nothing but the article can be
    // the reason to refuse it.
    QTest::newRow("other article") << makeFirmware({QStringLiteral("--article"), QStringLiteral("99999")})
                                   << QByteArray("for article 99999");
}

void tst_modulesim::badFirmwareStaysInUpdateMode()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, reason);
    // The first row starts the emulator and the later ones go on with it, which shows that a
    // refused file does not spoil the next attempt. start() is not used because it waits for a
    // port, and none comes in update mode.
    if (!m_updateSim) {
        m_updateSim = new SimProcess;
        m_updateSim->process().setProgram(QStringLiteral(ZVO_MODULE_SIM));
        m_updateSim->process().setArguments({QStringLiteral("--update-mode"), QStringLiteral("--state"),
                                             m_work.filePath(QStringLiteral("bad.json"))});
        m_updateSim->process().start();
        QVERIFY(m_updateSim->process().waitForStarted(kWait));
        QVERIFY(waitFor([&] { return !updateDriveRoot().isEmpty(); }, kWait));
    }
    const QString root = updateDriveRoot();
    QVERIFY(!root.isEmpty());
    const QString path = root + QStringLiteral("/firmware.zvo");
    QFile::remove(path);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    // The log keeps the text of earlier rows, so each row needs a reason of its own; a reason used
    // twice would be found at once.
    QVERIFY2(m_updateSim->waitForStderr(reason), m_updateSim->stdErr().constData());
    QVERIFY(m_updateSim->stdErr().contains("staying in update mode"));
    // The drive keeps its place after a refusal and no port has appeared, so the user can simply
    // copy another file.
    QCOMPARE(updateDriveRoot(), root);
    QCOMPARE(m_updateSim->portAnnouncements(), 0);
    QVERIFY(files(portsDir()).isEmpty());
}

void tst_modulesim::consoleUnplugComesBackAsNewPort()
{
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--state"), m_work.filePath(QStringLiteral("unplug.json"))}));
    const QStringList before = files(portsDir());
    QCOMPARE(before.size(), 1);
    PcLink pc;
    QVERIFY(pc.open(sim.port()));
    // Plain text outside a frame goes to the module's console, and the answer comes back as text
    // in `raw`.
    pc.writeRaw("help\n");
    QVERIFY(waitFor([&] { return pc.raw.contains("  unplug "); }, kWait));
    pc.writeRaw("unplug\n");
    QVERIFY(sim.waitForPort(2));
    pc.close();
    const QStringList after = files(portsDir());
    QCOMPARE(after.size(), 1);
    // The names are compared, not just the number: the new port is announced by another file.
    QVERIFY(after != before);
    // Uses the name announced last, since the old pseudo-terminal went with the unplug.
    QVERIFY(pc.open(sim.port()));
    QVERIFY(pc.read(1, true));
    Message m;
    QVERIFY(pc.next(1, m));
    QCOMPARE(m.data, QByteArray("64358"));
}

// Port and update drive of one emulator announce one serial number and one
// place, derived from its state file: the same after a restart, another for
// another state file; --serial and --location choose them.
void tst_modulesim::portAndDriveAnnounceOneIdentity()
{
    const auto listedPort = [](const QString &name) {
        for (const zvoDevices::SerialPortEntry &p : zvoDevices::serialPorts())
            if (p.portName == name)
                return p.identity();
        // Stands for a port that was not found. Its serial number matches neither pattern nor
        // value below, so the failure says what happened.
        return zvoDeviceIdentity{QStringLiteral("not listed"), QString(), QString()};
    };
    const QString state = m_work.filePath(QStringLiteral("identity.json"));
    zvoDeviceIdentity first;
    {
        SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--state"), state}));
        first = listedPort(sim.port());
        // SIM and eight upper-case hex digits; the location below uses lower-case ones after its
        // prefix.
        QVERIFY2(QRegularExpression(QStringLiteral("^SIM[0-9A-F]{8}$")).match(first.serialNumber).hasMatch(),
                 qPrintable(first.serialNumber));
        QVERIFY2(QRegularExpression(QStringLiteral("^sim:[0-9a-f]{8}$")).match(first.location).hasMatch(),
                 qPrintable(first.location));

        PcLink pc;
        QVERIFY(pc.open(sim.port()));
        QVERIFY(pc.read(1, true));
        // Sends the module into update mode, so that the same emulator now announces a drive in
        // place of its port.
        QVERIFY(pc.send(0, 0x004, SERIAL_CMD_WRITE, hex("00")));
        pc.close();
        QVERIFY(waitFor([&] { return !updateDriveRoot().isEmpty(); }, kWait));
        zvoDeviceIdentity drive;
        for (const zvoDevices::VolumeEntry &v : zvoDevices::volumes())
            if (v.rootPath == updateDriveRoot())
                drive = v.identity();
        // Equal in each field, and isDriveOf must come to the same answer by its own rule.
        QCOMPARE(drive, first);
        QVERIFY(zvoIdentity::isDriveOf(drive, first));
    }
    {
        SimProcess again;
        QVERIFY(again.start({QStringLiteral("--state"), state}));
        QCOMPARE(listedPort(again.port()), first);
        // Runs beside the first emulator, as two modules attached at once would, and must not be
        // taken for it.
        SimProcess other;
        QVERIFY(other.start({QStringLiteral("--state"), m_work.filePath(QStringLiteral("identity-other.json"))}));
        const zvoDeviceIdentity second = listedPort(other.port());
        QVERIFY(second.isKnown());
        QVERIFY(second.serialNumber != first.serialNumber);
        QVERIFY(second.location != first.location);
        QCOMPARE(zvoIdentity::compare(first, second), zvoIdentity::OtherModule);
    }
    SimProcess chosen;
    // The state file is the one of the first emulator, so the options have to win over what would
    // be derived from it.
    QVERIFY(chosen.start({QStringLiteral("--state"), state, QStringLiteral("--serial"), QStringLiteral("WS-0042"),
                          QStringLiteral("--location"), QStringLiteral("usb:3-1.4")}));
    QCOMPARE(listedPort(chosen.port()),
             (zvoDeviceIdentity{QStringLiteral("WS-0042"), QStringLiteral("usb:3-1.4"), QString()}));
}

// --- the in-memory line ---------------------------------------------------------

void tst_modulesim::memoryLineCarriesBytesFromTheEventLoop()
{
    QObject owner;
    const auto ends = zvoMemoryLine::createPair(&owner);
    zvoMemoryLine *a = ends.first, *b = ends.second;
    QCOMPARE(a->peer(), b);
    QVERIFY(a->open(QIODevice::ReadWrite));
    QVERIFY(b->open(QIODevice::ReadWrite));
    QVERIFY(a->isSequential());

    QSignalSpy ready(b, &QIODevice::readyRead);
    QCOMPARE(a->write("hello "), qint64(6));
    QCOMPARE(a->write("world"), qint64(5));
    // The bytes can already be read at this point, as the next line shows; just the signal waits
    // for the event loop.
    QCOMPARE(ready.count(), 0);   // never from inside write()
    QCOMPARE(b->bytesAvailable(), qint64(11));
    QVERIFY(ready.wait(kWait));
    // Two writes before the loop ran gave one signal, so a reader has to take what is there and
    // not count signals.
    QCOMPARE(ready.count(), 1);   // one announcement for everything that came
    QCOMPARE(b->read(6), QByteArray("hello "));
    QCOMPARE(b->readAll(), QByteArray("world"));
    QCOMPARE(b->bytesAvailable(), qint64(0));

    QSignalSpy back(a, &QIODevice::readyRead);
    QCOMPARE(b->write("ok\n"), qint64(3));
    QVERIFY(back.wait(kWait));
    // The line device has to count its own bytes in canReadLine(), because callers split console
    // text with it.
    QVERIFY(a->canReadLine());
    QCOMPARE(a->readLine(), QByteArray("ok\n"));
}

void tst_modulesim::memoryLineReportsPeerOpenAndClose()
{
    QObject owner;
    const auto ends = zvoMemoryLine::createPair(&owner);
    zvoMemoryLine *tool = ends.first, *module = ends.second;
    // Both spies watch the module's end: it is told when the tool opens or closes the other one.
    QSignalSpy opened(module, &zvoMemoryLine::peerOpened);
    QSignalSpy closed(module, &zvoMemoryLine::peerClosed);
    QVERIFY(module->open(QIODevice::ReadWrite));
    QVERIFY(!module->isPeerOpen());

    QVERIFY(tool->open(QIODevice::ReadWrite));
    QCOMPARE(opened.count(), 0);   // from the event loop
    QVERIFY(opened.wait(kWait));
    QVERIFY(module->isPeerOpen());

    // What the tool has not read when it closes is gone, and what is written
    // while it is closed never reaches it.
    QCOMPARE(module->write("unread"), qint64(6));
    tool->close();
    QVERIFY(closed.wait(kWait));
    QVERIFY(!module->isPeerOpen());
    // The full 14 bytes are reported as written although nobody gets them, so a module that talks
    // to a closed port sees no error.
    QCOMPARE(module->write("nobody listens"), qint64(14));
    QVERIFY(tool->open(QIODevice::ReadWrite));
    QCOMPARE(tool->bytesAvailable(), qint64(0));
    // Waits for the next signal, which makes it the second opening.
    QVERIFY(opened.wait(kWait));
    QCOMPARE(opened.count(), 2);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!tool->open(QIODevice::ReadWrite));   // open already
}

void tst_modulesim::memoryLineUnplugBreaksBothEnds()
{
    QObject owner;
    const auto ends = zvoMemoryLine::createPair(&owner);
    zvoMemoryLine *tool = ends.first, *module = ends.second;
    QVERIFY(tool->open(QIODevice::ReadWrite));
    QVERIFY(module->open(QIODevice::ReadWrite));
    QCOMPARE(module->write("unread"), qint64(6));
    QSignalSpy toolFinished(tool, &QIODevice::readChannelFinished);
    QSignalSpy moduleFinished(module, &QIODevice::readChannelFinished);

    module->unplug();
    QCOMPARE(toolFinished.count(), 0);   // from the event loop
    // The end that was pulled hears of it too, not only the one opposite.
    QVERIFY(waitFor([&] { return toolFinished.count() == 1 && moduleFinished.count() == 1; }, kWait));
    QVERIFY(tool->isUnplugged());
    QVERIFY(tool->isOpen());   // until its owner closes it
    // The six bytes written before the unplug are dropped with the line.
    QCOMPARE(tool->bytesAvailable(), qint64(0));
    QVERIFY(tool->readAll().isEmpty());
    QCOMPARE(tool->write("x"), qint64(-1));
    QCOMPARE(module->write("x"), qint64(-1));
    tool->close();
    // A broken line cannot be opened again; coming back takes a new pair.
    QVERIFY(!tool->open(QIODevice::ReadWrite));

    // An end that goes away leaves the other with a broken line.
    const auto other = zvoMemoryLine::createPair(&owner);
    QVERIFY(other.first->open(QIODevice::ReadWrite));
    QSignalSpy finished(other.first, &QIODevice::readChannelFinished);
    // Deleting an end has the same effect on the other as unplug(), and peer() is null afterwards
    // instead of pointing at the deleted object.
    delete other.second;
    QVERIFY(finished.wait(kWait));
    QVERIFY(other.first->isUnplugged());
    QVERIFY(!other.first->peer());
    QCOMPARE(other.first->write("x"), qint64(-1));
}

void tst_modulesim::memoryLinePingPongNeverNests()
{
    // Each end answers what it reads at once: the answers must not run
    // inside the other end's write().
    QObject owner;
    const auto ends = zvoMemoryLine::createPair(&owner);
    QVERIFY(ends.first->open(QIODevice::ReadWrite));
    QVERIFY(ends.second->open(QIODevice::ReadWrite));
    int depth = 0, deepest = 0, rounds = 0;
    const auto bounce = [&](zvoMemoryLine *self) {
        // Counts the calls of bounce that are active at once. If a write ran the other end's
        // handler directly, this would reach 2 or more.
        ++depth;
        deepest = std::max(deepest, depth);
        const QByteArray ball = self->readAll();
        // Rounds 1 to 200 return the ball and round 201 does not, so the exchange stops just when
        // the wait below is fulfilled.
        if (++rounds <= 200)
            self->write(ball);
        --depth;
    };
    connect(ends.first, &QIODevice::readyRead, &owner, [&] { bounce(ends.first); });
    connect(ends.second, &QIODevice::readyRead, &owner, [&] { bounce(ends.second); });
    ends.first->write("ball");
    QVERIFY(waitFor([&] { return rounds > 200; }, kWait));
    QCOMPARE(deepest, 1);
}

// --- the module in this process ----------------------------------------------------

void tst_modulesim::inProcessModuleKeepsToItsOwnLink()
{
    // Whatever link the process has current stays current and untouched:
    // the module works on its own, the PC end on its own.
    _zvo_link_t sentinel, untouched;
    // Cleared with memset so that padding bytes are equal as well, which the memcmp at the end
    // relies on.
    std::memset(&sentinel, 0, sizeof sentinel);
    std::memset(&untouched, 0, sizeof untouched);
    LinkScope outer(&sentinel);
    {
        zvoSteppedClock clock;
        zvoSim::InProcessModule module;
        module.clock = &clock;
        QVERIFY2(module.start(), qPrintable(module.error));
        QVERIFY(files(portsDir()).isEmpty());   // in-process: no port file
        QVERIFY(module.toolEnd->open(QIODevice::ReadWrite));
        PcEnd pc(module.toolEnd, &clock);
        QVERIFY(pc.waitForText("Tonwerk Pro 4.60 ready\n"));
        QVERIFY(pc.send(SERIAL_FRAME_RESET, ZVO_OBJ_ARTICLE, SERIAL_CMD_READ, hex("00")));
        QVERIFY(pc.expect(ZVO_OBJ_ARTICLE, SERIAL_CMD_RESPONSE, "64358"));
        QVERIFY(pc.read(ZVO_OBJ_REQUIRED_APP));
        QVERIFY(pc.expect(ZVO_OBJ_REQUIRED_APP, SERIAL_CMD_RESPONSE, toolVersionBytes()));
        // Messages of several frames both ways, and a subscription report.
        const QByteArray chain = zvoSim::ModuleState::defaultProfile(5);
        // More than two full payloads, so the store and the answer to the read both take at least
        // three frames.
        QVERIFY(chain.size() > int(2 * SERIAL_MAX_PAYLOAD));
        QVERIFY(pc.send(0, ZVO_OBJ_PROFILE_FIRST, SERIAL_CMD_STORE, chain));
        QVERIFY(pc.expect(ZVO_OBJ_PROFILE_FIRST, SERIAL_CMD_CONFIRM, hex("050000")));
        QVERIFY(pc.read(ZVO_OBJ_PROFILE_FIRST));
        QVERIFY(pc.expect(ZVO_OBJ_PROFILE_FIRST, SERIAL_CMD_RESPONSE, chain));
        QVERIFY(pc.send(0, ZVO_OBJ_SYSTEM_STATUS, SERIAL_CMD_SUBSCRIBE, hex("0001")));
        QVERIFY(pc.expect(ZVO_OBJ_SYSTEM_STATUS, SERIAL_CMD_RESPONSE, hex("100507FFFF1F")));
        // Asked while module and PC end are both alive: each must have put the caller's link back
        // after its work.
        QCOMPARE(serial_link_current(), &sentinel);
    }
    QCOMPARE(serial_link_current(), &sentinel);
    // Compared after both are destroyed, so their clean-up is covered too.
    QVERIFY(std::memcmp(&sentinel, &untouched, sizeof sentinel) == 0);
}

void tst_modulesim::inProcessFaultsAreRecovered_data()
{
    QTest::addColumn<QString>("faults");     // which, comma-separated
    QTest::addColumn<double>("probability");
    // Says which counter has to move: repeats of the module, repeats or restarts of the PC's
    // transport, or either side's repeats.
    QTest::addColumn<QString>("proof");      // counter that shows the recovery path was taken
    QTest::addColumn<QString>("note");       // in the module's log

    QTest::newRow("--fault-bad-check: the module repeats NAKed frames")
        << "bad-check" << 0.3 << "module repeats" << "fault: frame sent with a bad check";
    QTest::newRow("--fault-drop-ack: the PC repeats after its time-out")
        << "drop-ack" << 0.3 << "pc repeats" << "fault: ACK not sent";
    QTest::newRow("--fault-ignore-frame: frames and ACKs lost")
        << "ignore-frame" << 0.3 << "any repeats" << "fault: received frame ignored";
    QTest::newRow("--fault-spoil-received: the module NAKs, the PC repeats")
        << "spoil-received" << 0.3 << "pc repeats" << "fault: received frame spoiled";
    // Here the good frame was already taken by the module, so the PC's side starts the whole
    // message over, and the counter to look at is restarts.
    QTest::newRow("--fault-nak-good: the PC sends the message again from its first frame")
        << "nak-good" << 0.2 << "pc restarts" << "fault: good frame answered with NAK";
    // The chance is lower because five faults act together. The note is the common start of the
    // log lines, so any one of them will do.
    QTest::newRow("all faults at once")
        << "bad-check,drop-ack,ignore-frame,spoil-received,nak-good" << 0.08 << "any repeats" << "fault: ";
}

void tst_modulesim::inProcessFaultsAreRecovered()
{
    QFETCH(QString, faults);
    QFETCH(double, probability);
    QFETCH(QString, proof);
    QFETCH(QString, note);

    zvoSteppedClock clock;
    zvoSim::InProcessModule module;
    module.clock = &clock;
    // With a fixed seed and a stepped clock the faults do not depend on how fast the machine is.
    module.config.seed = 7;
    const QStringList which = faults.split(QLatin1Char(','));
    // Maps the names used in the rows to fields of the configuration. The values are set before
    // start(), and a name used in a row has to be a key here, since its pointer is followed
    // unchecked.
    const QMap<QString, double *> fields = {{"bad-check", &module.config.faultBadCheck},
                                            {"drop-ack", &module.config.faultDropAck},
                                            {"ignore-frame", &module.config.faultIgnoreFrame},
                                            {"spoil-received", &module.config.faultSpoilReceived},
                                            {"nak-good", &module.config.faultNakGood}};
    for (const QString &f : which)
        *fields.value(f) = probability;
    QVERIFY2(module.start(), qPrintable(module.error));
    QVERIFY(module.toolEnd->open(QIODevice::ReadWrite));
    PcEnd pc(module.toolEnd, &clock);

    const auto proven = [&] {
        const zvoSim::LinkStats m = module.sim->linkStats();
        if (proof == QLatin1String("module repeats"))
            return m.repeats > 0;
        if (proof == QLatin1String("pc repeats"))
            return pc.transport.repeats > 0;
        if (proof == QLatin1String("pc restarts"))
            return pc.transport.restarts > 0;
        return m.repeats + pc.transport.repeats > 0;
    };
    // Every answer arrives whole, several-frame messages in both directions
    // included, until the recovery path in question was taken (and then a
    // little longer).
    QVERIFY(pc.send(SERIAL_FRAME_RESET, ZVO_OBJ_ARTICLE, SERIAL_CMD_READ, hex("00")));
    QVERIFY(pc.expect(ZVO_OBJ_ARTICLE, SERIAL_CMD_RESPONSE, "64358"));
    // At least three rounds, then on until the recovery has been seen, and at most 60.
    for (int round = 0; round < 60 && !(round >= 3 && proven()); ++round) {
        const quint16 object = quint16(ZVO_OBJ_PROFILE_FIRST + round % ZVO_PROFILE_COUNT);
        // Counts down while the object counts up: with six profiles the first object gets chain 6
        // and the last one chain 1. No object is given the chain of its own number, so a store
        // that was lost would show in the read.
        const QByteArray chain = zvoSim::ModuleState::defaultProfile(ZVO_PROFILE_COUNT - round % ZVO_PROFILE_COUNT);
        QVERIFY2(pc.send(0, object, SERIAL_CMD_STORE, chain), qPrintable(module.log.join('\n')));
        QVERIFY(pc.expect(object, SERIAL_CMD_CONFIRM, hex("050000")));
        QVERIFY(pc.read(object));
        QVERIFY(pc.expect(object, SERIAL_CMD_RESPONSE, chain));
    }
    QVERIFY2(proven(), qPrintable(module.log.join('\n')));
    // The counters show that a recovery ran, and the log line shows that it was this fault that
    // called for it.
    QVERIFY2(!module.log.filter(note).isEmpty(), qPrintable(note));
    QVERIFY(module.sim->linkStats().faults > 0);
}

void tst_modulesim::inProcessConsoleTextComesBetweenFrames()
{
    // Reports every 10 ms while the console answers: every console line
    // arrives whole and every report intact.
    zvoSteppedClock clock;
    zvoSim::InProcessModule module;
    module.clock = &clock;
    QVERIFY2(module.start(), qPrintable(module.error));
    QVERIFY(module.toolEnd->open(QIODevice::ReadWrite));
    PcEnd pc(module.toolEnd, &clock);
    QVERIFY(pc.waitForText("ready\n"));
    QVERIFY(pc.send(SERIAL_FRAME_RESET, ZVO_OBJ_SYSTEM_STATUS, SERIAL_CMD_SUBSCRIBE, hex("0001")));
    for (int i = 0; i < 5; ++i) {
        // Written straight to the line, past the transport, so the text may fall between frames
        // that are under way.
        module.toolEnd->write("status\n");
        QVERIFY(pc.expect(ZVO_OBJ_SYSTEM_STATUS, SERIAL_CMD_RESPONSE, hex("100507FFFF1F")));
    }
    // Each status answer ends with one line beginning "link: ", so five of them mean the console
    // has finished.
    QVERIFY2(pc.wait([&] { return pc.text.count("link: ") == 5; }), pc.text.constData());
    const QList<QByteArray> lines = pc.text.split('\n');
    // Splitting text that ends in a newline leaves an empty last piece; anything else there would
    // be a line cut short.
    QVERIFY(lines.last().isEmpty());   // nothing after the last line
    // Each line has to be of one of the three known kinds. A byte of a frame that got into the
    // text, or two lines run together, would break the pattern.
    for (const QByteArray &line : lines.mid(0, lines.size() - 1))
        QVERIFY2(line.startsWith("Tonwerk Pro 4.60 ready") || line.startsWith("car 4101, esm 1, ")
                     || (line.startsWith("link: frames in ") && line.contains(", repeats ")
                         && line.contains(", restarts ") && line.contains(", failures ")),
                 line.constData());
}

void tst_modulesim::inProcessLeavingTheLine_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("lineBreaks");
    // False in the update row although its line breaks: the module is a drive then and has no use
    // for a new line.
    QTest::addColumn<bool>("comesBack");   // asks for a new line by itself

    QTest::newRow("console reboot: a soft restart on the same line") << "reboot" << false << false;
    QTest::newRow("car selection: acknowledged, then a soft restart") << "car" << false << false;
    QTest::newRow("console unplug: gone, then back for a new line") << "unplug" << true << true;
    QTest::newRow("the tool's end pulled: back for a new line") << "pull" << true << true;
    QTest::newRow("update mode: the line goes, the drive comes") << "update" << true << false;
}

void tst_modulesim::inProcessLeavingTheLine()
{
    QFETCH(QString, action);
    QFETCH(bool, lineBreaks);
    QFETCH(bool, comesBack);

    zvoSteppedClock clock;
    zvoSim::InProcessModule module;
    module.clock = &clock;
    QVERIFY2(module.start(), qPrintable(module.error));
    QVERIFY(module.toolEnd->open(QIODevice::ReadWrite));
    // Held by pointer so that it can be destroyed in mid-test, before a new line replaces the one
    // it points to.
    auto pc = std::make_unique<PcEnd>(module.toolEnd, &clock);
    const auto waitOnClock = [&](auto done) { return runUntil(&clock, kWait, done); };
    QVERIFY(pc->waitForText("ready\n"));
    QVERIFY(pc->send(SERIAL_FRAME_RESET, ZVO_OBJ_ARTICLE, SERIAL_CMD_READ, hex("00")));
    QVERIFY(pc->expect(ZVO_OBJ_ARTICLE, SERIAL_CMD_RESPONSE, "64358"));
    // Set up after the first exchange, so the counts belong to the action alone.
    QSignalSpy finished(module.toolEnd.data(), &QIODevice::readChannelFinished);
    QSignalSpy waiting(module.sim.get(), &zvoSim::ModuleSim::waitingForLine);

    if (action == QLatin1String("update"))
        QVERIFY(pc->send(0, ZVO_OBJ_UPDATE_MODE, SERIAL_CMD_WRITE, hex("00")));
    else if (action == QLatin1String("car"))   // delivered: the module acknowledged before it restarted
        QVERIFY(pc->send(0, ZVO_OBJ_CARS, SERIAL_CMD_STORE, hex("000000011069")));
    else if (action == QLatin1String("pull"))
        module.toolEnd->unplug();
    else
        module.toolEnd->write(action.toLatin1() + '\n');

    if (!lineBreaks) {
        // The text is never cleared, so the second banner is the sign of the restart.
        QVERIFY(pc->wait([&] { return pc->text.count("ready\n") == 2; }));
        QVERIFY(pc->read(ZVO_OBJ_ARTICLE));
        QVERIFY(pc->expect(ZVO_OBJ_ARTICLE, SERIAL_CMD_RESPONSE, "64358"));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(waiting.count(), 0);
        QVERIFY(module.sim->isSerial());
        return;
    }
    QVERIFY(waitOnClock([&] { return finished.count() == 1; }));
    QVERIFY(module.toolEnd->isUnplugged());
    // The PC end goes before replug() hands out another line, as it still works on the old one.
    pc.reset();
    if (!comesBack) {
        // The file carries a process id, and for a module in this process that is the id of the
        // test itself.
        const QString volume = volumesDir()
            + QStringLiteral("/ZELVANOFLSH-%1.json").arg(QCoreApplication::applicationPid());
        QVERIFY(waitOnClock([&] { return QFile::exists(volume); }));
        QVERIFY(!module.sim->isSerial());
        QCOMPARE(waiting.count(), 0);
        // A line handed over now waits until the module is a serial device again.
        QVERIFY2(module.replug(), qPrintable(module.error));
        QVERIFY(!module.sim->isSerial());
        return;
    }
    QVERIFY(waitOnClock([&] { return waiting.count() == 1; }));
    // Supplies the new line the module has asked for; toolEnd is a new object after this and has
    // to be opened again.
    QVERIFY2(module.replug(), qPrintable(module.error));
    QVERIFY(module.toolEnd->open(QIODevice::ReadWrite));
    PcEnd again(module.toolEnd, &clock);
    QVERIFY(again.waitForText("ready\n"));
    QVERIFY(again.send(SERIAL_FRAME_RESET, ZVO_OBJ_ARTICLE, SERIAL_CMD_READ, hex("00")));
    QVERIFY(again.expect(ZVO_OBJ_ARTICLE, SERIAL_CMD_RESPONSE, "64358"));
}

// A test lists the in-process module's port with the identity the module
// announces: its own per state file, or the one it is given.
void tst_modulesim::inProcessPortEntryCarriesTheIdentity()
{
    zvoSim::InProcessModule a;
    zvoSim::InProcessModule b;
    b.config.serialNumber = QStringLiteral("WS-0042");
    // Set to empty, which counts as reporting no place and is not replaced by a derived one.
    b.config.location = QString();   // no place reported
    // Taken before start(): the identity follows from the configuration, so it must be the same as
    // the entry of the running module.
    const zvoDevices::SerialPortEntry before = a.portEntry(QStringLiteral("sim0"));
    QVERIFY2(a.start(), qPrintable(a.error));
    QVERIFY2(b.start(), qPrintable(b.error));
    const zvoDevices::SerialPortEntry entry = a.portEntry(QStringLiteral("sim0"));
    QCOMPARE(entry.portName, QStringLiteral("sim0"));
    QVERIFY(entry.hasVendorIdentifier && entry.hasProductIdentifier);
    QCOMPARE(entry.vendorIdentifier, quint16(ZVO_USB_VENDOR_ID));
    QCOMPARE(entry.productIdentifier, quint16(ZVO_USB_PRODUCT_ID));
    QVERIFY(entry.identity().isKnown());
    QCOMPARE(entry.identity(), a.sim->identity());
    QCOMPARE(before.identity(), entry.identity());
    QCOMPARE(b.portEntry(QStringLiteral("sim1")).identity(),
             (zvoDeviceIdentity{QStringLiteral("WS-0042"), QString(), QString()}));
    // One module has a derived identity and the other a given one without a place, and the serial
    // numbers are enough to tell them apart.
    QCOMPARE(zvoIdentity::compare(entry.identity(), b.portEntry(QStringLiteral("sim1")).identity()),
             zvoIdentity::OtherModule);
}

// --- the command line ----------------------------------------------------------------

void tst_modulesim::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("label");   // of the update drive
    QTest::addColumn<double>("spoilReceived");
    QTest::addColumn<double>("nakGood");

    // Skipping empty parts makes args("") an empty list; otherwise it would hold one empty
    // argument.
    const auto args = [](const char *line) { return QString::fromLatin1(line).split(' ', Qt::SkipEmptyParts); };
    QTest::newRow("defaults") << args("") << true << "ZELVANOFLSH" << 0.0 << 0.0;
    QTest::newRow("brand by name, any case") << args("--brand quillon") << true << "QUILLONXDRV" << 0.0 << 0.0;
    QTest::newRow("brand by label") << args("--brand MIRSAVOLTRA") << true << "MIRSAVOLTRA" << 0.0 << 0.0;
    QTest::newRow("unknown brand") << args("--brand Acme") << false << "" << 0.0 << 0.0;
    // Names are matched in any case but labels exactly, as this row and the one with "quillon"
    // show.
    QTest::newRow("label in the wrong case") << args("--brand mirsavoltra") << false << "" << 0.0 << 0.0;
    // The value 1 is still accepted; the next row shows that 1.5 is not.
    QTest::newRow("receive faults") << args("--fault-spoil-received 0.25 --fault-nak-good 1") << true
                                    << "ZELVANOFLSH" << 0.25 << 1.0;
    QTest::newRow("probability above 1") << args("--fault-nak-good 1.5") << false << "" << 0.0 << 0.0;
    QTest::newRow("probability not a number") << args("--fault-spoil-received often") << false << "" << 0.0
                                              << 0.0;
}

void tst_modulesim::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    QFETCH(QString, label);
    QFETCH(double, spoilReceived);
    QFETCH(double, nakGood);

    zvoSim::SimConfig config;
    QString out;
    // The first element is the program's name, as on a real command line.
    const auto result = zvoSim::parseCommandLine(QStringList{QStringLiteral("zvo-module-sim")} + arguments, config, out);
    if (!accepted) {
        QCOMPARE(int(result), int(zvoSim::ParseResult::Error));
        // Refused rows compare nothing else, so their label and numbers are placeholders.
        QVERIFY(out.startsWith(QLatin1String("invalid value for --")));
        return;
    }
    QCOMPARE(int(result), int(zvoSim::ParseResult::Run));
    QCOMPARE(config.brand.label, label);
    // The drive holds the file the tool's brand table names for the label.
    manufacturerDetails table;
    QVERIFY(table.matchLabel(label));
    QCOMPARE(QLatin1Char('/') + config.brand.firmwareFile, table.firmwareFileName());
    QCOMPARE(config.faultSpoilReceived, spoilReceived);
    QCOMPARE(config.faultNakGood, nakGood);
    // The module requires the tool's own version unless told otherwise.
    QCOMPARE(int(config.reqMajor), ZVO_VERSION_MAJOR);
    QCOMPARE(int(config.reqMinor), ZVO_VERSION_MINOR);
    QCOMPARE(int(config.reqPatch), ZVO_VERSION_PATCH);
    QCOMPARE(config.reqDate, QDate(ZVO_RELEASE_YEAR, ZVO_RELEASE_MONTH, ZVO_RELEASE_DAY));
}

void tst_modulesim::identityOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("serial");     // "*": derived from the state file
    QTest::addColumn<QString>("location");

    QTest::newRow("derived") << QStringList() << "*" << "*";
    QTest::newRow("both given") << QStringList{"--serial", "WS-0042", "--location", "usb:3-1.4"} << "WS-0042"
                                << "usb:3-1.4";
    // An empty value given on purpose means no serial number, which differs from leaving the
    // option out; then it is derived.
    QTest::newRow("no serial number") << QStringList{"--serial", ""} << "" << "*";
    QTest::newRow("no place") << QStringList{"--location="} << "*" << "";
}

void tst_modulesim::identityOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, serial);
    QFETCH(QString, location);

    const QString state = m_work.filePath(QStringLiteral("options.json"));
    zvoSim::SimConfig config;
    QString out;
    QCOMPARE(int(zvoSim::parseCommandLine(QStringList{QStringLiteral("zvo-module-sim"), QStringLiteral("--state"), state}
                                              + arguments,
                                          config, out)),
             int(zvoSim::ParseResult::Run));
    // A configuration with nothing but the state file gives the derived identity that the "*" of
    // the rows stands for.
    zvoSim::SimConfig plain;
    plain.stateFile = state;
    const zvoDeviceIdentity derived = zvoSim::identityOf(plain);
    const zvoDeviceIdentity id = zvoSim::identityOf(config);
    QCOMPARE(id.serialNumber, serial == QLatin1String("*") ? derived.serialNumber : serial);
    QCOMPARE(id.location, location == QLatin1String("*") ? derived.location : location);
    // Derived from the absolute path: a relative name gives the same.
    const QString relative = QDir::current().relativeFilePath(state);
    plain.stateFile = relative;
    QCOMPARE(zvoSim::identityOf(plain), derived);
}

void tst_modulesim::helpAndReadmeListTheSameOptions()
{
    QProcess p;
    p.start(QStringLiteral(ZVO_MODULE_SIM), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(kWait));
    QCOMPARE(p.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(p.readAllStandardOutput());
    QFile readme(QStringLiteral(ZVO_SIM_README));
    QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    // The capture leaves out the dashes: "--fault-nak-good" gives "fault-nak-good".
    static const QRegularExpression option(QStringLiteral("--([a-z][a-z-]*)"));
    QSet<QString> inHelp, inReadme;
    for (auto it = option.globalMatch(help); it.hasNext();)
        inHelp << it.next().captured(1);
    // The parser's own help options are not part of the comparison.
    inHelp.remove(QStringLiteral("help"));
    inHelp.remove(QStringLiteral("help-all"));
    while (!readme.atEnd()) {
        const QString line = QString::fromUtf8(readme.readLine());
        if (!line.startsWith(QLatin1String("| `--")))
            continue;   // the options table only
        // Section 1 is the cell between the first two bars. Options mentioned in the description
        // cell therefore do not count as listed.
        for (auto it = option.globalMatch(line.section(QLatin1Char('|'), 1, 1)); it.hasNext();)
            inReadme << it.next().captured(1);
    }
    // Guards against a pattern that matches nothing: two empty sets would agree with each other.
    QVERIFY(inHelp.contains(QStringLiteral("fault-nak-good")));
    // subtract() changes the set it is called on, so it works on a copy and both sets stay whole
    // for the second comparison.
    const QStringList missing = QSet<QString>(inHelp).subtract(inReadme).values();
    const QStringList extra = QSet<QString>(inReadme).subtract(inHelp).values();
    QVERIFY2(missing.isEmpty(), qPrintable("not in README.md: " + missing.join(", ")));
    QVERIFY2(extra.isEmpty(), qPrintable("not in --help: " + extra.join(", ")));
}

ZVO_TEST_MAIN(tst_modulesim)
#include "tst_modulesim.moc"
