#ifndef ZVO_LINKSESSION_H
#define ZVO_LINKSESSION_H

#include "serial_link_scope.h"
#include "serial_object.h"
#include "serial_transport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QIODevice;

// One end of the module link as the tool runs it: the receive and transmit
// queue pairs with their storage, the link state, the stop-and-wait
// transport, and the device the bytes travel on (a serial port, or any other
// QIODevice such as an in-memory line to the emulator).
//
// Received bytes go through the link receiver; complete messages are handed
// out one at a time by messageReceived(); the bytes outside frames come out
// as textReceived(). Answers are matched against the requests sent: a second
// answer to a request that was already answered (the module answers twice
// when a repeated request reached it twice) is dropped, so that no handler
// runs twice for one request.
//
// No widgets: the owner shows what the signals report.
class zvoLinkSession : public QObject
{
    Q_OBJECT

public:
    static const int kReceiveSlots = 64;
    static const int kDataSlots = 64;
    static const int kControlSlots = 15;
    static const int kMessageBufferSize = 2048;
    // A read whose answer has not come this long after the module
    // acknowledged it (the module restarted, say, and dropped it) is sent
    // again, at most kAnswerRetries times; kAnswerWaitMs after the last try
    // without an answer, a request no longer makes the tool look busy. The
    // time runs from the ACK, not from the queueing: a request that waited
    // behind others, or for a slow module's ACK, is not overdue; nor is one
    // while the module is still sending (it answers in order, and long
    // answers to earlier requests go first).
    static const int kAnswerRetryMs = 1000;
    static const int kAnswerRetries = 2;
    static const int kAnswerWaitMs = 2000;

    explicit zvoLinkSession(QObject *parent = nullptr);
    ~zvoLinkSession() override;

    // Milliseconds of a monotonic clock: every time-out of the link (the
    // transport's and the re-asking of reads) reads the time here. Tests
    // step it instead of sleeping; the default is a QElapsedTimer.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);
    qint64 now() const { return m_now ? m_now() : m_clock.elapsed(); }

    void setDevice(QIODevice *device) { m_device = device; }
    QIODevice *device() const { return m_device; }

    // Queues a message (serial_send on the transmit pair). Reads and writes
    // that the module answers are remembered until their answer comes.
    int send(uint8_t flags, uint16_t objectId, uint8_t command, uint16_t length, const uint8_t *data,
             uint8_t queue = 0);

    // Feeds a received chunk through the receiver and hands out every message
    // it completed. The chunk is overwritten: completed frames become zeros.
    // Returns the receiver's event.
    int receive(QByteArray &chunk);

    // One pass of the transmitter: acknowledgements, then the data message at
    // the head of the queue with its repeats. Reports messages given up.
    int transmit();

    // Writes one frame to the device (header and payload) and flushes it.
    bool writeFrame(const _zvo_serial_data_t *frame);

    // Whether transmit() has anything to do now or later (queued frames, a
    // frame awaiting its ACK), and in how many milliseconds it falls due.
    bool transmitPending() const;
    int transmitDueInMs() const;

    // A new connection: link state, queues, transport and the record of
    // requests all start afresh (the text sink stays).
    void startConnection();
    // The end of a connection: transmit queues emptied, link flags cleared,
    // transport and requests forgotten; the receiver is left as it is.
    void endConnection();

    // The module owes an answer, or messages wait to go out.
    bool isBusy();
    // A request for an object below `objectId` still waits for its answer.
    bool awaitsAnswerBelow(uint16_t objectId) const;
    // Messages are being handed out (a handler may have opened a modal box).
    bool isDispatching() const { return m_dispatching; }

    uint32_t linkFlags() const { return m_link.flags; }
    void setLinkFlags(uint32_t flags) { m_link.flags = flags; }
    _zvo_serial_queue_t *transmitPair() { return &m_tx; }
    _zvo_serial_queue_t *receivePair() { return &m_rx; }
    const _zvo_transport_t &transport() const { return m_transport; }
    // The time after which a message without acknowledgement is given up;
    // 0: the transport's default. Kept over new connections.
    void setGiveUpMs(uint32_t ms) { m_transport.give_up_ms = ms ? ms : SERIAL_TRANSPORT_GIVE_UP_MS; }
    _zvo_link_t *linkState() { return &m_link; }

signals:
    // One complete message: the 4-byte header and the data. The buffer is
    // valid during the call only.
    void messageReceived(int objectId, uint8_t *message);
    // Bytes that were not part of a frame, in order, decoded as UTF-8.
    void textReceived(const QString &text);
    // The chunk with its frames zeroed, when the receiver is between frames.
    void streamChunk(const QByteArray &chunk);
    // A message was given up after all repeats; the link starts afresh with
    // the next message.
    void messageFailed(int objectId, int command);
    // A message was queued: the transmitter has work.
    void transmitQueued();

private:
    struct Awaited {
        int outstanding = 0;
        bool delivered = false;    // the module acknowledged the last request
        qint64 since = 0;          // last request acknowledged or answer taken
        int retries = 0;
        // The last request, to send it again.
        uint8_t flags = 0;
        uint8_t command = 0;
        QByteArray data;
    };
    static quint32 answerKey(uint16_t objectId, uint8_t answerCommand) { return (quint32(objectId) << 4) | answerCommand; }
    // The command of the module's answer to a request.
    static uint8_t answerCommand(uint16_t objectId, uint8_t requestCommand);
    static int writeBytes(const uint8_t *bytes, uint16_t length, void *user);
    static void collectText(const uint8_t *bytes, size_t length, void *user);
    // False for an answer whose request was already answered.
    bool takeAnswer(uint16_t objectId, uint8_t command);
    void forgetRequest(uint16_t objectId, uint8_t command);
    // The transport delivered a request: its answer is owed from now on.
    void requestDelivered(uint16_t objectId, uint8_t command);
    // Sends again the requests whose answers are overdue.
    void repeatOverdueRequests();
    void dispatchPending();

    QPointer<QIODevice> m_device;
    _zvo_serial_data_t m_rxStorage[kReceiveSlots];
    _zvo_serial_data_t m_txStorage0[kDataSlots];
    _zvo_serial_data_t m_txStorage1[kControlSlots];
    _zvo_serial_queue_t m_rx;
    _zvo_serial_queue_t m_tx;
    _zvo_link_t m_link;
    _zvo_transport_t m_transport;
    uint8_t m_buffer[kMessageBufferSize];
    QByteArray m_text;          // text collected during one receive
    QByteArray m_textCarry;     // an incomplete UTF-8 sequence at the end of the last text
    QHash<quint32, Awaited> m_awaited;
    QElapsedTimer m_clock;
    Clock m_now;
    qint64 m_lastMessageAt = 0;   // the last message received
    bool m_dispatching = false;
};

#endif
