// The stop-and-wait transport: two link ends joined by a simulated line
// that loses, damages, repeats or cuts frames on request.
#include "linkfixture.h"
#include "serial_transport.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <random>

namespace {

enum Fault {
    Pass,
    Drop,        // the frame is lost
    Spoil,       // its last byte is damaged: the check fails
    Duplicate,   // it arrives twice
    Truncate,    // its last two bytes are lost: it swallows the start of what follows
    ToNak,       // (an ACK) it arrives as a NAK
    WriteFails,  // the writer does not take it
};

const QByteArray kNak = QByteArray::fromHex("A000800005432AFFFF000102");

// One direction of the line. Every frame written is logged with the tick it
// was written in; a fault is planned by the frame's index on this line or
// decided by a rule.
struct Line {
    QMap<int, Fault> plan;
    std::function<Fault(const QByteArray &frame)> rule;
    QByteArray pending;                    // bytes on their way to the other end
    QVector<QPair<int, QByteArray>> log;   // (tick, frame as written)
    int tick = 0;
    uint32_t now = 0;
    uint32_t ackDelay = 0;                 // ACKs reach the other end this late
    QVector<QPair<uint32_t, QByteArray>> late;   // (due, ACK) in order

    // The late ACKs that are due join the bytes on their way.
    void release(uint32_t at)
    {
        while (!late.isEmpty() && late.first().first <= at)
            pending += late.takeFirst().second;
    }

