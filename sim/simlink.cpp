#include "simlink.h"

#include "zvopty.h"

#include <cstdio>
#include <cstring>

namespace zvoSim {

namespace {

constexpr int kPumpIntervalMs = 2;
constexpr qint64 kAckTimeoutMs = 200;
constexpr int kMaxAttempts = 8;
constexpr int kMaxLine = 256;
constexpr int kMaxPendingOutput = 1024 * 1024;
constexpr int kMessageBufferSize = 8192;
// Subscription time counter: one tick per 10 ms.
constexpr qint64 kSubscriptionTickMs = 10;

} // namespace

SimLink::SimLink(const LinkFaults &faults, QObject *parent)
    : QObject(parent), m_messageBuffer(kMessageBufferSize, '\0'), m_faults(faults),
      m_random(faults.seed)
{
    serial_queue_setup(&m_rx, m_rxStorage, 128, nullptr, 0);
    serial_queue_setup(&m_tx, m_txData, 128, m_txControl, 16);
    m_objects.append(_zvo_object_t{SERIAL_OBJECT_END, 0, nullptr, 0});
    m_pumpTimer.setInterval(kPumpIntervalMs);
    connect(&m_pumpTimer, &QTimer::timeout, this, &SimLink::pump);
    m_clock.start();
    reset();
}

SimLink::~SimLink() = default;

void SimLink::setObjectTable(const QVector<_zvo_object_t> &objects)
{
    m_objects = objects;
    for (_zvo_object_t &o : m_objects)
        o.handler = &SimLink::captureMessage;
    m_objects.append(_zvo_object_t{SERIAL_OBJECT_END, 0, nullptr, 0});
}

void SimLink::installSubscriptions()
{
    serial_sub_init(sizeof m_subs / sizeof m_subs[0], m_subs);
}

void SimLink::reset()
{
    serial_link_reset_state();
    installSubscriptions();
    serial_queue_reset(&m_rx, 0);
    serial_queue_reset(&m_tx, 0);
    serial_queue_reset(&m_tx, 1);
    m_frame.clear();
    m_collecting = false;
    m_line.clear();
    m_inFlight = false;
    m_attempts = 0;
    m_resendNow = false;
    m_text.clear();
    m_out.clear();
    if (m_pty)
        m_pty->discardUnread();
}

void SimLink::attach(zvoPty *pty)
{
    if (m_pty)
        disconnect(m_pty, nullptr, this, nullptr);
    m_pty = pty;
    reset();
    if (m_pty) {
        connect(m_pty, &zvoPty::readyRead, this, &SimLink::readInput);
        connect(m_pty, &zvoPty::clientConnected, this, &SimLink::clientConnected);
        connect(m_pty, &zvoPty::clientDisconnected, this, &SimLink::onClientDisconnected);
        m_pumpTimer.start();
    } else {
        m_pumpTimer.stop();
    }
}

void SimLink::onClientDisconnected()
{
    reset();
    emit clientDisconnected();
}

bool SimLink::send(quint8 flags, quint16 object, quint8 command, const QByteArray &data)
{
    if (!m_pty || !m_pty->hasClient() || data.size() > 0xFFFF)
        return false;
    return serial_send(&m_tx, flags, object, command, quint16(data.size()),
                       reinterpret_cast<const uint8_t *>(data.constData()), 0)
        == 1;
}

void SimLink::sendText(const QByteArray &text)
{
    if (!m_pty || !m_pty->hasClient())
        return;
    if (m_text.size() + text.size() <= kMaxPendingOutput)
        m_text += text;
}

bool SimLink::isIdle() const
{
    return !m_inFlight && serial_queue_count(&m_tx, 0) == 0 && serial_queue_count(&m_tx, 1) == 0
        && m_out.isEmpty();
}

bool SimLink::roll(double probability)
{
    if (probability <= 0.0)
        return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < probability;
}

void SimLink::readInput()
{
    if (!m_pty)
        return;
    const QByteArray bytes = m_pty->readAll();
    for (char c : bytes) {
        feed(quint8(c));
        if (!m_pty)
            return;   // detached while handling a message
    }
}

// Frames the input as the library's receiver does, so that a whole frame can
// be passed on (or ignored) at once and the bytes between frames are known.
void SimLink::feed(quint8 b)
{
    if (!m_collecting) {
        if (b == SERIAL_START_BYTE) {
            m_collecting = true;
            m_frame.clear();
            m_frame.append(char(b));
            return;
        }
        if (b == '\n') {
            const QByteArray line = m_line;
            m_line.clear();
            emit textLineReceived(line);
        } else if (b != '\r' && b != 0 && m_line.size() < kMaxLine) {
            m_line.append(char(b));
        }
        return;
    }
    m_frame.append(char(b));
    if (m_frame.size() < int(SERIAL_HEADER_SIZE))
        return;
    const int length = (quint8(m_frame[3]) << 8) | quint8(m_frame[4]);
    if (length > int(SERIAL_MAX_PAYLOAD)) {
        m_collecting = false;   // the library abandons such a frame too
        return;
    }
    if (m_frame.size() < int(SERIAL_HEADER_SIZE) + length)
        return;
    m_collecting = false;
    handleFrame();
}

void SimLink::handleFrame()
{
    ++m_stats.framesIn;
    if (roll(m_faults.ignoreFrame)) {
        ++m_stats.dropped;
        std::fprintf(stderr, "zvo-module-sim: fault: received frame ignored\n");
        return;
    }
    const quint8 flags = quint8(m_frame[2]);
    const quint32 before = serial_link_flags();
    serial_link_set_flags(before & ~SERIAL_LINK_NAK_RECEIVED);
    const int event = serial_receive(reinterpret_cast<uint8_t *>(m_frame.data()),
                                      size_t(m_frame.size()), &m_rx, &m_tx);
    const bool nakReceived = serial_link_flags() & SERIAL_LINK_NAK_RECEIVED;
    const bool badCheck = event == SERIAL_EVENT_NAK && !nakReceived;
    if (badCheck)
        ++m_stats.naksOut;
    if (nakReceived) {
        ++m_stats.naksIn;
        if (m_inFlight)
            m_resendNow = true;
    }
    if ((flags & SERIAL_FRAME_RESET) && !badCheck) {
        // The library has emptied the queues: whatever was in flight is gone.
        m_inFlight = false;
        m_attempts = 0;
        m_resendNow = false;
        emit linkResetReceived();
    }
    if (m_inFlight && !(serial_link_flags() & SERIAL_LINK_AWAIT_ACK))
        m_inFlight = false;   // acknowledged
    dispatchAll();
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
    while (serial_queue_has_message(&m_rx)) {
        DispatchContext context{this, pendingMessageLength()};
        uint8_t *buffer = reinterpret_cast<uint8_t *>(m_messageBuffer.data());
        const int result = serial_dispatch(m_objects.constData(), buffer, uint16_t(m_messageBuffer.size()),
                                           &context, &m_rx);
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
        if (!m_pty)
            return;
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

void SimLink::writeRaw(const QByteArray &bytes)
{
    if (m_out.size() + bytes.size() > kMaxPendingOutput) {
        ++m_stats.dropped;
        return;   // nobody reads the port: a module's output just goes nowhere
    }
    m_out += bytes;
    flushOutput();
}

void SimLink::flushOutput()
{
    if (!m_pty || m_out.isEmpty())
        return;
    const qint64 n = m_pty->write(m_out.constData(), m_out.size());
    if (n > 0)
        m_out.remove(0, int(n));
}

void SimLink::writeFrame(const _zvo_serial_data_t &frame, bool spoil)
{
    _zvo_serial_data_t copy = frame;
    if (spoil) {
        copy.check_lo ^= 0x5A;
        std::fprintf(stderr, "zvo-module-sim: fault: frame sent with a bad check\n");
    }
    ++m_stats.framesOut;
    writeRaw(QByteArray(reinterpret_cast<const char *>(&copy), serial_frame_wire_size(&copy)));
}

void SimLink::pump()
{
    if (!m_pty || !m_pty->hasClient())
        return;
    flushOutput();
    if (!m_out.isEmpty())
        return;   // the client is behind; try again next pass

    const qint64 now = m_clock.elapsed();
    serial_sub_set_time(quint32(now / kSubscriptionTickMs));
    DispatchContext reportContext{this, 2};
    serial_sub_tick(&reportContext);

    bool wrote = false;
    while (const _zvo_serial_data_t *f = serial_take_for_send(&m_tx, 0, 1)) {
        const bool ack = f->payload[SERIAL_MSG_HEADER_SIZE] == SERIAL_CODE_ACK;
        if (ack && roll(m_faults.dropAck)) {
            std::fprintf(stderr, "zvo-module-sim: fault: ACK not sent\n");
            continue;
        }
        writeFrame(*f, false);
        wrote = true;
    }

    if (m_inFlight && !(serial_link_flags() & SERIAL_LINK_AWAIT_ACK))
        m_inFlight = false;
    if (m_inFlight) {
        if (m_resendNow || now - m_sentAt >= kAckTimeoutMs) {
            m_resendNow = false;
            if (m_attempts >= kMaxAttempts) {
                // Give the frame up; the next one may still get through.
                m_inFlight = false;
                serial_link_set_flags(serial_link_flags() & ~SERIAL_LINK_AWAIT_ACK);
                ++m_stats.dropped;
                std::fprintf(stderr, "zvo-module-sim: frame dropped after %d attempts\n", m_attempts);
            } else {
                ++m_attempts;
                ++m_stats.retransmissions;
                m_sentAt = now;
                writeFrame(m_flightFrame, roll(m_faults.badCheck));
            }
        }
        return;
    }

    if (!wrote && !m_text.isEmpty()) {
        writeRaw(m_text);
        m_text.clear();
        return;
    }
    if (serial_link_flags() & (SERIAL_LINK_AWAIT_ACK | SERIAL_LINK_PEER_INCOMPLETE))
        return;
    const _zvo_serial_data_t *f = serial_take_for_send(&m_tx, 0, 0);
    if (!f)
        return;
    if (!(f->flags & (SERIAL_FRAME_NOACK | SERIAL_FRAME_CONTROL))) {
        m_flightFrame = *f;
        m_inFlight = true;
        m_attempts = 1;
        m_sentAt = now;
    }
    writeFrame(*f, roll(m_faults.badCheck));
}

} // namespace zvoSim
