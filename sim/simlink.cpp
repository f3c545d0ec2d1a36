#include "simlink.h"
#include "serial_link_scope.h"

#include "simport.h"

#include <algorithm>
#include <cstring>

namespace zvoSim {

namespace {

constexpr int kPumpIntervalMs = 2;
constexpr int kMaxLine = 256;
constexpr int kMaxPendingOutput = 1024 * 1024;
constexpr int kMessageBufferSize = 8192;
// Subscription time counter: one tick per 10 ms.
constexpr qint64 kSubscriptionTickMs = 10;

inline quint8 byteAt(const QByteArray &a, int i) { return quint8(a[i]); }

} // namespace

SimLink::SimLink(const LinkFaults &faults, QObject *parent)
    : QObject(parent), m_messageBuffer(kMessageBufferSize, '\0'), m_faults(faults),
      m_random(faults.seed)
{
    std::memset(&m_state, 0, sizeof m_state);
    std::memset(&m_transport, 0, sizeof m_transport);
    serial_queue_setup(&m_rx, m_rxStorage, 128, nullptr, 0);
    serial_queue_setup(&m_tx, m_txData, 128, m_txControl, 16);
    m_objects.append(_zvo_object_t{SERIAL_OBJECT_END, 0, nullptr, 0});
    m_pumpTimer.setInterval(kPumpIntervalMs);
    connect(&m_pumpTimer, &zvoTimer::timeout, this, &SimLink::pump);
    m_lateAckTimer.setSingleShot(true);
    m_lateAckTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_lateAckTimer, &zvoTimer::timeout, this, &SimLink::writeLateAcks);
    m_pauseTimer.setSingleShot(true);
    m_pauseTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pauseTimer, &zvoTimer::timeout, this, &SimLink::resume);
    reset();
}

SimLink::~SimLink() = default;

void SimLink::setClock(zvoClock *clock)
{
    m_clock = zvoClock::orReal(clock);
    for (zvoTimer *t : { &m_pumpTimer, &m_lateAckTimer, &m_pauseTimer })
        t->setClock(m_clock);
}

void SimLink::setObjectTable(const QVector<_zvo_object_t> &objects)
{
    m_objects = objects;
    for (_zvo_object_t &o : m_objects)
        o.handler = &SimLink::captureMessage;
    m_objects.append(_zvo_object_t{SERIAL_OBJECT_END, 0, nullptr, 0});
}

void SimLink::foldTransportCounters()
{
    m_stats.repeats += m_transport.repeats;
    m_stats.restarts += m_transport.restarts;
    m_stats.failures += m_transport.failures;
    m_transport.repeats = m_transport.restarts = m_transport.failures = 0;
}

void SimLink::reset()
{
    ++m_generation;
    {
        serial_link_scope scope(&m_state);
        serial_link_reset_state();
        serial_link_set_text_sink(&SimLink::textSink, this);
        serial_sub_init(sizeof m_subs / sizeof m_subs[0], m_subs);
        serial_queue_reset(&m_rx, 0);
        serial_queue_reset(&m_tx, 0);
        serial_queue_reset(&m_tx, 1);
        foldTransportCounters();
        serial_transport_init(&m_transport, &m_tx, &m_state, &SimLink::writeCallback, this);
    }
    m_scan.clear();
    m_line.clear();
    m_lines.clear();
    m_text.clear();
    m_out.clear();
}

void SimLink::attach(SimPort *port)
{
    if (m_port)
        disconnect(m_port, nullptr, this, nullptr);
    m_port = port;
    reset();
    m_lateAcks.clear();
    m_heldInput.clear();
    if (m_port) {
        connect(m_port, &SimPort::readyRead, this, &SimLink::readInput);
        connect(m_port, &SimPort::clientConnected, this, &SimLink::clientConnected);
        connect(m_port, &SimPort::clientDisconnected, this, &SimLink::onClientDisconnected);
        connect(m_port, &SimPort::lineBroken, this, &SimLink::lineBroken);
        m_pumpTimer.start();
    } else {
        m_pumpTimer.stop();
    }
}