    static int write(const uint8_t *bytes, uint16_t length, void *user)
    {
        Line *line = static_cast<Line *>(user);
        QByteArray f(reinterpret_cast<const char *>(bytes), length);
        const int index = line->log.size();
        line->log.append({line->tick, f});
        Fault fault = line->plan.value(index, Pass);
        if (fault == Pass && line->rule)
            fault = line->rule(f);
        const bool ack = f.size() > 11 && (uint8_t(f[2]) & SERIAL_FRAME_CONTROL) && uint8_t(f[11]) == SERIAL_CODE_ACK;
        if (fault == Pass && ack && (line->ackDelay || !line->late.isEmpty())) {
            line->late.append({line->now + line->ackDelay, f});
            return 1;
        }
        switch (fault) {
        case Pass: line->pending += f; break;
        case Drop: break;
        case Spoil: f[f.size() - 1] = char(f[f.size() - 1] ^ 0x5A); line->pending += f; break;
        case Duplicate: line->pending += f + f; break;
        case Truncate: line->pending += f.left(f.size() - 2); break;
        case ToNak: line->pending += kNak; break;
        case WriteFails: return 0;
        }
        return 1;
    }
    // Sequence numbers of the data frames written, as "0 1 1 2".
    QString dataSequences(int fromIndex = 0) const
    {
        QStringList out;
        for (int i = fromIndex; i < log.size(); ++i)
            if (!(uint8_t(log[i].second[2]) & SERIAL_FRAME_CONTROL))
                out << QString::number(uint8_t(log[i].second[1]));
        return out.join(' ');
    }
};

inline bool isData(const QByteArray &f) { return !(uint8_t(f[2]) & SERIAL_FRAME_CONTROL); }
inline uint8_t sequenceOf(const QByteArray &f) { return uint8_t(f[1]); }
inline uint8_t flagsOf(const QByteArray &f) { return uint8_t(f[2]); }

// The data of message `id`: length bytes, none alike.
QByteArray messageData(int id, int length)
{
    QByteArray d(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        d[i] = char((id * 131 + i * 7 + (i >> 8)) & 0xFF);
    if (length >= 2) {
        d[0] = char(id >> 8);
        d[1] = char(id);
    }
    return d;
}

// One end: link state, queues, transport writing to its outgoing line.
struct End : LinkEnd {
    _zvo_transport_t t;
    QVector<QByteArray> received;          // whole messages, header included
    QVector<QPair<int, int>> failed;       // object, command of every message given up
    int delivered = 0;

    explicit End(Line *out) { serial_transport_init(&t, &tx, &state, Line::write, out); }

    int step(uint32_t now)
    {
        const int events = serial_transport_step(&t, now);
        if (events & SERIAL_TX_DELIVERED)
            ++delivered;
        if (events & SERIAL_TX_FAILED)
            failed.append({t.failed_object, t.failed_command});
        return events;
    }
    // The old pump: every control frame, then one data frame unless the
    // peer owes an ACK or is in the middle of a message.
    void oldPump(Line *out)
    {
        use();
        while (const _zvo_serial_data_t *f = serial_take_for_send(&tx, 0, 1))
            Line::write(reinterpret_cast<const uint8_t *>(f), serial_frame_wire_size(f), out);
        if (!(serial_link_flags() & (SERIAL_LINK_AWAIT_ACK | SERIAL_LINK_PEER_INCOMPLETE)) && serial_queue_count(&tx, 0) > 0) {
            const _zvo_serial_data_t *f = serial_take_for_send(&tx, 0, 0);
            Line::write(reinterpret_cast<const uint8_t *>(f), serial_frame_wire_size(f), out);
        }
    }
    void deliver(Line &in)
    {
        if (in.pending.isEmpty())
            return;
        QByteArray bytes = in.pending;
        in.pending.clear();
        receive(bytes);
        uint8_t buf[4096];
        while (serial_queue_has_message(&rx)) {
            const uint16_t n = serial_collect(&rx, buf, sizeof buf);
            QVERIFY(n != SERIAL_COLLECT_OVERFLOW);
            received.append(QByteArray(reinterpret_cast<const char *>(buf), n));
        }
    }
    bool send(int id, int length, uint8_t flags = 0, uint16_t object = 0x201, uint8_t command = SERIAL_CMD_WRITE)
    {
        const QByteArray d = messageData(id, length);
        return serial_send(&tx, flags, object, command, uint16_t(length), reinterpret_cast<const uint8_t *>(d.constData()), 0);
    }
};

QByteArray expectedMessage(int id, int length, uint16_t object = 0x201, uint8_t command = SERIAL_CMD_WRITE)
{
    QByteArray m(4, '\0');
    m[0] = char(object >> 4);
    m[1] = char(((object & 0x0F) << 4) | command);
    m[2] = char(length >> 8);
    m[3] = char(length);
    return m + messageData(id, length);
}

// Two ends, A and B, stepped every 10 ms: A steps, its bytes reach B, B
// steps, its bytes reach A.
struct Pair {
    Line ab, ba;
    End a{&ab}, b{&ba};
    uint32_t now = 0;
    uint32_t stepMs = 10;   // the callers step both ends this often
    int tick = 0;
    bool oldPath = false;
    // B takes a store and then serves the line only this much later: it
    // neither reads nor writes meanwhile (what A sends waits on the line).
    uint32_t busyAfterStore = 0;
    uint32_t busyUntil = 0;

    void tickOnce()
    {
        ab.tick = ba.tick = tick;
        ab.now = ba.now = now;
        if (oldPath)
            a.oldPump(&ab);
        else
            a.step(now);
        if (now >= busyUntil) {
            ab.release(now);
            const int before = b.received.size();
            b.deliver(ab);
            if (oldPath)
                b.oldPump(&ba);
            else
                b.step(now);   // the ACK leaves before the message is handled
            for (int i = before; i < b.received.size(); ++i)
                if (busyAfterStore && (uint8_t(b.received[i][1]) & 0x0F) == SERIAL_CMD_STORE)
                    busyUntil = now + busyAfterStore;
        }
        ba.release(now);
        a.deliver(ba);
        now += stepMs;
        ++tick;
    }
    bool busy(End &e) const
    {
        if (oldPath)
            return serial_queue_count(&e.tx, 0) || serial_queue_count(&e.tx, 1) || (e.state.flags & SERIAL_LINK_AWAIT_ACK);
        return serial_transport_busy(&e.t);
    }
    bool idle()
    {
        return !busy(a) && !busy(b) && ab.pending.isEmpty() && ba.pending.isEmpty() && ab.late.isEmpty()
               && ba.late.isEmpty() && now >= busyUntil;
    }
    // Ticks until both ends are idle; false when `limit` ticks were not enough.
    bool run(int limit = 2000)
    {
        for (int i = 0; i < limit; ++i) {
            if (idle())
                return true;
            tickOnce();
        }
        return idle();
    }
};

} // namespace

class TestLinkTransport : public QObject
{
    Q_OBJECT

private slots:
    void cleanExchangeMatchesOldPump_data();
    void cleanExchangeMatchesOldPump();
    void recovery_data();
    void recovery();
    void attemptsExhaustedResetsTheLink();
    void givenUpByTime_data();
    void givenUpByTime();
    void standstillGetsOneMoreTry();
    void restartsAreBounded();
    void slowPeerIsNotFlooded_data();
    void slowPeerIsNotFlooded();
    void busyPeerAfterStore_data();
    void busyPeerAfterStore();
    void longestWaitIsBounded_data();
    void longestWaitIsBounded();
    void staleMessageIsForgotten_data();
    void staleMessageIsForgotten();
    void peerIncompleteHolds_data();
    void peerIncompleteHolds();
    void noAckFramesAreNotWaitedFor();
    void dueInFollowsTheState();
    void randomFaultsLoseNothing_data();
    void randomFaultsLoseNothing();
};

// A script of messages: (tick, end, length, flags). Both ends run the same
// script once with the old pump and once with the transport on a clean line;
// every frame goes out in the same tick, in the same order, byte for byte.
void TestLinkTransport::cleanExchangeMatchesOldPump_data()
{
    QTest::addColumn<QVector<QVector<int>>>("script");
    QTest::newRow("one message each way") << QVector<QVector<int>>{{0, 0, 3, 0}, {0, 1, 20, 0}};
    QTest::newRow("requests and long answers") << QVector<QVector<int>>{
        {0, 0, 1, 0}, {0, 0, 100, 0}, {0, 0, 1, 0x10}, {0, 1, 20, 0}, {2, 1, 400, 0},
        {3, 0, 60, 0x10}, {9, 0, 2044, 0}, {9, 1, 5, 0}, {40, 1, 700, 0}, {40, 0, 3, 0}};
    QTest::newRow("no-ack messages only") << QVector<QVector<int>>{{0, 0, 150, 0x10}, {0, 0, 2, 0x10}, {1, 1, 1, 0x10}};
}

void TestLinkTransport::cleanExchangeMatchesOldPump()
{
    QFETCH(QVector<QVector<int>>, script);
    QVector<QPair<int, QByteArray>> logs[2][2];
    QVector<QByteArray> got[2][2];
    for (int path = 0; path < 2; ++path) {
        auto p = std::make_unique<Pair>();
        p->oldPath = path == 0;
        int id = 0;
        for (int tick = 0; tick < 3000; ++tick) {
            bool more = false;
            for (const QVector<int> &s : script) {
                if (s[0] == tick)
                    QVERIFY((s[1] ? p->b : p->a).send(++id, s[2], uint8_t(s[3])));
                more |= s[0] > tick;
            }
            if (!more && p->idle())
                break;
            p->tickOnce();
        }
        QVERIFY2(p->idle(), path ? "transport" : "old pump");
        logs[path][0] = p->ab.log;
        logs[path][1] = p->ba.log;
        got[path][0] = p->a.received;
        got[path][1] = p->b.received;
        if (path == 1) {
            QCOMPARE(p->a.t.repeats + p->b.t.repeats, 0u);
            QCOMPARE(p->a.failed.size() + p->b.failed.size(), 0);
        }
    }
    for (int dir = 0; dir < 2; ++dir) {
        QCOMPARE(logs[1][dir].size(), logs[0][dir].size());
        for (int i = 0; i < logs[0][dir].size(); ++i) {
            QCOMPARE(logs[1][dir][i].first, logs[0][dir][i].first);
            QCOMPARE(logs[1][dir][i].second.toHex(), logs[0][dir][i].second.toHex());
        }
        QCOMPARE(got[1][dir], got[0][dir]);
    }
    QCOMPARE(got[1][0].size() + got[1][1].size(), script.size());
}

// A sends one message; one frame on one line meets a fault. The frames A
// writes (their sequence numbers), how often B gets the message, and A's
// repeats and restarts show the recovery. B getting a message twice is the
// price of an ACK without sequence number: after a lost ACK the sender
// cannot know that the frame arrived.
void TestLinkTransport::recovery_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("line");   // 0: A to B, 1: B to A (ACKs)
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("sequences");
    QTest::addColumn<int>("receptions");
    QTest::addColumn<int>("repeats");
    QTest::addColumn<int>("restarts");
    QTest::newRow("clean") << 10 << 0 << 0 << int(Pass) << "0" << 1 << 0 << 0;
    QTest::newRow("damaged frame: NAK, repeat") << 10 << 0 << 0 << int(Spoil) << "0 0" << 1 << 1 << 0;
    QTest::newRow("damaged later fragment: NAK, repeat it") << 150 << 0 << 1 << int(Spoil) << "0 1 1 2" << 1 << 1 << 0;
    QTest::newRow("lost frame: time-out, repeat") << 10 << 0 << 0 << int(Drop) << "0 0" << 1 << 1 << 0;
    QTest::newRow("lost later fragment: time-out, repeat") << 150 << 0 << 2 << int(Drop) << "0 1 2 2" << 1 << 1 << 0;
    QTest::newRow("write fails: as if lost") << 10 << 0 << 0 << int(WriteFails) << "0 0" << 1 << 1 << 0;
    QTest::newRow("truncated frame: found again behind the repeat") << 10 << 0 << 0 << int(Truncate) << "0 0" << 1 << 1 << 0;
    QTest::newRow("duplicated later fragment: NAK of the copy ignored") << 150 << 0 << 1 << int(Duplicate) << "0 1 2" << 1 << 0 << 0;
    QTest::newRow("duplicated single frame: B gets it twice") << 10 << 0 << 0 << int(Duplicate) << "0" << 2 << 0 << 0;
    QTest::newRow("lost ACK, single frame: B gets it twice") << 10 << 1 << 0 << int(Drop) << "0 0" << 2 << 1 << 0;
    QTest::newRow("damaged ACK, single frame: B gets it twice") << 10 << 1 << 0 << int(Spoil) << "0 0" << 2 << 1 << 0;
    QTest::newRow("lost ACK, first fragment") << 150 << 1 << 0 << int(Drop) << "0 0 1 2" << 1 << 1 << 0;
    QTest::newRow("lost ACK, middle fragment: restart") << 150 << 1 << 1 << int(Drop) << "0 1 1 0 1 2" << 1 << 2 << 1;
    QTest::newRow("lost ACK, last fragment: restart, B gets it twice") << 100 << 1 << 1 << int(Drop) << "0 1 1 0 1" << 2 << 2 << 1;
    QTest::newRow("NAK for a good single frame: B gets it twice") << 10 << 1 << 0 << int(ToNak) << "0 0" << 2 << 1 << 0;
    QTest::newRow("NAK for a good first fragment") << 150 << 1 << 0 << int(ToNak) << "0 0 1 2" << 1 << 1 << 0;
    QTest::newRow("NAK for a good later fragment: repeat, NAK, restart") << 150 << 1 << 1 << int(ToNak) << "0 1 1 0 1 2" << 1 << 2 << 1;
}

