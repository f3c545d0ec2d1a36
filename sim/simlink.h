// The module's end of the link over a pseudo-terminal, built on the link
// library (one link per process: the library's process-wide state).
//
// Receiving: bytes outside frames are console text, collected into lines;
// each complete frame goes through serial_receive (check, ACK or NAK, link
// reset) and complete messages through serial_dispatch against the
// module's object table.
// Sending: acknowledgements go out at once; data frames one at a time,
// each waiting for its ACK (stop and wait), never while the PC is in the
// middle of a message. A NAKed frame is sent again at once, an
// unacknowledged one after 200 ms; after 8 attempts the frame is dropped.
// Console text is written between frames, never in the same pass as one.
// While no client has the port open nothing is written or queued; when the
// client closes the port, everything underway is dropped and the link starts
// afresh for the next one.
#ifndef ZVO_SIM_SIMLINK_H
#define ZVO_SIM_SIMLINK_H

#include "serial_object.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVector>

#include <random>

class zvoPty;

namespace zvoSim {

struct LinkFaults {
    quint32 seed = 1;
    double badCheck = 0;      // sent data frames with a spoiled check
    double dropAck = 0;       // ACKs not sent
    double ignoreFrame = 0;   // received frames ignored altogether
};

struct LinkStats {
    quint64 framesIn = 0;
    quint64 framesOut = 0;
    quint64 naksIn = 0;
    quint64 naksOut = 0;
    quint64 retransmissions = 0;
    quint64 dropped = 0;
};

class SimLink : public QObject
{
    Q_OBJECT
public:
    explicit SimLink(const LinkFaults &faults, QObject *parent = nullptr);
    ~SimLink() override;

    // Objects accepted, with their command masks. Ids not listed are refused.
    void setObjectTable(const QVector<_zvo_object_t> &objects);

    // Starts serving `pty` (null: serve none). The link state is reset.
    void attach(zvoPty *pty);
    // A fresh link: library state, queues, frame in flight, partial input.
    // Output not yet read by the client is dropped too.
    void reset();

    // Queues a message on the data queue. False when it does not fit or no
    // client is there to receive it (the message is dropped).
    bool send(quint8 flags, quint16 object, quint8 command, const QByteArray &data);
    // Queues console text (written between frames).
    void sendText(const QByteArray &text);

    // Nothing queued, nothing in flight, nothing waiting to be written.
    bool isIdle() const;
    const LinkStats &stats() const { return m_stats; }

signals:
    void messageReceived(quint16 object, quint8 command, const QByteArray &data);
    void textLineReceived(const QByteArray &line);
    void linkResetReceived();
    void clientConnected();
    void clientDisconnected();
    void messageRefused(quint16 object, quint8 command, int code);

private:
    struct DispatchContext {
        SimLink *link;
        int length;
    };
    static int captureMessage(uint8_t *message, void *context);

    void readInput();
    void onClientDisconnected();
    void feed(quint8 byte);
    void handleFrame();
    void dispatchAll();
    int pendingMessageLength() const;
    void pump();
    void writeFrame(const _zvo_serial_data_t &frame, bool spoil);
    void writeRaw(const QByteArray &bytes);
    void flushOutput();
    bool roll(double probability);
    void installSubscriptions();

    zvoPty *m_pty = nullptr;
    QTimer m_pumpTimer;
    QElapsedTimer m_clock;

    _zvo_serial_data_t m_rxStorage[128];
    _zvo_serial_data_t m_txData[128];
    _zvo_serial_data_t m_txControl[16];
    _zvo_serial_queue_t m_rx;
    _zvo_serial_queue_t m_tx;
    _zvo_subscription_t m_subs[8];
    QVector<_zvo_object_t> m_objects;
    QByteArray m_messageBuffer;

    // Frame being collected from the input, and console text.
    QByteArray m_frame;
    bool m_collecting = false;
    QByteArray m_line;

    // Data frame sent and not yet acknowledged.
    bool m_inFlight = false;
    _zvo_serial_data_t m_flightFrame;
    qint64 m_sentAt = 0;
    int m_attempts = 0;
    bool m_resendNow = false;

    QByteArray m_text;   // console text waiting to be written
    QByteArray m_out;    // bytes the pty did not take yet

    LinkFaults m_faults;
    std::mt19937 m_random;
    LinkStats m_stats;
};

} // namespace zvoSim

#endif
