// The module's end of the link on a SimPort (pseudo-terminal or in-memory
// line), built on the link library and its stop-and-wait transport.
//
// Link state: the link has its own _zvo_link_t and makes it the library's
// current link around every library call, restoring the previous one after,
// so the tool and the emulator can share one process, each with its own.
//
// Receiving: a small scanner cuts the incoming bytes into whole frames and
// the text between them (start 0xA0, 7-byte header, 1 to 58 payload bytes;
// a header announcing another length is no frame and goes to the receiver
// as it is). Each piece goes through serial_receive: frames are checked,
// acknowledged or NAKed, and complete messages are dispatched against the
// module's object table; the text reaches the link's text sink and is
// collected into console lines. The receiver has the last word: when it
// resumes at a start byte inside a damaged record, the scanner hands it the
// bytes as they come until it has finished that record. Frames the scanner
// cut are where the receive faults apply (ignore, spoil, NAK a good frame).
//
// Sending: the transport (link/serial_transport.h) sends ACK/NAK frames at
// once and data frames one at a time, each held until its ACK; it repeats on
// NAK and time-out, restarts a message from its first frame when a repeated
// later fragment is refused, and gives a message up when its attempts run
// out. Its write callback is where the send faults apply (spoiled check on
// data frames, ACKs not sent). Console text is written between frames only,
// whole, in a pass that wrote no frame.
//
// While no client has the line open nothing is written or queued; when the
// client leaves, everything underway is dropped and the link starts afresh
// for the next one.
#ifndef ZVO_SIM_SIMLINK_H
#define ZVO_SIM_SIMLINK_H

#include "serial_object.h"
#include "serial_transport.h"
#include "zvoclock.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <random>

namespace zvoSim {

class SimPort;

// Fault injection: each value is a probability 0..1, all decided by one
// generator seeded with `seed`, in the order the link meets the events.
struct LinkFaults {
    quint32 seed = 1;
    double badCheck = 0;        // data frames sent with a spoiled check
    double dropAck = 0;         // ACKs not sent
    double ignoreFrame = 0;     // received frames ignored altogether (ACK/NAK included)
    double spoilReceived = 0;   // received frames damaged before the receiver sees them
    double nakGood = 0;         // good received data frames taken, but answered with NAK
    int ackDelayMs = 0;         // every ACK written this late (no random draw)
};

struct LinkStats {
    quint64 framesIn = 0;    // frames cut from the input
    quint64 framesOut = 0;   // frames written
    quint64 naksIn = 0;      // NAKs received
    quint64 naksOut = 0;     // NAKs written
    quint64 repeats = 0;     // frames sent again (transport)
    quint64 restarts = 0;    // messages sent again from their first frame (transport)
    quint64 failures = 0;    // messages given up (transport)
    quint64 faults = 0;      // faults injected
};

class SimLink : public QObject
{
    Q_OBJECT
public:
    explicit SimLink(const LinkFaults &faults, QObject *parent = nullptr);
    ~SimLink() override;

    // Objects accepted, with their command masks. Ids not listed are refused.
    void setObjectTable(const QVector<_zvo_object_t> &objects);
    // Where the pump, the pauses, late ACKs and the transport's time-outs
    // take their time from; the wall clock when null.
    void setClock(zvoClock *clock);

    // Starts serving `port` (null: serve none); not owned. The link state is reset.
    void attach(SimPort *port);
    // A fresh link: library state, queues, transport, partial input, output
    // not written yet. What is written stays with the client (a restarted
    // module does not take back what is on the wire); when the client goes,
    // what it left unread is dropped too.
    void reset();

    // Queues a message on the data queue. False when it does not fit or no
    // client is there to receive it (the message is dropped).
    bool send(quint8 flags, quint16 object, quint8 command, const QByteArray &data);
    // Queues console text (written between frames).
    void sendText(const QByteArray &text);

    // Nothing queued, nothing in flight, nothing waiting to be written.
    bool isIdle() const;
    // Serves the line only after `ms` from now: nothing is read (what comes
    // is kept) and nothing is written meanwhile. A reset does not end it.
    void pauseFor(int ms);
    bool isPaused() const;
    LinkStats stats() const;

signals:
    void messageReceived(quint16 object, quint8 command, const QByteArray &data);
    void textLineReceived(const QByteArray &line);
    void clientConnected();
    void clientDisconnected();
    void lineBroken();
    void messageRefused(quint16 object, quint8 command, int code);
    // One line for the log (faults injected, messages given up).
    void note(const QString &text);

private:
    struct DispatchContext {
        SimLink *link;
        int length;
    };
    static int captureMessage(uint8_t *message, void *context);
    static void textSink(const uint8_t *bytes, size_t length, void *user);
    static int writeCallback(const uint8_t *bytes, uint16_t length, void *user);

    void readInput();
    void onClientDisconnected();
    void scan(const QByteArray &chunk);
    void receiveFrame(QByteArray frame);
    void receive(QByteArray bytes);
    void feed(QByteArray bytes);
    void deliver();
    int transmit();
    void emitLines();
    void dispatchAll();
    int pendingMessageLength() const;
    void pump();
    int writeFrame(const uint8_t *bytes, uint16_t length);
    void flushOutput();
    bool roll(double probability);
    void answerWithNak();
    void foldTransportCounters();
    void writeLateAcks();
    void resume();

    QPointer<SimPort> m_port;
    zvoClock *m_clock = zvoClock::real();
    zvoTimer m_pumpTimer;
    int m_generation = 0;   // counts resets; work of an older link stops

    _zvo_link_t m_state;
    _zvo_transport_t m_transport;
    _zvo_serial_data_t m_rxStorage[128];
    _zvo_serial_data_t m_txData[128];
    _zvo_serial_data_t m_txControl[16];
    _zvo_serial_queue_t m_rx;
    _zvo_serial_queue_t m_tx;
    _zvo_subscription_t m_subs[8];
    QVector<_zvo_object_t> m_objects;
    QByteArray m_messageBuffer;

    QByteArray m_scan;           // a frame being cut from the input
    QByteArray m_line;           // console line being collected
    QList<QByteArray> m_lines;   // complete console lines, not handed out yet

    QByteArray m_text;   // console text waiting to be written
    QByteArray m_out;    // bytes the port did not take yet

    struct LateAck {
        qint64 due;
        QByteArray frame;
    };
    QList<LateAck> m_lateAcks;   // ACKs written, held back by --ack-delay
    zvoTimer m_lateAckTimer;
    qint64 m_pausedUntil = 0;    // m_clock time the line is served again
    zvoTimer m_pauseTimer;
    QByteArray m_heldInput;      // received while paused

    LinkFaults m_faults;
    std::mt19937 m_random;
    LinkStats m_stats;   // link counters, and transport counters of earlier links
};

} // namespace zvoSim

#endif