void TestLinkTransport::recovery()
{
    QFETCH(int, length);
    QFETCH(int, line);
    QFETCH(int, index);
    QFETCH(int, fault);
    QFETCH(QString, sequences);
    QFETCH(int, receptions);
    QFETCH(int, repeats);
    QFETCH(int, restarts);
    auto p = std::make_unique<Pair>();
    (line ? p->ba : p->ab).plan[index] = Fault(fault);
    QVERIFY(p->a.send(7, length));
    QVERIFY(p->run());
    QCOMPARE(p->ab.dataSequences(), sequences);
    QCOMPARE(p->b.received.size(), receptions);
    for (const QByteArray &m : p->b.received)
        QCOMPARE(m, expectedMessage(7, length));
    QCOMPARE(int(p->a.t.repeats), repeats);
    QCOMPARE(int(p->a.t.restarts), restarts);
    QCOMPARE(p->a.delivered, 1);
    QCOMPARE(p->a.failed.size(), 0);
    QCOMPARE(int(p->a.state.flags & SERIAL_LINK_AWAIT_ACK), 0);
    QVERIFY(!p->b.state.resets);
}

// B hears nothing: SERIAL_TRANSPORT_GIVE_UP_MS after the first send A gives
// the message up, reports its object and command, and the next acknowledged
// message starts with the link-reset flag in its first frame (kept on that
// frame's repeats, on no other frame), which B obeys once.
void TestLinkTransport::attemptsExhaustedResetsTheLink()
{
    auto p = std::make_unique<Pair>();
    p->ab.rule = [](const QByteArray &) { return Drop; };
    QVERIFY(p->a.send(1, 10, 0, 0x203, SERIAL_CMD_STORE));
    for (int i = 0; i < 400 && p->a.failed.isEmpty(); ++i)
        p->tickOnce();
    QCOMPARE(p->a.failed, (QVector<QPair<int, int>>{{0x203, SERIAL_CMD_STORE}}));
    QCOMPARE(p->now, SERIAL_TRANSPORT_GIVE_UP_MS + 10);   // given up in the step at 3000 ms
    // sent at 0, 30, 80, 180, 380, 780 and 1580 ms: the time-out doubles from
    // 25 ms per repeat up to 1500 ms; no eighth send before the give-up
    QCOMPARE(p->ab.dataSequences(), QString("0 0 0 0 0 0 0"));
    QCOMPARE(p->ab.log[6].first, 158);
    QCOMPARE(int(serial_queue_count(&p->a.tx, 0)), 0);
    QCOMPARE(int(p->a.state.flags & SERIAL_LINK_AWAIT_ACK), 0);
    QVERIFY(!serial_transport_busy(&p->a.t));
    QCOMPARE(serial_transport_due_in(&p->a.t, p->now), 0xFFFFFFFFu);

    // The line heals. A no-ack message goes out as it is; the first frame of
    // the next message is lost once and repeated.
    p->ab.rule = nullptr;
    const int from = p->ab.log.size();
    p->ab.plan[from + 1] = Drop;
    QVERIFY(p->a.send(2, 1, SERIAL_FRAME_NOACK));
    QVERIFY(p->a.send(3, 150));
    QVERIFY(p->a.send(4, 10));
    QVERIFY(p->run());
    QStringList flags;
    for (int i = from; i < p->ab.log.size(); ++i)
        flags << QString::number(flagsOf(p->ab.log[i].second), 16);
    QCOMPARE(flags.join(' '), QString("10 41 41 40 0 0"));
    QCOMPARE(int(p->b.state.resets), 1);
    QCOMPARE(p->b.received, (QVector<QByteArray>{expectedMessage(2, 1), expectedMessage(3, 150), expectedMessage(4, 10)}));
    QCOMPARE(int(p->a.t.reset_next), 0);
    QCOMPARE(p->a.failed.size(), 1);
}

