// Ring queues, the awaiting-ACK rule and the drain.
#include "linkfixture.h"

#include <QtTest>

// Pushes numbered frames into the ring queues of a LinkEnd and checks counts, order and return
// values, then follows whole messages from one end to another. Queue 0 carries data frames and
// queue 1 control frames. The later tests pass sender.drainWire() bytes to receiver.receive() and
// read the result with serial_collect(). Each test builds its own LinkEnd, so no queue contents
// carry over between tests.
class TestLinkQueues : public QObject
{
    Q_OBJECT

private slots:
    void fullAtCapacityMinusOne();
    void wrapAroundKeepsCount();
    void peekVersusTake();
    void queueOneWithoutStorage();
    void takeForSendSetsAwaitingAck_data();
    void takeForSendSetsAwaitingAck();
    void drainThreeFrameMessageLeavesNext();
    void drainEmptyQueue();
    void drainOverlongMessageIsConsumedWhole();
};

// Stores n in the payload low byte first, so the tests can tell frames apart beyond 255: 1001 is
// stored as 0xE9, 0x03. The sequence byte stays 0.
static _zvo_serial_data_t frameNo(int n, uint8_t flags = 0)
{
    _zvo_serial_data_t f;
    std::memset(&f, 0, sizeof f);
    f.start = 0xA0;
    f.flags = flags;
    f.payload[0] = uint8_t(n);
    f.payload[1] = uint8_t(n >> 8);
    f.length_lo = 2;
    return f;
}

void TestLinkQueues::fullAtCapacityMinusOne()
{
    LinkEnd end;
    for (int i = 0; i < 63; ++i) {
        const _zvo_serial_data_t f = frameNo(i);
        QCOMPARE(serial_queue_push(&end.tx, &f, 0), 1);
    }
    QCOMPARE(int(serial_queue_count(&end.tx, 0)), 63);
    QCOMPARE(int(serial_queue_free(&end.tx, 0)), 0);
    const _zvo_serial_data_t extra = frameNo(99);
    // A full queue refuses the push with 0. Taking one frame frees exactly one slot, so the same
    // push then succeeds and the queue is full again.
    QCOMPARE(serial_queue_push(&end.tx, &extra, 0), 0);
    QVERIFY(serial_queue_get(&end.tx, 0, 0));
    QCOMPARE(serial_queue_push(&end.tx, &extra, 0), 1);
    QCOMPARE(int(serial_queue_free(&end.tx, 0)), 0);
}

void TestLinkQueues::wrapAroundKeepsCount()
{
    LinkEnd end;
    int next = 0;
    for (int i = 0; i < 70; ++i) {
        _zvo_serial_data_t f = frameNo(i);
        QCOMPARE(serial_queue_push(&end.tx, &f, 1), 1);
        // Reusing f here also shows that a push copies the frame: if the queue kept a pointer, the
        // first frame taken below would read i + 1000 instead of i.
        f = frameNo(i + 1000);
        QCOMPARE(serial_queue_push(&end.tx, &f, 1), 1);
        const _zvo_serial_data_t *got = serial_queue_get(&end.tx, 0, 1);
        QVERIFY(got);
        const int n = got->payload[0] | (got->payload[1] << 8);
        QCOMPARE(n, next);
        // Steps through the order of the pushes: 0, 1000, 1, 1001, 2 and so on. This works because
        // i stays below 1000.
        next = (next < 1000) ? next + 1000 : next - 999;
        got = serial_queue_get(&end.tx, 0, 1);
        QCOMPARE(got->payload[0] | (got->payload[1] << 8), next);
        next = (next < 1000) ? next + 1000 : next - 999;
        QCOMPARE(int(serial_queue_count(&end.tx, 1)), 0);
    }
    // 140 frames have passed through by now, so indices still below 15 must have wrapped.
    QVERIFY(end.tx.write1 < 15 && end.tx.read1 < 15);
    QCOMPARE(int(serial_queue_reset(&end.tx, 1)), 0);
    QCOMPARE(int(end.tx.write1), 0);
}

void TestLinkQueues::peekVersusTake()
{
    LinkEnd end;
    const _zvo_serial_data_t a = frameNo(1), b = frameNo(2);
    serial_queue_push(&end.tx, &a, 0);
    serial_queue_push(&end.tx, &b, 0);
    _zvo_serial_data_t *p1 = serial_queue_get(&end.tx, 1, 0);
    _zvo_serial_data_t *p2 = serial_queue_get(&end.tx, 1, 0);
    QCOMPARE(p1, p2);
    QCOMPARE(int(serial_queue_count(&end.tx, 0)), 2);
    // The take returns the very slot both peeks returned; only then does the next take reach frame
    // 2.
    QCOMPARE(serial_queue_get(&end.tx, 0, 0), p1);
    QCOMPARE(int(serial_queue_get(&end.tx, 0, 0)->payload[0]), 2);
    QVERIFY(!serial_queue_get(&end.tx, 0, 0));
}

void TestLinkQueues::queueOneWithoutStorage()
{
    LinkEnd end;
    const _zvo_serial_data_t f = frameNo(1);
    // The receive side has no storage for queue 1, so it must act as both full and empty: push
    // fails, get returns null, count and free are 0.
    QCOMPARE(serial_queue_push(&end.rx, &f, 1), 0);
    QVERIFY(!serial_queue_get(&end.rx, 0, 1));
    QCOMPARE(int(serial_queue_count(&end.rx, 1)), 0);
    QCOMPARE(int(serial_queue_free(&end.rx, 1)), 0);
}