void SimLink::onClientDisconnected()
{
    reset();
    m_lateAcks.clear();
    m_heldInput.clear();
    // What the old client left unread must not reach the next one.
    if (m_port)
        m_port->discardUnread();
    emit clientDisconnected();
}

bool SimLink::send(quint8 flags, quint16 object, quint8 command, const QByteArray &data)
{
    if (!m_port || !m_port->hasClient() || data.size() > 0xFFFF)
        return false;
    serial_link_scope scope(&m_state);
    return serial_send(&m_tx, flags, object, command, quint16(data.size()),
                       reinterpret_cast<const uint8_t *>(data.constData()), 0)
        == 1;
}

void SimLink::sendText(const QByteArray &text)
{
    if (!m_port || !m_port->hasClient())
        return;
    if (m_text.size() + text.size() <= kMaxPendingOutput)
        m_text += text;
}

bool SimLink::isIdle() const
{
    serial_link_scope scope(const_cast<_zvo_link_t *>(&m_state));
    return !serial_transport_busy(&m_transport) && m_out.isEmpty() && m_lateAcks.isEmpty();
}

bool SimLink::isPaused() const { return m_clock->now() < m_pausedUntil; }

void SimLink::pauseFor(int ms)
{
    if (ms <= 0)
        return;
    m_pausedUntil = std::max(m_pausedUntil, m_clock->now() + ms);
    m_pauseTimer.start(int(m_pausedUntil - m_clock->now()));
}

// The line is served again: what came meanwhile is read, late ACKs and
// queued frames go out.
void SimLink::resume()
{
    if (isPaused()) {
        m_pauseTimer.start(int(m_pausedUntil - m_clock->now()));
        return;
    }
    writeLateAcks();
    deliver();   // messages received before the pause
    if (!m_heldInput.isEmpty() && m_port) {
        const QByteArray held = m_heldInput;
        m_heldInput.clear();
        scan(held);
    }
    pump();
}

void SimLink::writeLateAcks()
{
    if (isPaused())
        return;   // resume() writes them
    const qint64 now = m_clock->now();
    while (!m_lateAcks.isEmpty() && m_lateAcks.first().due <= now) {
        if (m_port && m_port->hasClient() && m_out.size() < kMaxPendingOutput) {
            ++m_stats.framesOut;
            m_out += m_lateAcks.first().frame;
        }
        m_lateAcks.removeFirst();
    }
    flushOutput();
    if (!m_lateAcks.isEmpty())
        m_lateAckTimer.start(int(std::max<qint64>(0, m_lateAcks.first().due - now)));
}

LinkStats SimLink::stats() const
{
    LinkStats s = m_stats;
    s.repeats += m_transport.repeats;
    s.restarts += m_transport.restarts;
    s.failures += m_transport.failures;
    return s;
}

bool SimLink::roll(double probability)
{
    if (probability <= 0.0)
        return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < probability;
}

// --- receiving ---------------------------------------------------------------

void SimLink::readInput()
{
    if (!m_port)
        return;
    const QByteArray bytes = m_port->readAll();
    if (bytes.isEmpty())
        return;
    if (isPaused()) {
        // Busy: the bytes wait, as in the module's receive buffer.
        if (m_heldInput.size() + bytes.size() <= kMaxPendingOutput)
            m_heldInput += bytes;
        return;
    }
    scan(bytes);
    pump();   // acknowledge at once rather than on the next tick
}