// A message that gets no ACK is given up by time: 3 s after its first send,
// 10 s when it follows a store (the module may be writing its flash), at once
// when every send meets a NAK (max_attempts of them).
void TestLinkTransport::givenUpByTime_data()
{
    QTest::addColumn<bool>("afterStore");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("from");   // ms after the first send: given up
    QTest::addColumn<int>("until");  // ... no later than this
    QTest::newRow("no answer") << false << int(Drop) << int(SERIAL_TRANSPORT_GIVE_UP_MS)
                               << int(SERIAL_TRANSPORT_GIVE_UP_MS) + 10;
    QTest::newRow("no answer after a store") << true << int(Drop) << int(SERIAL_TRANSPORT_GIVE_UP_BUSY_MS)
                                             << int(SERIAL_TRANSPORT_GIVE_UP_BUSY_MS) + 10;
    QTest::newRow("every send damaged") << false << int(Spoil) << 0 << 10 * int(SERIAL_TRANSPORT_MAX_ATTEMPTS);
}

void TestLinkTransport::givenUpByTime()
{
    QFETCH(bool, afterStore);
    QFETCH(int, fault);
    QFETCH(int, from);
    QFETCH(int, until);
    auto p = std::make_unique<Pair>();
    if (afterStore) {
        QVERIFY(p->a.send(1, 10, 0, 0x106, SERIAL_CMD_STORE));
        QVERIFY(p->run());
    }
    p->ab.rule = [fault](const QByteArray &f) { return isData(f) ? Fault(fault) : Pass; };
    const int firstFrame = p->ab.log.size();
    QVERIFY(p->a.send(2, 10, 0, 0x107, SERIAL_CMD_WRITE));
    for (int i = 0; i < 2000 && p->a.failed.isEmpty(); ++i)
        p->tickOnce();
    QCOMPARE(p->a.failed, (QVector<QPair<int, int>>{{0x107, SERIAL_CMD_WRITE}}));
    const int firstSent = p->ab.log[firstFrame].first * 10;
    const int failedAt = int(p->now) - 10;
    QVERIFY2(failedAt - firstSent >= from && failedAt - firstSent <= until,
             qPrintable(QStringLiteral("given up %1 ms after the first send").arg(failedAt - firstSent)));
    const int sends = p->ab.log.size() - firstFrame;
    QVERIFY2(sends >= 2 && sends <= int(SERIAL_TRANSPORT_MAX_ATTEMPTS), qPrintable(QString::number(sends)));
    QVERIFY(!serial_transport_busy(&p->a.t));
}

// The caller did not step for longer than the give-up time after the first
// send (its program stood still): the frame gets one repeat, with the least
// time-out, before the message is given up.
void TestLinkTransport::standstillGetsOneMoreTry()
{
    auto p = std::make_unique<Pair>();
    QVERIFY(p->a.send(1, 10));
    QCOMPARE(p->a.step(0), SERIAL_TX_WROTE);
    QCOMPARE(p->a.step(5000), SERIAL_TX_WROTE | SERIAL_TX_REPEATED);
    QCOMPARE(serial_transport_due_in(&p->a.t, 5001), SERIAL_TRANSPORT_TIMEOUT_MS - 1);
    QCOMPARE(p->a.step(5001), 0);
    QCOMPARE(p->a.step(5000 + SERIAL_TRANSPORT_TIMEOUT_MS), SERIAL_TX_FAILED);
}

