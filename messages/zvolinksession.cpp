#include "zvolinksession.h"

#include "zvo_protocol.h"

#include <QIODevice>
#include <QLoggingCategory>
#include <QSerialPort>

#include <cstring>

// Developer trace of the link: QT_LOGGING_RULES="zvo.link.debug=true".
Q_LOGGING_CATEGORY(lcLink, "zvo.link", QtWarningMsg)

zvoLinkSession::zvoLinkSession(QObject *parent)
    : QObject(parent)
{
    std::memset(m_rxStorage, 0, sizeof m_rxStorage);
    std::memset(m_txStorage0, 0, sizeof m_txStorage0);
    std::memset(m_txStorage1, 0, sizeof m_txStorage1);
    std::memset(m_buffer, 0, sizeof m_buffer);
    std::memset(&m_link, 0, sizeof m_link);
    serial_queue_setup(&m_rx, m_rxStorage, kReceiveSlots, nullptr, 0);
    serial_queue_setup(&m_tx, m_txStorage0, kDataSlots, m_txStorage1, kControlSlots);
    {
        serial_link_scope scope(&m_link);
        serial_link_init();
        serial_link_set_text_sink(&zvoLinkSession::collectText, this);
    }
    serial_transport_init(&m_transport, &m_tx, &m_link, &zvoLinkSession::writeBytes, this);
    m_clock.start();
}

zvoLinkSession::~zvoLinkSession() = default;

void zvoLinkSession::setClock(Clock clock)
{
    m_now = std::move(clock);
}

int zvoLinkSession::send(uint8_t flags, uint16_t objectId, uint8_t command, uint16_t length, const uint8_t *data,
                         uint8_t queue)
{
    int ok;
    {
        serial_link_scope scope(&m_link);
        ok = serial_send(&m_tx, flags, objectId, command, length, data, queue);
    }
    if (!ok || queue != 0)
        return ok;
    // ZVO_OBJ_UPDATE_MODE sends the module away, and the test speed is not answered.
    if (objectId != ZVO_OBJ_UPDATE_MODE && objectId != ZVO_OBJ_TEST_SPEED) {
        Awaited &a = m_awaited[answerKey(objectId, answerCommand(objectId, command))];
        a.since = now();
        // A request without acknowledgement counts as delivered when queued.
        a.delivered = (flags & SERIAL_FRAME_NOACK) != 0;
        // Only reads are asked again: a write the module acknowledged has
        // arrived (a store may take the module a while), and a request sent
        // without acknowledgement (the periodic status poll) is asked again
        // by the next poll anyway.
        a.retries = (command != SERIAL_CMD_READ || (flags & SERIAL_FRAME_NOACK)) ? kAnswerRetries : 0;
        // A repeat never resets the link again: that would drop the answers
        // of every other request under way.
        a.flags = flags & uint8_t(~SERIAL_FRAME_RESET);
        a.command = command;
        a.data = QByteArray(reinterpret_cast<const char *>(data), length);
        ++a.outstanding;
    }
    emit transmitQueued();
    return ok;
}

bool zvoLinkSession::takeAnswer(uint16_t objectId, uint8_t command)
{
    if (command != SERIAL_CMD_RESPONSE && command != SERIAL_CMD_CONFIRM)
        return true;
    const auto it = m_awaited.find(answerKey(objectId, command));
    if (it == m_awaited.end())
        return true;   // never asked for in this connection: not a repeat
    if (it->outstanding <= 0)
        return false;  // the request was answered already
    --it->outstanding;
    it->since = now();
    return true;
}

uint8_t zvoLinkSession::answerCommand(uint16_t objectId, uint8_t requestCommand)
{
    // A read is answered with the value; a write with a confirmation, except
    // the profile selection, which the module answers with the active profile.
    if (requestCommand == SERIAL_CMD_READ || objectId == ZVO_OBJ_ACTIVE_PROFILE)
        return SERIAL_CMD_RESPONSE;
    return SERIAL_CMD_CONFIRM;
}