// Cuts whole frames out of the input as the library's receiver finds them,
// so that a frame can be passed on (or damaged, or left out) as a whole.
// The receiver has the last word: after a damaged record it may resume at a
// start byte inside that record, and until it has finished the record it
// began there, the bytes go to it as they come, without faults.
void SimLink::scan(const QByteArray &chunk)
{
    const int generation = m_generation;
    const int n = chunk.size();
    int i = 0;
    while (i < n && generation == m_generation && m_port) {
        if (isPaused()) {
            // A store made the module busy: the rest waits for resume().
            m_heldInput.prepend(chunk.mid(i));
            break;
        }
        if (m_state.flags & SERIAL_LINK_IN_FRAME) {
            const int count = int(m_state.count);
            int need = int(SERIAL_HEADER_SIZE) - count;
            if (need <= 0)
                need = int(SERIAL_HEADER_SIZE) + serial_frame_payload_length(&m_state.frame) - count;
            const int take = std::min(std::max(need, 1), n - i);
            receive(chunk.mid(i, take));
            i += take;
            continue;
        }
        if (m_scan.isEmpty()) {
            const int start = chunk.indexOf(char(SERIAL_START_BYTE), i);
            const int end = start < 0 ? n : start;
            if (end > i)
                receive(chunk.mid(i, end - i));   // text between frames
            if (start < 0 || generation != m_generation)
                break;
            m_scan.append(char(SERIAL_START_BYTE));
            i = start + 1;
            continue;
        }
        if (m_scan.size() < int(SERIAL_HEADER_SIZE)) {
            const int take = std::min(int(SERIAL_HEADER_SIZE) - m_scan.size(), n - i);
            m_scan.append(chunk.constData() + i, take);
            i += take;
            if (m_scan.size() < int(SERIAL_HEADER_SIZE))
                break;
        }
        const int length = (byteAt(m_scan, 3) << 8) | byteAt(m_scan, 4);
        if (length == 0 || length > int(SERIAL_MAX_PAYLOAD)) {
            // No frame has this length: the receiver takes the header for
            // text (and looks for a start byte inside it).
            const QByteArray header = m_scan;
            m_scan.clear();
            receive(header);
            continue;
        }
        const int take = std::min(int(SERIAL_HEADER_SIZE) + length - m_scan.size(), n - i);
        m_scan.append(chunk.constData() + i, take);
        i += take;
        if (m_scan.size() < int(SERIAL_HEADER_SIZE) + length)
            break;
        const QByteArray frame = m_scan;
        m_scan.clear();
        receiveFrame(frame);
    }
}

void SimLink::receiveFrame(QByteArray frame)
{
    ++m_stats.framesIn;
    if (roll(m_faults.ignoreFrame)) {
        ++m_stats.faults;
        emit note(QStringLiteral("fault: received frame ignored"));
        return;
    }
    if (roll(m_faults.spoilReceived)) {
        ++m_stats.faults;
        frame[6] = char(byteAt(frame, 6) ^ 0x5A);   // the check no longer fits
        emit note(QStringLiteral("fault: received frame spoiled"));
        receive(frame);
        return;
    }
    const quint8 flags = byteAt(frame, 2);
    const bool wantsAck = !(flags & (SERIAL_FRAME_CONTROL | SERIAL_FRAME_NOACK));
    quint16 controlBefore = 0;
    {
        serial_link_scope scope(&m_state);
        controlBefore = serial_queue_count(&m_tx, 1);
    }
    feed(frame);
    // A good data frame leaves its ACK last in the control queue.
    quint16 controlAfter = 0;
    {
        serial_link_scope scope(&m_state);
        controlAfter = serial_queue_count(&m_tx, 1);
    }
    const uint16_t last = uint16_t((m_tx.write1 + m_tx.capacity1 - 1u) % m_tx.capacity1);
    if (wantsAck && controlAfter > 0 && (controlAfter > controlBefore || (flags & SERIAL_FRAME_RESET))
        && m_tx.storage1[last].payload[SERIAL_MSG_HEADER_SIZE] == SERIAL_CODE_ACK
        && roll(m_faults.nakGood)) {
        ++m_stats.faults;
        answerWithNak();
        emit note(QStringLiteral("fault: good frame answered with NAK"));
    }
    deliver();
}

// Replaces the ACK at the end of the control queue with a NAK.
void SimLink::answerWithNak()
{
    _zvo_serial_data_t storage[2];
    _zvo_serial_queue_t scratch;
    serial_queue_setup(&scratch, nullptr, 0, storage, 2);
    const uint8_t code = SERIAL_CODE_NAK;
    serial_link_scope scope(&m_state);
    if (!serial_send(&scratch, SERIAL_FRAME_CONTROL, SERIAL_CONTROL_OBJECT, SERIAL_CMD_RESPONSE, 1, &code, 1))
        return;
    const uint16_t last = uint16_t((m_tx.write1 + m_tx.capacity1 - 1u) % m_tx.capacity1);
    m_tx.storage1[last] = *serial_queue_get(&scratch, 0, 1);
}