// Every ACK of fragment 1 is lost, the NAK of its repeat is not: the message
// is restarted again and again, and given up after max_attempts restarts.
void TestLinkTransport::restartsAreBounded()
{
    auto p = std::make_unique<Pair>();
    bool lastWasSecond = false;
    p->ab.rule = [&](const QByteArray &f) {
        lastWasSecond = sequenceOf(f) == 1;
        return Pass;
    };
    p->ba.rule = [&](const QByteArray &f) {
        return lastWasSecond && f.size() > 11 && uint8_t(f[11]) == SERIAL_CODE_ACK ? Drop : Pass;
    };
    QVERIFY(p->a.send(1, 150));
    for (int i = 0; i < 2000 && p->a.failed.isEmpty(); ++i)
        p->tickOnce();
    QCOMPARE(p->a.failed.size(), 1);
    QCOMPARE(p->a.t.restarts, uint32_t(SERIAL_TRANSPORT_MAX_ATTEMPTS));
    QCOMPARE(int(serial_queue_count(&p->a.tx, 0)), 0);
    QVERIFY(p->b.received.isEmpty());
}

// B acknowledges every frame `delay` ms late (a slow USB serial link). The
// first message, sent before any round trip was measured, is repeated until
// the first ACK comes; the late answers to its copies are waited for, not
// taken for the next frame's. From then on every frame goes out once: no
// repeat, nothing given up, no link reset, each message received once and
// in order.
void TestLinkTransport::slowPeerIsNotFlooded_data()
{
    QTest::addColumn<int>("delay");
    QTest::newRow("100 ms") << 100;
    QTest::newRow("350 ms") << 350;
    QTest::newRow("600 ms") << 600;
    QTest::newRow("1 s") << 1000;
    QTest::newRow("1.4 s") << 1400;
}

void TestLinkTransport::slowPeerIsNotFlooded()
{
    QFETCH(int, delay);
    auto p = std::make_unique<Pair>();
    p->ba.ackDelay = uint32_t(delay);
    // reads, writes, a store of three frames and one of one
    const QVector<QVector<int>> messages{{1, 0x001, SERIAL_CMD_READ},  {1, 0x002, SERIAL_CMD_READ},
                                         {1, 0x104, SERIAL_CMD_READ},  {10, 0x102, SERIAL_CMD_WRITE},
                                         {150, 0x203, SERIAL_CMD_STORE}, {7, 0x106, SERIAL_CMD_STORE},
                                         {1, 0x105, SERIAL_CMD_READ}};
    QVector<QByteArray> expected;
    for (int i = 0; i < messages.size(); ++i) {
        const QVector<int> &m = messages[i];
        QVERIFY(p->a.send(i + 1, m[0], 0, uint16_t(m[1]), uint8_t(m[2])));
        expected << expectedMessage(i + 1, m[0], uint16_t(m[1]), uint8_t(m[2]));
    }
    QVERIFY(p->run(5000));
    QCOMPARE(p->a.failed.size(), 0);
    QCOMPARE(int(p->b.state.resets), 0);
    // the first message as often as it was sent, then each of the rest once
    int copies = 0;
    while (copies < p->ab.log.size() && uint8_t(p->ab.log[copies].second[SERIAL_HEADER_SIZE + 1]) == 0x10)
        ++copies;   // frames of object 0x001
    QVERIFY(copies >= 1);
    QVector<QByteArray> got = p->b.received;
    QCOMPARE(got.size(), expected.size() - 1 + copies);
    for (int i = 1; i < copies; ++i)
        QCOMPARE(got[i], expected[0]);
    got.remove(1, copies - 1);
    QCOMPARE(got, expected);
    int dataFrames = 0;
    for (const auto &f : p->ab.log)
        dataFrames += isData(f.second);
    QCOMPARE(dataFrames, copies + 1 + 1 + 1 + 3 + 1 + 1);   // the frames of the other six
    QCOMPARE(int(p->a.t.repeats), copies - 1);
}

// B takes a store and then serves the line only after a while (it writes
// its flash), maybe with late ACKs too. What A sends meanwhile waits on the
// line: a repeat sent in that time would reach B as a message of its own.
// Every frame goes out once, nothing is given up.
void TestLinkTransport::busyPeerAfterStore_data()
{
    QTest::addColumn<int>("busy");
    QTest::addColumn<int>("delay");
    QTest::newRow("busy 1.5 s") << 1500 << 0;
    QTest::newRow("busy 1.5 s, ACKs 0.6 s late") << 1500 << 600;
    QTest::newRow("busy 2 s, ACKs 0.1 s late") << 2000 << 100;
}

void TestLinkTransport::busyPeerAfterStore()
{
    QFETCH(int, busy);
    QFETCH(int, delay);
    auto p = std::make_unique<Pair>();
    p->ba.ackDelay = uint32_t(delay);
    p->busyAfterStore = uint32_t(busy);
    // learn the round trip first (the first message is repeated on a slow line)
    QVERIFY(p->a.send(1, 1, 0, 0x001, SERIAL_CMD_READ));
    QVERIFY(p->run(5000));
    const int from = p->ab.log.size();
    const int firstReceived = p->b.received.size();
    QVERIFY(p->a.send(2, 7, 0, 0x106, SERIAL_CMD_STORE));
    QVERIFY(p->a.send(3, 5, 0, 0x107, SERIAL_CMD_STORE));
    QVERIFY(p->a.send(4, 5, 0, 0x109, SERIAL_CMD_STORE));
    QVERIFY(p->a.send(5, 1, 0, 0x104, SERIAL_CMD_READ));
    QVERIFY(p->run(5000));
    QCOMPARE(p->a.failed.size(), 0);
    QCOMPARE(p->ab.dataSequences(from), QString("0 0 0 0"));
    QCOMPARE(p->b.received.mid(firstReceived),
             (QVector<QByteArray>{expectedMessage(2, 7, 0x106, SERIAL_CMD_STORE), expectedMessage(3, 5, 0x107, SERIAL_CMD_STORE),
                                  expectedMessage(4, 5, 0x109, SERIAL_CMD_STORE), expectedMessage(5, 1, 0x104, SERIAL_CMD_READ)}));
    QVERIFY(p->now >= uint32_t(3 * busy));   // B really was busy after each store
}