void zvoLinkSession::forgetRequest(uint16_t objectId, uint8_t command)
{
    const auto it = m_awaited.find(answerKey(objectId, answerCommand(objectId, command)));
    if (it != m_awaited.end() && it->outstanding > 0)
        --it->outstanding;
}

void zvoLinkSession::requestDelivered(uint16_t objectId, uint8_t command)
{
    const auto it = m_awaited.find(answerKey(objectId, answerCommand(objectId, command)));
    if (it == m_awaited.end() || it->outstanding <= 0)
        return;
    it->delivered = true;
    it->since = now();
}

void zvoLinkSession::collectText(const uint8_t *bytes, size_t length, void *user)
{
    auto *self = static_cast<zvoLinkSession *>(user);
    self->m_text.append(reinterpret_cast<const char *>(bytes), int(length));
}

int zvoLinkSession::receive(QByteArray &chunk)
{
    int result;
    m_text.clear();
    {
        serial_link_scope scope(&m_link);
        result = serial_receive(reinterpret_cast<uint8_t *>(chunk.data()), size_t(chunk.size()), &m_rx, &m_tx);
    }

    if (!m_text.isEmpty()) {
        // A UTF-8 sequence cut by the end of a chunk is finished by the next one.
        QByteArray bytes = m_textCarry + m_text;
        m_textCarry.clear();
        int cut = bytes.size();
        for (int back = 1; back <= 3 && back <= bytes.size(); ++back) {
            const uchar c = uchar(bytes.at(bytes.size() - back));
            if ((c & 0xC0) == 0x80)
                continue;   // a continuation byte: look further back
            const int need = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
            if (need > back)
                cut = bytes.size() - back;
            break;
        }
        m_textCarry = bytes.mid(cut);
        bytes.truncate(cut);
        if (!bytes.isEmpty())
            emit textReceived(QString::fromUtf8(bytes));
    }
    if (!(m_link.flags & SERIAL_LINK_IN_FRAME))
        emit streamChunk(chunk);

    dispatchPending();
    return result;
}

// Every message completed so far is handed out now, even when the chunk
// ended with another event (an ACK behind the message). A handler may open a
// modal box whose event loop brings more bytes in here: those are received
// and acknowledged at once, but handed out one after the other by the outer
// loop, never inside another handler.
void zvoLinkSession::dispatchPending()
{
    if (m_dispatching)
        return;
    m_dispatching = true;
    for (;;) {
        int r;
        {
            serial_link_scope scope(&m_link);
            if (!serial_queue_has_message(&m_rx))
                break;
            std::memset(m_buffer, 0, sizeof m_buffer);
            r = serial_dispatch(serial_pc_objects, m_buffer, kMessageBufferSize, &m_tx, &m_rx);
        }
        if (r != SERIAL_DISPATCH_NO_HANDLER)
            continue;
        const uint16_t object = serial_message_object(m_buffer);
        const uint8_t command = serial_message_command(m_buffer);
        m_lastMessageAt = now();
        if (!takeAnswer(object, command)) {
            qCDebug(lcLink, "answer 0x%03x command %d dropped: its request was answered already", object, command);
            continue;
        }
        qCDebug(lcLink, "message 0x%03x command %d", object, command);
        emit messageReceived(object, m_buffer);
    }
    m_dispatching = false;
}

int zvoLinkSession::writeBytes(const uint8_t *bytes, uint16_t length, void *user)
{
    auto *self = static_cast<zvoLinkSession *>(user);
    QIODevice *device = self->m_device;
    if (!device || !device->isOpen())
        return 0;   // frames taken while the port is closed are lost
    const qint64 n = device->write(reinterpret_cast<const char *>(bytes), length);
    if (auto *port = qobject_cast<QSerialPort *>(device))
        port->flush();
    return n == length ? 1 : 0;
}

bool zvoLinkSession::writeFrame(const _zvo_serial_data_t *frame)
{
    if (!frame)
        return false;
    return writeBytes(reinterpret_cast<const uint8_t *>(frame), serial_frame_wire_size(frame), this) != 0;
}