// One piece of input (a frame or text) through the library's receiver, then
// the console lines and messages it completed.
void SimLink::receive(QByteArray bytes)
{
    feed(bytes);
    deliver();
}

void SimLink::feed(QByteArray bytes)
{
    serial_link_scope scope(&m_state);
    const quint32 naks = m_state.naks;
    serial_receive(reinterpret_cast<uint8_t *>(bytes.data()), size_t(bytes.size()), &m_rx, &m_tx);
    if (m_state.naks > naks)
        m_stats.naksIn += m_state.naks - naks;
}

// As on the module, the answer to a frame (ACK or NAK) leaves before the
// message is handled: a message that restarts the module is acknowledged.
void SimLink::deliver()
{
    const int generation = m_generation;
    transmit();
    if (generation != m_generation)
        return;
    emitLines();
    if (generation == m_generation)
        dispatchAll();
}

void SimLink::textSink(const uint8_t *bytes, size_t length, void *user)
{
    auto *link = static_cast<SimLink *>(user);
    for (size_t i = 0; i < length; ++i) {
        const char c = char(bytes[i]);
        if (c == '\n') {
            link->m_lines.append(link->m_line);
            link->m_line.clear();
        } else if (c != '\r' && c != 0 && link->m_line.size() < kMaxLine) {
            link->m_line.append(c);
        }
    }
}

void SimLink::emitLines()
{
    const int generation = m_generation;
    while (!m_lines.isEmpty() && generation == m_generation)
        emit textLineReceived(m_lines.takeFirst());
}

int SimLink::pendingMessageLength() const
{
    int total = 0;
    for (uint16_t i = m_rx.read0; i != m_rx.write0; i = uint16_t((i + 1u) % m_rx.capacity0)) {
        const _zvo_serial_data_t &f = m_rx.storage0[i];
        total += std::min<int>(serial_frame_payload_length(&f), SERIAL_MAX_PAYLOAD);
        if (!(f.flags & SERIAL_FRAME_MORE))
            break;
    }
    return total;
}

void SimLink::dispatchAll()
{
    const int generation = m_generation;
    while (generation == m_generation && m_port && !isPaused() && serial_queue_has_message(&m_rx)) {
        DispatchContext context{this, pendingMessageLength()};
        uint8_t *buffer = reinterpret_cast<uint8_t *>(m_messageBuffer.data());
        int result = 0;
        {
            serial_link_scope scope(&m_state);
            result = serial_dispatch(m_objects.constData(), buffer, uint16_t(m_messageBuffer.size()),
                                     &context, &m_rx);
        }
        if (result == 0)
            continue;   // delivered
        if (result == SERIAL_DISPATCH_NO_MESSAGE)
            break;
        const quint16 object = serial_message_object(buffer);
        const quint8 command = serial_message_command(buffer);
        if (result == SERIAL_DISPATCH_TOO_LONG)
            emit messageRefused(0, 0, result);
        else if (result != SERIAL_DISPATCH_SUB_ADDED && result != SERIAL_DISPATCH_SUB_REMOVED)
            emit messageRefused(object, command, result);
    }
}

int SimLink::captureMessage(uint8_t *message, void *context)
{
    auto *c = static_cast<DispatchContext *>(context);
    const quint16 object = serial_message_object(message);
    const quint8 command = serial_message_command(message);
    QByteArray data;
    if (command != SERIAL_CMD_REPORT && c->length > int(SERIAL_MSG_HEADER_SIZE)) {
        // The header's length field is what the sender meant; what arrived
        // may be less. Never read beyond either.
        const int arrived = c->length - int(SERIAL_MSG_HEADER_SIZE);
        const int n = std::min<int>(arrived, serial_message_length(message));
        data = QByteArray(reinterpret_cast<const char *>(message) + SERIAL_MSG_HEADER_SIZE, n);
    }
    emit c->link->messageReceived(object, command, data);
    return 0;
}