// The longest time the transport keeps its next frame back, on a stepped
// clock: a read whose copies went out far apart (2.5 s apart while B writes
// its flash after a store, or by a caller that steps rarely) and whose ACK
// came late. The next frame waits for the late answers to the other copies,
// but never longer than the longest time-out, even when one of those
// copies was lost and its answer never comes (before, such a wait lasted as
// long as the copies' spread: 7.5 s after a store). Neither does the
// time-out of a frame in flight exceed its cap, however long the first
// round trip. serial_transport_due_in() says so before every step, and
// every message arrives, in order, none given up.
void TestLinkTransport::longestWaitIsBounded_data()
{
    QTest::addColumn<int>("busy");         // B is off the line this long after a store
    QTest::addColumn<int>("delay");        // B's ACKs are this late
    QTest::addColumn<int>("stepMs");       // both ends are stepped this often
    QTest::addColumn<int>("loseFrame");    // A's n-th data frame is lost (0: none)
    QTest::addColumn<int>("leastHold");    // the hold the scenario must show at least
    // A's data frames: the first read, the store, then the copies of the read
    QTest::newRow("store, module off the line 9 s, a copy lost") << 9000 << 0 << 10 << 4 << 1500;
    QTest::newRow("store, module off the line 9 s, every copy answered") << 9000 << 0 << 10 << 0 << 0;
    QTest::newRow("ACKs 1.4 s late, a copy of the first frame lost") << 0 << 1400 << 10 << 2 << 780;
    QTest::newRow("ACKs 1.4 s late, stepped every 800 ms") << 0 << 1400 << 800 << 0 << 1500;
}

void TestLinkTransport::longestWaitIsBounded()
{
    QFETCH(int, busy);
    QFETCH(int, delay);
    QFETCH(int, stepMs);
    QFETCH(int, loseFrame);
    QFETCH(int, leastHold);
    auto p = std::make_unique<Pair>();
    p->busyAfterStore = uint32_t(busy);
    p->ba.ackDelay = uint32_t(delay);
    p->stepMs = uint32_t(stepMs);
    int dataFrames = 0;
    p->ab.rule = [&](const QByteArray &f) { return isData(f) && ++dataFrames == loseFrame ? Drop : Pass; };
    const QVector<QVector<int>> messages{{1, 0x001, SERIAL_CMD_READ}, {7, 0x106, SERIAL_CMD_STORE},
                                         {1, 0x104, SERIAL_CMD_READ}, {1, 0x105, SERIAL_CMD_READ}};
    QVector<QByteArray> expected;
    for (int i = 0; i < messages.size(); ++i) {
        const QVector<int> &m = messages[i];
        QVERIFY(p->a.send(i + 1, m[0], 0, uint16_t(m[1]), uint8_t(m[2])));
        expected << expectedMessage(i + 1, m[0], uint16_t(m[1]), uint8_t(m[2]));
    }
    const _zvo_transport_t &t = p->a.t;
    uint32_t longestHold = 0;
    int64_t heldSince = -1;   // A took an ACK and has sent no frame since
    for (int i = 0; i < 20000 && !p->idle(); ++i) {
        const uint32_t now = p->now;
        const uint32_t due = serial_transport_due_in(&t, now);
        if (due != 0xFFFFFFFFu) {
            if (t.in_flight)
                QVERIFY2(due <= (t.peer_busy ? SERIAL_TRANSPORT_TIMEOUT_BUSY_MS : SERIAL_TRANSPORT_TIMEOUT_MAX_MS),
                         qPrintable(QString("a frame in flight waits %1 ms at %2 ms").arg(due).arg(now)));
            else
                QVERIFY2(due <= SERIAL_TRANSPORT_TIMEOUT_MAX_MS,
                         qPrintable(QString("the next frame waits %1 ms at %2 ms").arg(due).arg(now)));
        }
        const bool inFlight = t.in_flight;
        const int logged = p->ab.log.size();
        p->tickOnce();
        bool sent = false;
        for (int k = logged; k < p->ab.log.size(); ++k)
            sent = sent || isData(p->ab.log[k].second);
        if (sent && heldSince >= 0) {
            longestHold = qMax(longestHold, uint32_t(now - heldSince));
            heldSince = -1;
        } else if (inFlight && !t.in_flight && !sent && serial_queue_count(&p->a.tx, 0)) {
            heldSince = now;
        }
    }
    QVERIFY(p->idle());
    QVERIFY2(longestHold >= uint32_t(leastHold), qPrintable(QString("held %1 ms").arg(longestHold)));
    // the hold ends at the first step after the wait
    QVERIFY2(longestHold < SERIAL_TRANSPORT_TIMEOUT_MAX_MS + uint32_t(stepMs),
             qPrintable(QString("held %1 ms").arg(longestHold)));
    QCOMPARE(p->a.failed.size(), 0);
    QCOMPARE(int(p->b.state.resets), 0);
    QVector<QByteArray> got = p->b.received;   // a read answered twice arrives twice
    got.erase(std::unique(got.begin(), got.end()), got.end());
    QCOMPARE(got, expected);
}