void zvoLinkSession::repeatOverdueRequests()
{
    const qint64 t = now();
    for (auto it = m_awaited.begin(); it != m_awaited.end(); ++it) {
        Awaited &a = it.value();
        if (a.outstanding <= 0 || !a.delivered || a.retries >= kAnswerRetries || t - a.since < kAnswerRetryMs
            || t - m_lastMessageAt < kAnswerRetryMs)
            continue;
        const uint16_t object = uint16_t(it.key() >> 4);
        qCDebug(lcLink, "no answer for object 0x%03x %lld ms after its ACK: asking again", object, t - a.since);
        ++a.retries;
        a.since = t;
        a.delivered = false;
        serial_link_scope scope(&m_link);
        serial_send(&m_tx, a.flags, object, a.command, uint16_t(a.data.size()),
                    reinterpret_cast<const uint8_t *>(a.data.constData()), 0);
    }
}

int zvoLinkSession::transmit()
{
    if (!m_device || !m_device->isOpen()) {
        // Frames taken while the port is closed are lost; nothing waits for them.
        if (serial_queue_count(&m_tx, 0) || serial_queue_count(&m_tx, 1))
            endConnection();
        return 0;
    }
    repeatOverdueRequests();
    int events;
    {
        serial_link_scope scope(&m_link);
        events = serial_transport_step(&m_transport, uint32_t(now()));
    }
    if (events & SERIAL_TX_DELIVERED)
        requestDelivered(m_transport.delivered_object, m_transport.delivered_command);
    if (serial_queue_count(&m_tx, 0) == 0) {
        // Nothing left to send: a request not delivered now was dropped
        // with the queue (a link reset from the module empties it). Its
        // answer is waited for, and a read asked again, as for any other.
        const qint64 t = now();
        for (Awaited &a : m_awaited)
            if (a.outstanding > 0 && !a.delivered) {
                a.delivered = true;
                a.since = t;
            }
    }
    if (events & (SERIAL_TX_REPEATED | SERIAL_TX_FAILED))
        qCDebug(lcLink, "transmit events 0x%x: %u repeats, %u restarts, %u failures so far", events,
                m_transport.repeats, m_transport.restarts, m_transport.failures);
    if (events & SERIAL_TX_FAILED) {
        forgetRequest(m_transport.failed_object, m_transport.failed_command);
        emit messageFailed(m_transport.failed_object, m_transport.failed_command);
    }
    return events;
}

bool zvoLinkSession::transmitPending() const
{
    return serial_transport_busy(&m_transport) != 0;
}

int zvoLinkSession::transmitDueInMs() const
{
    const uint32_t due = serial_transport_due_in(&m_transport, uint32_t(now()));
    return due > 0x7FFFFFFFu ? -1 : int(due);
}

void zvoLinkSession::startConnection()
{
    {
        serial_link_scope scope(&m_link);
        serial_link_reset_state();
        serial_link_set_text_sink(&zvoLinkSession::collectText, this);
        serial_queue_reset(&m_rx, 0);
        serial_queue_reset(&m_tx, 0);
        serial_queue_reset(&m_tx, 1);
    }
    serial_transport_reset(&m_transport);
    m_awaited.clear();
    m_textCarry.clear();
}

void zvoLinkSession::endConnection()
{
    serial_queue_reset(&m_tx, 0);
    serial_queue_reset(&m_tx, 1);
    m_link.flags = 0;
    serial_transport_reset(&m_transport);
    m_awaited.clear();
}

bool zvoLinkSession::isBusy()
{
    if (!m_device || !m_device->isOpen())
        return false;
    if (serial_queue_count(&m_tx, 0) > 0 || (m_link.flags & SERIAL_LINK_AWAIT_ACK))
        return true;
    const qint64 t = now();
    for (const Awaited &a : qAsConst(m_awaited))
        if (a.outstanding > 0 && (!a.delivered || a.retries < kAnswerRetries || t - a.since < kAnswerWaitMs))
            return true;
    return false;
}

bool zvoLinkSession::awaitsAnswerBelow(uint16_t objectId) const
{
    for (auto it = m_awaited.cbegin(); it != m_awaited.cend(); ++it)
        if (it->outstanding > 0 && (it.key() >> 4) < objectId)
            return true;
    return false;
}