// --- sending -----------------------------------------------------------------

int SimLink::writeCallback(const uint8_t *bytes, uint16_t length, void *user)
{
    return static_cast<SimLink *>(user)->writeFrame(bytes, length);
}

int SimLink::writeFrame(const uint8_t *bytes, uint16_t length)
{
    if (!m_port || !m_port->hasClient())
        return 0;
    if (m_out.size() + int(length) > kMaxPendingOutput)
        return 0;   // nobody reads the line: the frame waits in its queue
    QByteArray frame(reinterpret_cast<const char *>(bytes), length);
    if (length > SERIAL_HEADER_SIZE + SERIAL_MSG_HEADER_SIZE && bytes[0] == SERIAL_START_BYTE) {
        if (bytes[2] & SERIAL_FRAME_CONTROL) {
            const quint8 code = bytes[SERIAL_HEADER_SIZE + SERIAL_MSG_HEADER_SIZE];
            if (code == SERIAL_CODE_ACK && roll(m_faults.dropAck)) {
                ++m_stats.faults;
                emit note(QStringLiteral("fault: ACK not sent"));
                return 1;   // gone, as far as the transport is concerned
            }
            if (code == SERIAL_CODE_ACK && (m_faults.ackDelayMs > 0 || !m_lateAcks.isEmpty())) {
                // Late, and in order behind the ACKs still held.
                m_lateAcks.append(LateAck{m_clock->now() + m_faults.ackDelayMs, frame});
                if (!m_lateAckTimer.isActive())
                    m_lateAckTimer.start(int(std::max<qint64>(0, m_lateAcks.first().due - m_clock->now())));
                return 1;
            }
            if (code == SERIAL_CODE_NAK)
                ++m_stats.naksOut;
        } else if (roll(m_faults.badCheck)) {
            ++m_stats.faults;
            frame[6] = char(byteAt(frame, 6) ^ 0x5A);
            emit note(QStringLiteral("fault: frame sent with a bad check"));
        }
    }
    ++m_stats.framesOut;
    m_out += frame;
    flushOutput();
    return 1;
}

void SimLink::flushOutput()
{
    if (!m_port || m_out.isEmpty())
        return;
    const qint64 n = m_port->write(m_out.constData(), m_out.size());
    if (n > 0)
        m_out.remove(0, int(n));
}

int SimLink::transmit()
{
    if (!m_port || !m_port->hasClient() || isPaused())
        return 0;
    flushOutput();
    if (!m_out.isEmpty())
        return 0;   // the client is behind; try again next pass
    int events = 0;
    {
        serial_link_scope scope(&m_state);
        events = serial_transport_step(&m_transport, quint32(m_clock->now()));
    }
    if (events & SERIAL_TX_FAILED)
        emit note(QStringLiteral("message for object 0x%1 command %2 given up: no ACK")
                      .arg(m_transport.failed_object, 3, 16, QLatin1Char('0'))
                      .arg(m_transport.failed_command));
    return events;
}

void SimLink::pump()
{
    if (!m_port || !m_port->hasClient() || isPaused())
        return;
    flushOutput();
    if (!m_out.isEmpty())
        return;   // the client is behind; try again next pass

    const int generation = m_generation;
    {
        serial_link_scope scope(&m_state);
        serial_sub_set_time(quint32(m_clock->now() / kSubscriptionTickMs));
        DispatchContext reportContext{this, 2};
        serial_sub_tick(&reportContext);
    }
    if (generation != m_generation || !m_port)
        return;
    const int events = transmit();
    // Text goes out whole, in a pass that wrote no frame: between frames,
    // also while one awaits its ACK (under steady traffic there is no other
    // gap).
    if (!(events & SERIAL_TX_WROTE) && !m_text.isEmpty() && m_out.isEmpty()) {
        m_out = m_text;
        m_text.clear();
        flushOutput();
    }
}

} // namespace zvoSim