// A is in the middle of a message when the peer resets the link (emptying
// A's queues) or A's owner empties the data queue; the transport forgets the
// message and reads nothing of it again; the next message goes out whole.
void TestLinkTransport::staleMessageIsForgotten_data()
{
    QTest::addColumn<bool>("peerReset");
    QTest::newRow("link reset from the peer") << true;
    QTest::newRow("owner emptied the queue") << false;
}

void TestLinkTransport::staleMessageIsForgotten()
{
    QFETCH(bool, peerReset);
    auto p = std::make_unique<Pair>();
    p->ab.rule = [](const QByteArray &f) { return sequenceOf(f) >= 1 ? Drop : Pass; };
    QVERIFY(p->a.send(1, 150));
    while (!p->a.t.in_flight || p->a.t.next != 1)
        p->tickOnce();
    p->tickOnce();
    QVERIFY(p->a.state.flags & SERIAL_LINK_AWAIT_ACK);
    if (peerReset) {
        LinkEnd peer;
        const uint8_t zero = 0;
        serial_send(&peer.tx, SERIAL_FRAME_RESET, 0x104, SERIAL_CMD_RESPONSE, 1, &zero, 0);
        p->ba.pending += peer.drainWire(0);
        p->a.deliver(p->ba);
        QCOMPARE(int(p->a.state.resets), 1);
        QCOMPARE(p->a.received.size(), 1);
    } else {
        serial_queue_reset(&p->a.tx, 0);
    }
    QCOMPARE(serial_transport_due_in(&p->a.t, p->now), 0u);
    p->ab.rule = nullptr;
    const int from = p->ab.log.size();
    QVERIFY(p->a.send(2, 10, 0, 0x102));
    QVERIFY(p->run());
    QCOMPARE(p->ab.dataSequences(from), QString("0"));
    QCOMPARE(p->b.received, QVector<QByteArray>{expectedMessage(2, 10, 0x102)});
    QCOMPARE(p->a.delivered, 1);
    QCOMPARE(int(p->a.state.flags & SERIAL_LINK_AWAIT_ACK), 0);
}

// B sends the first fragment of a message; its second fragment reaches A
// only after `healAt` ms (never: -1). A acknowledges at once but holds its
// own data frames while B's message is unfinished, at most
// SERIAL_TRANSPORT_PEER_HOLD_MS.
void TestLinkTransport::peerIncompleteHolds_data()
{
    QTest::addColumn<int>("healAt");
    QTest::newRow("peer finishes its message") << 300;
    QTest::newRow("peer goes silent") << -1;
}

void TestLinkTransport::peerIncompleteHolds()
{
    QFETCH(int, healAt);
    auto p = std::make_unique<Pair>();
    p->b.t.max_attempts = 1000;
    p->ba.rule = [&](const QByteArray &f) {
        return isData(f) && sequenceOf(f) == 1 && (healAt < 0 || int(p->now) < healAt) ? Drop : Pass;
    };
    QVERIFY(p->b.send(1, 100));
    p->tickOnce();
    QVERIFY(p->a.state.flags & SERIAL_LINK_PEER_INCOMPLETE);
    QVERIFY(p->a.send(2, 10));
    const uint32_t heldFrom = p->now;
    int peerDoneAt = -1;
    int sentAt = -1;
    while (sentAt < 0 && p->now < 3000) {
        const uint32_t now = p->now;
        p->ab.tick = p->ba.tick = p->tick++;
        const int before = p->ab.log.size();
        p->a.step(now);
        for (int i = before; i < p->ab.log.size(); ++i)
            if (isData(p->ab.log[i].second))
                sentAt = int(now);
        if (sentAt < 0 && now > heldFrom)
            QCOMPARE(serial_transport_due_in(&p->a.t, now), peerDoneAt >= 0 ? 0u : heldFrom + SERIAL_TRANSPORT_PEER_HOLD_MS - now);
        p->b.deliver(p->ab);
        p->b.step(now);
        p->a.deliver(p->ba);
        if (peerDoneAt < 0 && p->a.received.size() == 1)
            peerDoneAt = int(now);
        p->now += 10;
    }
    if (healAt >= 0) {
        QVERIFY(peerDoneAt >= healAt);
        QCOMPARE(sentAt, peerDoneAt + 10);   // the next step
    } else {
        QCOMPARE(peerDoneAt, -1);
        QCOMPARE(sentAt, int(heldFrom + SERIAL_TRANSPORT_PEER_HOLD_MS));
    }
    // B's first fragment was acknowledged in the next step all the same
    QVERIFY(!isData(p->ab.log[0].second));
    QCOMPARE(p->ab.log[0].first, 1);
}

// Frames flagged "no acknowledgement" leave the queue as they are written,
// one per step, and nothing waits for them, even when no answer ever comes.
void TestLinkTransport::noAckFramesAreNotWaitedFor()
{
    auto p = std::make_unique<Pair>();
    p->ba.rule = [](const QByteArray &) { return Drop; };
    QVERIFY(p->a.send(1, 150, SERIAL_FRAME_NOACK));
    QVERIFY(p->a.send(2, 10, SERIAL_FRAME_NOACK));
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(serial_transport_due_in(&p->a.t, p->now), 0u);
        p->tickOnce();
        QCOMPARE(int(serial_queue_count(&p->a.tx, 0)), 3 - k);
    }
    QCOMPARE(p->ab.dataSequences(), QString("0 1 2 0"));
    QVERIFY(!serial_transport_busy(&p->a.t));
    QCOMPARE(serial_transport_due_in(&p->a.t, p->now), 0xFFFFFFFFu);
    QCOMPARE(int(p->a.state.flags & SERIAL_LINK_AWAIT_ACK), 0);
    QCOMPARE(p->a.t.repeats, 0u);
    QCOMPARE(p->b.received, (QVector<QByteArray>{expectedMessage(1, 150), expectedMessage(2, 10)}));
}