void TestLinkQueues::takeForSendSetsAwaitingAck_data()
{
    QTest::addColumn<int>("queue");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("awaiting");
    QTest::newRow("data frame") << 0 << 0x00 << true;
    QTest::newRow("data frame with reset") << 0 << 0x01 << true;
    QTest::newRow("data frame, more fragments") << 0 << 0x40 << true;
    // Flag 0x10 or 0x80, or queue 1, rules out waiting for an ACK; 0x01 and 0x40 make no
    // difference.
    QTest::newRow("no-ack frame") << 0 << 0x10 << false;
    QTest::newRow("control frame in data queue") << 0 << 0x80 << false;
    QTest::newRow("control queue") << 1 << 0x00 << false;
}

void TestLinkQueues::takeForSendSetsAwaitingAck()
{
    QFETCH(int, queue);
    QFETCH(int, flags);
    QFETCH(bool, awaiting);
    LinkEnd end;
    const _zvo_serial_data_t f = frameNo(1, uint8_t(flags));
    serial_queue_push(&end.tx, &f, uint8_t(queue));
    QVERIFY(serial_take_for_send(&end.tx, 1, uint8_t(queue)));
    QCOMPARE(bool(serial_link_flags() & SERIAL_LINK_AWAIT_ACK), awaiting);
    QCOMPARE(int(serial_queue_count(&end.tx, uint8_t(queue))), 1);   // peek kept it
    // Clearing the flag makes the next check prove that the take sets it itself, rather than
    // finding it left over from the peek.
    serial_link_set_flags(0);
    QVERIFY(serial_take_for_send(&end.tx, 0, uint8_t(queue)));
    QCOMPARE(bool(serial_link_flags() & SERIAL_LINK_AWAIT_ACK), awaiting);
    QVERIFY(!serial_take_for_send(&end.tx, 0, uint8_t(queue)));
}

void TestLinkQueues::drainThreeFrameMessageLeavesNext()
{
    LinkEnd sender;
    LinkEnd receiver;
    uint8_t data[150];
    // 150 descending values are all different, so a lost or swapped fragment shows in the
    // comparison.
    for (int i = 0; i < 150; ++i)
        data[i] = uint8_t(255 - i);
    serial_send(&sender.tx, 0, 0x202, 15, 150, data, 0);
    const uint8_t b = 4;
    serial_send(&sender.tx, 0, 0x102, 15, 1, &b, 0);
    QByteArray wire = sender.drainWire(0);
    QCOMPARE(receiver.receive(wire), SERIAL_EVENT_MESSAGE);
    // Three frames of the long message plus one of the short. Collecting returns the 4-byte header
    // too, hence 154 and later 5.
    QCOMPARE(int(serial_queue_count(&receiver.rx, 0)), 4);
    QVERIFY(serial_queue_has_message(&receiver.rx));
    uint8_t buf[2048];
    QCOMPARE(int(serial_collect(&receiver.rx, buf, sizeof buf)), 154);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buf) + 4, 150), QByteArray(reinterpret_cast<char *>(data), 150));
    QCOMPARE(int(serial_queue_count(&receiver.rx, 0)), 1);
    QCOMPARE(int(serial_collect(&receiver.rx, buf, sizeof buf)), 5);
    QCOMPARE(int(buf[4]), 4);
    QVERIFY(!serial_queue_has_message(&receiver.rx));
}

void TestLinkQueues::drainEmptyQueue()
{
    LinkEnd end;
    uint8_t buf[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    QCOMPARE(int(serial_collect(&end.rx, buf, sizeof buf)), 0);
    // With nothing to collect, the buffer must stay as it was.
    QCOMPARE(int(buf[0]), 1);
}

void TestLinkQueues::drainOverlongMessageIsConsumedWhole()
{
    LinkEnd sender;
    LinkEnd receiver;
    QByteArray data(3000, 'x');
    serial_send(&sender.tx, 0, 0x201, 15, 3000, reinterpret_cast<const uint8_t *>(data.constData()), 0);
    const uint8_t b = 2;
    serial_send(&sender.tx, 0, 0x102, 15, 1, &b, 0);
    QByteArray wire = sender.drainWire(0);
    QCOMPARE(receiver.receive(wire), SERIAL_EVENT_MESSAGE);
    // a guard area behind the 2048-byte buffer must stay untouched
    QByteArray buf(2048 + 64, char(0x5A));
    QCOMPARE(int(serial_collect(&receiver.rx, reinterpret_cast<uint8_t *>(buf.data()), 2048)),
             int(SERIAL_COLLECT_OVERFLOW));
    QCOMPARE(buf.mid(2048), QByteArray(64, char(0x5A)));
    // The 3004-byte message does not fit, yet its frames must leave the queue; otherwise the next
    // collect would meet it again instead of returning the 5-byte message.
    QCOMPARE(int(serial_queue_count(&receiver.rx, 0)), 1);
    QCOMPARE(int(serial_collect(&receiver.rx, reinterpret_cast<uint8_t *>(buf.data()), 2048)), 5);
}

// These tests need no application object or event loop. The moc include is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestLinkQueues)
#include "tst_linkqueues.moc"