void TestLinkTransport::dueInFollowsTheState()
{
    auto p = std::make_unique<Pair>();
    _zvo_transport_t &t = p->a.t;
    t.timeout_ms = 50;
    QVERIFY(!serial_transport_busy(&t));
    QCOMPARE(serial_transport_due_in(&t, 0), 0xFFFFFFFFu);
    QVERIFY(p->a.send(1, 10));
    QVERIFY(serial_transport_busy(&t));
    QCOMPARE(serial_transport_due_in(&t, 0), 0u);
    QCOMPARE(p->a.step(100), SERIAL_TX_WROTE);
    QVERIFY(serial_transport_busy(&t));
    QCOMPARE(serial_transport_due_in(&t, 100), 50u);
    QCOMPARE(serial_transport_due_in(&t, 130), 20u);
    QCOMPARE(serial_transport_due_in(&t, 150), 0u);
    QCOMPARE(p->a.step(120), 0);   // nothing to do before the time-out
    // B answers: its ACK is due at once, and once it is in, A's step is due.
    p->b.deliver(p->ab);
    QCOMPARE(serial_transport_due_in(&p->b.t, 120), 0u);
    QVERIFY(serial_transport_busy(&p->b.t));
    QCOMPARE(p->b.step(120), SERIAL_TX_WROTE);
    QVERIFY(!serial_transport_busy(&p->b.t));
    p->a.deliver(p->ba);
    QCOMPARE(serial_transport_due_in(&t, 120), 0u);
    QCOMPARE(p->a.step(120), SERIAL_TX_DELIVERED);
    QVERIFY(!serial_transport_busy(&t));
    QCOMPARE(serial_transport_due_in(&t, 120), 0xFFFFFFFFu);
    // The round trip of 20 ms makes the time-out 80 ms (four times it, above
    // the least time-out of 50 ms); a time-out repeats the frame, and the
    // repeat waits twice as long.
    QCOMPARE(serial_transport_timeout(&t), 80u);
    QVERIFY(p->a.send(2, 10));
    QCOMPARE(p->a.step(200), SERIAL_TX_WROTE);
    QCOMPARE(serial_transport_due_in(&t, 210), 70u);
    QCOMPARE(p->a.step(279), 0);
    QCOMPARE(p->a.step(280), SERIAL_TX_WROTE | SERIAL_TX_REPEATED);
    QCOMPARE(serial_transport_due_in(&t, 290), 150u);
    // the give-up is due when it comes before the next repeat
    t.give_up_ms = 230;
    QCOMPARE(serial_transport_due_in(&t, 290), 140u);
    QCOMPARE(p->a.step(429), 0);
    QCOMPARE(p->a.step(430), SERIAL_TX_FAILED);
}

// Both ends send many messages of every size over a line that loses,
// damages, repeats and cuts about one frame in fifty in both directions
// (fixed seeds). Every message arrives whole and in order; a message may
// arrive twice in a row (see recovery), never out of order, and none is
// given up.
void TestLinkTransport::randomFaultsLoseNothing_data()
{
    QTest::addColumn<uint>("seed");
    QTest::newRow("seed 1") << 1u;
    QTest::newRow("seed 2") << 2u;
    QTest::newRow("seed 20240611") << 20240611u;
}

void TestLinkTransport::randomFaultsLoseNothing()
{
    QFETCH(uint, seed);
    auto p = std::make_unique<Pair>();
    std::mt19937 rng(seed);
    auto faults = [&](const QByteArray &) {
        const int r = int(rng() % 1000);
        if (r < 8) return Drop;
        if (r < 12) return Spoil;
        if (r < 15) return Duplicate;
        if (r < 18) return Truncate;
        if (r < 20) return ToNak;
        if (r < 21) return WriteFails;
        return Pass;
    };
    p->ab.rule = faults;
    p->ba.rule = faults;
    const int perEnd = 1000;
    QVector<QByteArray> sent[2];
    int nextId = 0;
    for (int tick = 0; tick < 1000000; ++tick) {
        for (int e = 0; e < 2; ++e) {
            End &end = e ? p->b : p->a;
            if (sent[e].size() < perEnd && rng() % 4 == 0) {
                // mostly short messages, some of many frames; B answers briefly
                const int length = rng() % 5 == 0 ? int(rng() % (e ? 300 : 1500)) + 1 : int(rng() % 54) + 1;
                if (end.send(++nextId, length))
                    sent[e].append(expectedMessage(nextId, length));
            }
        }
        if (sent[0].size() == perEnd && sent[1].size() == perEnd && p->idle())
            break;
        p->tickOnce();
    }
    QVERIFY(p->idle());
    QCOMPARE(p->a.failed.size() + p->b.failed.size(), 0);
    for (int e = 0; e < 2; ++e) {
        QVector<QByteArray> got = e ? p->a.received : p->b.received;
        got.erase(std::unique(got.begin(), got.end()), got.end());
        QCOMPARE(got.size(), sent[e].size());
        for (int i = 0; i < got.size(); ++i)
            QCOMPARE(got[i], sent[e][i]);
    }
    // the faults did their work
    QVERIFY(p->a.t.repeats > 20 && p->b.t.repeats > 20);
    QVERIFY(p->a.t.restarts > 0 && p->b.t.restarts > 0);
    qDebug("repeats %u/%u, restarts %u/%u, duplicates %d/%d, simulated %u s", p->a.t.repeats, p->b.t.repeats,
           p->a.t.restarts, p->b.t.restarts, p->b.received.size() - sent[0].size(), p->a.received.size() - sent[1].size(),
           p->now / 1000);
}

QTEST_APPLESS_MAIN(TestLinkTransport)
#include "tst_linktransport.moc"
