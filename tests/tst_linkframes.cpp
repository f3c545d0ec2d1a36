// Frames, checks, sending and receiving.
#include "linkfixture.h"

#include <QRandomGenerator>
#include <QtTest>
#include <zlib.h>

class TestLinkFrames : public QObject
{
    Q_OBJECT

private slots:
    void crcGoldenValues();
    void crcMatchesZlib();
    void sendGoldenFrames_data();
    void sendGoldenFrames();
    void sendTwoFrameExample();
    void messageSplitting_data();
    void messageSplitting();
    void emptyMessageQueuesNothing();
    void fullQueueRefusesWholeMessage();
    void receiveRoundTrip_data();
    void receiveRoundTrip();
    void startByteInsidePayloadIsData();
    void overlongLengthFieldIsAbandoned();
    void frameSplitAcrossChunks();
    void bytesBetweenFramesAreSkipped();
    void badCheckQueuesNakAndRollsBack();
    void ackBetweenFragmentsKeepsChain();
    void controlFramesSetFlags_data();
    void controlFramesSetFlags();
    void noAckFlagSuppressesAck();
    void linkResetEmptiesAllQueues();
    void chunkIsZeroedThroughLastFrame();
    void lastEventOfChunkIsReturned();
    void unfinishedMessageIsDroppedOnNewMessage();
    void receiveQueueFullDropsWholeMessage();
    void noiseNeverBreaksTheReceiver();
    void textAndResync_data();
    void textAndResync();
    void textSinkSurvivesLinkReset();
};

static QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

void TestLinkFrames::crcGoldenValues()
{
    QCOMPARE(serial_crc32(reinterpret_cast<const uint8_t *>("abc"), 3, SERIAL_CRC_SEED), 0xB01BF04Bu);
    QCOMPARE(serial_crc32(reinterpret_cast<const uint8_t *>("x"), 0, SERIAL_CRC_SEED), SERIAL_CRC_SEED);
    QCOMPARE(serial_crc32(nullptr, 0, 0x12345678u), 0x12345678u);
}

void TestLinkFrames::crcMatchesZlib()
{
    QRandomGenerator rng(20130830);
    QByteArray buf(70000, Qt::Uninitialized);
    for (int round = 0; round < 300; ++round) {
        const int len = round < 20 ? round : rng.bounded(70000);
        const int offset = rng.bounded(8);   // unaligned starts too
        for (int i = 0; i < len + offset && i < buf.size(); ++i)
            buf[i] = static_cast<char>(rng.generate());
        const int n = qMin(len, buf.size() - offset);
        const uint32_t seed = round % 3 == 0 ? SERIAL_CRC_SEED : rng.generate();
        const auto *p = reinterpret_cast<const uint8_t *>(buf.constData()) + offset;
        QCOMPARE(serial_crc32(p, static_cast<size_t>(n), seed),
                 static_cast<uint32_t>(crc32(seed, p, static_cast<uInt>(n))));
    }
}

void TestLinkFrames::sendGoldenFrames_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("object");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("queue");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("profile select 0x102") << 0 << 0x102 << 1 << 0 << hex("02") << hex("A000000005DD8E1021000102");
    QTest::newRow("ACK") << 0x80 << 0xFFF << 15 << 1 << hex("01") << hex("A0008000051290FFFF000101");
    QTest::newRow("NAK") << 0x80 << 0xFFF << 15 << 1 << hex("02") << hex("A000800005432AFFFF000102");
}

void TestLinkFrames::sendGoldenFrames()
{
    QFETCH(int, flags);
    QFETCH(int, object);
    QFETCH(int, command);
    QFETCH(int, queue);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, wire);
    LinkEnd end;
    QCOMPARE(serial_send(&end.tx, uint8_t(flags), uint16_t(object), uint8_t(command), uint16_t(data.size()),
                         reinterpret_cast<const uint8_t *>(data.constData()), uint8_t(queue)), 1);
    QCOMPARE(end.drainWire(uint8_t(queue)).toHex(), wire.toHex());
    // the record behind the payload stays zero
    const _zvo_serial_data_t &f = queue ? end.txStore1[0] : end.txStore0[0];
    for (int i = serial_frame_payload_length(&f); i < int(SERIAL_MAX_PAYLOAD); ++i)
        QCOMPARE(int(f.payload[i]), 0);
}

void TestLinkFrames::sendTwoFrameExample()
{
    LinkEnd end;
    uint8_t data[56];
    for (int i = 0; i < 56; ++i)
        data[i] = uint8_t(i);
    QCOMPARE(serial_send(&end.tx, 0, 0x106, 2, 56, data, 0), 1);
    const QVector<QByteArray> frames = end.peekFrames(0);
    QCOMPARE(frames.size(), 2);
    const _zvo_serial_data_t &a = end.txStore0[0];
    const _zvo_serial_data_t &b = end.txStore0[1];
    QCOMPARE(int(a.sequence), 0);
    QCOMPARE(int(a.flags), 0x40);
    QCOMPARE(int(serial_frame_payload_length(&a)), 56);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(a.payload), 4).toHex(), QByteArray("10620038"));
    QCOMPARE(int(a.payload[4]), 0);
    QCOMPARE(int(a.payload[55]), 51);
    QCOMPARE((a.check_hi << 8) | a.check_lo, 0x74A9);
    QCOMPARE(serial_crc32(a.payload, 56, SERIAL_CRC_SEED), 0x740474A9u);
    QCOMPARE(int(b.sequence), 1);
    QCOMPARE(int(b.flags), 0);
    QCOMPARE(int(serial_frame_payload_length(&b)), 4);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(b.payload), 4).toHex(), QByteArray("34353637"));
    QCOMPARE((b.check_hi << 8) | b.check_lo, 0x45C9);
    QCOMPARE(serial_crc32(b.payload, 4, 0x740474A9u), 0x1D9345C9u);
}

void TestLinkFrames::messageSplitting_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QVector<int>>("dataPerFrame");
    QTest::newRow("54") << 54 << QVector<int>{54};
    QTest::newRow("55") << 55 << QVector<int>{51, 4};
    QTest::newRow("58") << 58 << QVector<int>{54, 4};
    QTest::newRow("59") << 59 << QVector<int>{54, 5};
    QTest::newRow("112") << 112 << QVector<int>{54, 58};
    QTest::newRow("113") << 113 << QVector<int>{54, 58, 1};
    QTest::newRow("1") << 1 << QVector<int>{1};
    QVector<int> longest{54};   // 3650 bytes fill 63 frames, the most a queue holds
    for (int rest = 3650 - 54; rest > 0; rest -= 58)
        longest << qMin(rest, 58);
    QTest::newRow("3650") << 3650 << longest;
}

void TestLinkFrames::messageSplitting()
{
    QFETCH(int, length);
    QFETCH(QVector<int>, dataPerFrame);
    LinkEnd end;
    QByteArray data(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        data[i] = char(i * 7 + 1);
    QCOMPARE(int(serial_frames_needed(uint16_t(length))), dataPerFrame.size());
    QCOMPARE(serial_send(&end.tx, 0, 0x201, 2, uint16_t(length), reinterpret_cast<const uint8_t *>(data.constData()), 0), 1);
    QCOMPARE(int(serial_queue_count(&end.tx, 0)), dataPerFrame.size());
    QByteArray rebuilt;
    uint32_t seed = SERIAL_CRC_SEED;
    for (int k = 0; k < dataPerFrame.size(); ++k) {
        const _zvo_serial_data_t *f = serial_queue_get(&end.tx, 0, 0);
        QVERIFY(f);
        const bool last = k == dataPerFrame.size() - 1;
        QCOMPARE(int(f->sequence), k);
        QCOMPARE(bool(f->flags & SERIAL_FRAME_MORE), !last);
        const int header = k == 0 ? 4 : 0;
        QCOMPARE(int(serial_frame_payload_length(f)), dataPerFrame[k] + header);
        const uint32_t crc = serial_crc32(f->payload, serial_frame_payload_length(f), seed);
        QCOMPARE((f->check_hi << 8) | f->check_lo, int(crc & 0xFFFF));
        seed = crc;
        rebuilt.append(reinterpret_cast<const char *>(f->payload) + header, dataPerFrame[k]);
    }
    QCOMPARE(rebuilt, data);
}

void TestLinkFrames::emptyMessageQueuesNothing()
{
    LinkEnd end;
    QCOMPARE(serial_send(&end.tx, 0, 1, 0, 0, nullptr, 0), 1);
    QCOMPARE(int(serial_queue_count(&end.tx, 0)), 0);
}

void TestLinkFrames::fullQueueRefusesWholeMessage()
{
    LinkEnd end;
    uint8_t data[200] = {};
    // 60 one-frame messages leave 3 free slots; a 4-frame message does not fit.
    for (int i = 0; i < 60; ++i)
        QCOMPARE(serial_send(&end.tx, 0, 1, 0, 1, data, 0), 1);
    QCOMPARE(serial_send(&end.tx, 0, 0x201, 2, 200, data, 0), 0);
    QCOMPARE(int(serial_queue_count(&end.tx, 0)), 60);
    QCOMPARE(serial_send(&end.tx, 0, 0x201, 2, 150, data, 0), 1);   // 3 frames fit exactly
    QCOMPARE(int(serial_queue_count(&end.tx, 0)), 63);
    QCOMPARE(serial_send(&end.tx, 0, 1, 0, 1, data, 0), 0);
    // the control queue holds 14
    for (int i = 0; i < 14; ++i)
        QCOMPARE(serial_send(&end.tx, 0x80, 0xFFF, 15, 1, data, 1), 1);
    QCOMPARE(serial_send(&end.tx, 0x80, 0xFFF, 15, 1, data, 1), 0);
}

// Sends a message from one end and feeds its frames to the other; checks the
// event, the ACKs and the drained message.
void TestLinkFrames::receiveRoundTrip_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("flags");
    QTest::newRow("one byte") << 1 << 0;
    QTest::newRow("one full frame") << 54 << 0;
    QTest::newRow("two frames") << 56 << 0;
    QTest::newRow("2044 bytes, 36 frames") << 2044 << 0;
    QTest::newRow("no ack") << 100 << 0x10;
}

void TestLinkFrames::receiveRoundTrip()
{
    QFETCH(int, length);
    QFETCH(int, flags);
    LinkEnd sender;
    LinkEnd receiver;
    QByteArray data(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        data[i] = char(0xA0 ^ i);
    QCOMPARE(serial_send(&sender.tx, uint8_t(flags), 0x203, 15, uint16_t(length), reinterpret_cast<const uint8_t *>(data.constData()), 0), 1);
    const int frames = serial_queue_count(&sender.tx, 0);
    int event = -1;
    QByteArray acks;
    for (int k = 0; k < frames; ++k) {
        QByteArray wire = wireOf(serial_queue_get(&sender.tx, 0, 0));
        event = receiver.receive(wire);
        QCOMPARE(event, k == frames - 1 ? SERIAL_EVENT_MESSAGE : SERIAL_EVENT_NONE);
        QCOMPARE(bool(serial_link_flags() & SERIAL_LINK_PEER_INCOMPLETE), k != frames - 1);
        acks += receiver.drainWire(1);
    }
    QCOMPARE(acks, flags & 0x10 ? QByteArray() : hex("A0008000051290FFFF000101").repeated(frames));
    uint8_t buf[2048];
    QCOMPARE(int(serial_collect(&receiver.rx, buf, sizeof buf)), length + 4);
    QCOMPARE(int(serial_message_object(buf)), 0x203);
    QCOMPARE(int(serial_message_command(buf)), 15);
    QCOMPARE(int(serial_message_length(buf)), length);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buf) + 4, length), data);
}

void TestLinkFrames::startByteInsidePayloadIsData()
{
    LinkEnd end;
    const uint8_t data[3] = { 0xA0, 0xA0, 0x01 };
    serial_send(&end.tx, 0, 0x104, 15, 3, data, 0);
    QByteArray wire = end.drainWire(0);
    QCOMPARE(end.receive(wire), SERIAL_EVENT_MESSAGE);
    uint8_t buf[64];
    QCOMPARE(int(serial_collect(&end.rx, buf, sizeof buf)), 7);
    QCOMPARE(int(buf[4]), 0xA0);
    QCOMPARE(int(buf[5]), 0xA0);
}

void TestLinkFrames::overlongLengthFieldIsAbandoned()
{
    LinkEnd end;
    // length 59: abandoned at the 7th byte, no NAK; the next frame is read normally
    QByteArray bad = hex("A00000003B0000");
    QByteArray good = hex("A000000005DD8E1021000102");
    QByteArray wire = bad + good;
    QCOMPARE(end.receive(wire), SERIAL_EVENT_MESSAGE);
    QCOMPARE(int(serial_queue_count(&end.tx, 1)), 1);   // the ACK only
    QCOMPARE(int(serial_queue_count(&end.rx, 0)), 1);
    QVERIFY(!(serial_link_flags() & SERIAL_LINK_IN_FRAME));
    // a 0xA0 right behind the bad header starts a frame again
    LinkEnd second;
    QByteArray wire2 = hex("A00000FF000000") + good;
    QCOMPARE(second.receive(wire2), SERIAL_EVENT_MESSAGE);
}

void TestLinkFrames::frameSplitAcrossChunks()
{
    const QByteArray good = hex("A000000005DD8E1021000102");
    for (int cut = 1; cut < good.size(); ++cut) {
        LinkEnd end;
        QByteArray a = good.left(cut);
        QByteArray b = good.mid(cut);
        QCOMPARE(end.receive(a), SERIAL_EVENT_NONE);
        QCOMPARE(a, good.left(cut));   // nothing completed: left as it was
        QVERIFY(serial_link_flags() & SERIAL_LINK_IN_FRAME);
        QCOMPARE(end.receive(b), SERIAL_EVENT_MESSAGE);
        QCOMPARE(int(serial_queue_count(&end.rx, 0)), 1);
    }
}

void TestLinkFrames::bytesBetweenFramesAreSkipped()
{
    LinkEnd end;
    const QByteArray good = hex("A000000005DD8E1021000102");
    QByteArray wire = QByteArray("hello\r\n") + good + QByteArray("abc") + good + QByteArray("tail");
    QCOMPARE(end.receive(wire), SERIAL_EVENT_MESSAGE);
    QCOMPARE(int(serial_queue_count(&end.rx, 0)), 2);
    QCOMPARE(wire.right(4), QByteArray("tail"));
}

void TestLinkFrames::badCheckQueuesNakAndRollsBack()
{
    LinkEnd sender;
    LinkEnd receiver;
    uint8_t data[80];
    for (int i = 0; i < 80; ++i)
        data[i] = uint8_t(i);
    serial_send(&sender.tx, 0, 0x201, 15, 80, data, 0);
    QByteArray first = wireOf(serial_queue_get(&sender.tx, 0, 0));
    QByteArray second = wireOf(serial_queue_get(&sender.tx, 0, 0));
    QCOMPARE(receiver.receive(first), SERIAL_EVENT_NONE);
    receiver.drainWire(1);
    QByteArray damaged = second;
    damaged[9] = char(damaged[9] ^ 0x01);
    QCOMPARE(receiver.receive(damaged), SERIAL_EVENT_NAK);
    QCOMPARE(receiver.drainWire(1), hex("A000800005432AFFFF000102"));
    QCOMPARE(int(serial_queue_count(&receiver.rx, 0)), 1);
    // the repeated frame passes against the same seed
    QByteArray again = second;
    QCOMPARE(receiver.receive(again), SERIAL_EVENT_MESSAGE);
    uint8_t buf[256];
    QCOMPARE(int(serial_collect(&receiver.rx, buf, sizeof buf)), 84);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buf) + 4, 80), QByteArray(reinterpret_cast<char *>(data), 80));
}

void TestLinkFrames::ackBetweenFragmentsKeepsChain()
{
    LinkEnd sender;
    LinkEnd receiver;
    uint8_t data[56];
    for (int i = 0; i < 56; ++i)
        data[i] = uint8_t(i);
    serial_send(&sender.tx, 0, 0x106, 2, 56, data, 0);
    QByteArray wire = wireOf(serial_queue_get(&sender.tx, 0, 0));
    wire += hex("A0008000051290FFFF000101");
    wire += wireOf(serial_queue_get(&sender.tx, 0, 0));
    receiver.use();
    serial_link_set_flags(SERIAL_LINK_AWAIT_ACK);
    QCOMPARE(receiver.receive(wire), SERIAL_EVENT_MESSAGE);
    QVERIFY(!(serial_link_flags() & SERIAL_LINK_AWAIT_ACK));
    QCOMPARE(int(serial_queue_count(&receiver.rx, 0)), 2);
    QCOMPARE(int(serial_queue_count(&receiver.tx, 1)), 2);   // both data frames ACKed, never the ACK
}

void TestLinkFrames::controlFramesSetFlags_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("event");
    QTest::addColumn<int>("flagsAfter");
    QTest::addColumn<int>("naks");
    QTest::newRow("ACK clears awaiting") << hex("A0008000051290FFFF000101") << 1 << 0 << 0;
    QTest::newRow("NAK keeps awaiting") << hex("A000800005432AFFFF000102") << 2 << (0x01 | 0x08) << 1;
}

void TestLinkFrames::controlFramesSetFlags()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, event);
    QFETCH(int, flagsAfter);
    QFETCH(int, naks);
    LinkEnd end;
    serial_link_set_flags(SERIAL_LINK_AWAIT_ACK);
    QCOMPARE(end.receive(frame), event);
    QCOMPARE(int(serial_link_flags()), flagsAfter);
    QCOMPARE(int(end.state.naks), naks);
    QCOMPARE(int(serial_queue_count(&end.tx, 1)), 0);
    QCOMPARE(int(serial_queue_count(&end.rx, 0)), 0);
}

void TestLinkFrames::noAckFlagSuppressesAck()
{
    LinkEnd sender;
    LinkEnd receiver;
    const uint8_t zero = 0;
    serial_send(&sender.tx, 0x10, 0x104, 0, 1, &zero, 0);
    QByteArray wire = sender.drainWire(0);
    QCOMPARE(receiver.receive(wire), SERIAL_EVENT_MESSAGE);
    QCOMPARE(int(serial_queue_count(&receiver.tx, 1)), 0);
}

void TestLinkFrames::linkResetEmptiesAllQueues()
{
    LinkEnd sender;
    LinkEnd receiver;
    uint8_t data[4] = {};
    // fill all three used queues of the receiving end
    serial_send(&receiver.tx, 0, 2, 0, 1, data, 0);
    serial_send(&receiver.tx, 0x80, 0xFFF, 15, 1, data, 1);
    serial_send(&sender.tx, 0, 0x104, 15, 4, data, 0);
    QByteArray old = sender.drainWire(0);
    receiver.receive(old);
    receiver.use();
    serial_link_set_flags(SERIAL_LINK_AWAIT_ACK | SERIAL_LINK_NAK_RECEIVED);
    QCOMPARE(int(serial_queue_count(&receiver.rx, 0)), 1);
    _zvo_subscription_t subs[2];
    serial_sub_init(2, subs);
    QCOMPARE(serial_sub_add(0x104, 10, nullptr), SERIAL_DISPATCH_SUB_ADDED);

    const uint8_t zero = 0;
    serial_send(&sender.tx, 0x01, 1, 0, 1, &zero, 0);
    QByteArray reset = sender.drainWire(0);
    QCOMPARE(receiver.receive(reset), SERIAL_EVENT_MESSAGE);
    QCOMPARE(int(serial_queue_count(&receiver.rx, 0)), 1);   // only the reset message itself
    QCOMPARE(int(serial_queue_count(&receiver.tx, 0)), 0);
    QCOMPARE(int(serial_queue_count(&receiver.tx, 1)), 1);   // its ACK
    QCOMPARE(int(serial_link_flags()), int(SERIAL_LINK_NAK_RECEIVED));
    QCOMPARE(int(receiver.state.resets), 1);
    QCOMPARE(int(subs[0].id), int(SERIAL_OBJECT_FREE));
    uint8_t buf[16];
    QCOMPARE(int(serial_collect(&receiver.rx, buf, sizeof buf)), 5);
    QCOMPARE(int(serial_message_object(buf)), 1);
}

void TestLinkFrames::chunkIsZeroedThroughLastFrame()
{
    LinkEnd end;
    const QByteArray good = hex("A000000005DD8E1021000102");
    QByteArray chunk = QByteArray("ab") + good + QByteArray("xyz") + good.left(5);
    QCOMPARE(end.receive(chunk), SERIAL_EVENT_MESSAGE);
    const int zeroed = 2 + good.size();
    QCOMPARE(chunk.left(zeroed), QByteArray(zeroed, '\0'));
    QCOMPARE(chunk.mid(zeroed), QByteArray("xyz") + good.left(5));
    // a bad frame is zeroed too
    LinkEnd other;
    QByteArray bad = QByteArray("q") + hex("A000000005DD8F1021000102") + QByteArray("r");
    QCOMPARE(other.receive(bad), SERIAL_EVENT_NAK);
    QCOMPARE(bad, QByteArray(13, '\0') + QByteArray("r"));
}

void TestLinkFrames::lastEventOfChunkIsReturned()
{
    LinkEnd end;
    const QByteArray msg = hex("A000000005DD8E1021000102");
    const QByteArray ack = hex("A0008000051290FFFF000101");
    QByteArray a = msg + ack;
    QCOMPARE(end.receive(a), SERIAL_EVENT_ACK);
    QByteArray b = ack + msg;
    QCOMPARE(end.receive(b), SERIAL_EVENT_MESSAGE);
    QByteArray c("no frames here");
    QCOMPARE(end.receive(c), SERIAL_EVENT_NONE);
    QCOMPARE(c, QByteArray("no frames here"));
}

void TestLinkFrames::unfinishedMessageIsDroppedOnNewMessage()
{
    LinkEnd sender;
    LinkEnd receiver;
    uint8_t big[150];
    for (int i = 0; i < 150; ++i)
        big[i] = uint8_t(i);
    serial_send(&sender.tx, 0, 0x201, 15, 150, big, 0);   // three frames
    QByteArray f0 = wireOf(serial_queue_get(&sender.tx, 0, 0));
    QByteArray f1 = wireOf(serial_queue_get(&sender.tx, 0, 0));
    serial_queue_get(&sender.tx, 0, 0);                    // the last frame is lost
    QCOMPARE(receiver.receive(f0), SERIAL_EVENT_NONE);
    QCOMPARE(receiver.receive(f1), SERIAL_EVENT_NONE);
    QCOMPARE(int(serial_queue_count(&receiver.rx, 0)), 2);

    const uint8_t one = 7;
    serial_send(&sender.tx, 0, 0x102, 15, 1, &one, 0);
    QByteArray next = sender.drainWire(0);
    QCOMPARE(receiver.receive(next), SERIAL_EVENT_MESSAGE);
    QCOMPARE(int(serial_queue_count(&receiver.rx, 0)), 1);
    QVERIFY(!(serial_link_flags() & SERIAL_LINK_PEER_INCOMPLETE));
    uint8_t buf[2048];
    QCOMPARE(int(serial_collect(&receiver.rx, buf, sizeof buf)), 5);
    QCOMPARE(int(serial_message_object(buf)), 0x102);
    QCOMPARE(int(buf[4]), 7);
}

void TestLinkFrames::receiveQueueFullDropsWholeMessage()
{
    LinkEnd sender;
    LinkEnd receiver;
    const uint8_t one = 1;
    // 62 small messages leave one free slot
    for (int i = 0; i < 62; ++i) {
        serial_send(&sender.tx, 0, 0x104, 15, 1, &one, 0);
        QByteArray w = sender.drainWire(0);
        QCOMPARE(receiver.receive(w), SERIAL_EVENT_MESSAGE);
        receiver.drainWire(1);
    }
    uint8_t data[120] = {};
    serial_send(&sender.tx, 0, 0x201, 15, 120, data, 0);   // three frames: the second finds no room
    QByteArray w = sender.drainWire(0);
    QCOMPARE(receiver.receive(w), SERIAL_EVENT_NONE);
    QCOMPARE(int(serial_queue_count(&receiver.tx, 1)), 3);   // still acknowledged
    QCOMPARE(int(serial_queue_count(&receiver.rx, 0)), 62);        // no fragment left behind
    uint8_t buf[2048];
    for (int i = 0; i < 62; ++i)
        QCOMPARE(int(serial_collect(&receiver.rx, buf, sizeof buf)), 5);
    QCOMPARE(int(serial_collect(&receiver.rx, buf, sizeof buf)), 0);
}

// Random bytes in random chunks: whatever they hold, the queues stay within
// their bounds, and once 65 quiet bytes have passed the next message arrives
// whole.
void TestLinkFrames::noiseNeverBreaksTheReceiver()
{
    QRandomGenerator rng(4711);
    LinkEnd sender;
    LinkEnd receiver;
    uint8_t data[120];
    for (int i = 0; i < 120; ++i)
        data[i] = uint8_t(i * 3);
    uint8_t buf[2048];
    for (int round = 0; round < 200; ++round) {
        QByteArray noise(rng.bounded(1, 400), Qt::Uninitialized);
        for (char &c : noise)
            c = char(rng.bounded(4) == 0 ? 0xA0 : rng.generate());
        int at = 0;
        while (at < noise.size()) {
            QByteArray chunk = noise.mid(at, rng.bounded(1, 70));
            at += chunk.size();
            receiver.receive(chunk);
            QVERIFY(serial_queue_count(&receiver.rx, 0) <= 63);
            QVERIFY(serial_queue_count(&receiver.tx, 1) <= 14);
            while (serial_queue_has_message(&receiver.rx))
                serial_collect(&receiver.rx, buf, sizeof buf);
            receiver.drainWire(1);
        }
        QByteArray quiet(65, '\x55');
        receiver.receive(quiet);
        receiver.drainWire(1);
        serial_send(&sender.tx, 0, 0x203, 15, 120, data, 0);
        QByteArray wire = sender.drainWire(0);
        QCOMPARE(receiver.receive(wire), SERIAL_EVENT_MESSAGE);
        QCOMPARE(int(serial_collect(&receiver.rx, buf, sizeof buf)), 124);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(buf) + 4, 120), QByteArray(reinterpret_cast<char *>(data), 120));
        QCOMPARE(int(serial_queue_count(&receiver.rx, 0)), 0);   // nothing of the noise left behind
        receiver.drainWire(1);
    }
}

static void collectText(const uint8_t *bytes, size_t length, void *user)
{
    QVERIFY(length > 0);
    static_cast<QByteArray *>(user)->append(reinterpret_cast<const char *>(bytes), int(length));
}

// A stream of text and frames, fed whole, in two chunks cut at every
// position, and byte by byte: the text sink gets exactly the text, in order,
// and the frames are taken as the row says (bad ones answered with a NAK).
void TestLinkFrames::textAndResync_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("messages");
    QTest::addColumn<int>("naks");
    const QByteArray good = hex("A000000005DD8E1021000102");
    const QByteArray a0 = QByteArray("\xC3\xA0");   // UTF-8 "a grave"
    QTest::newRow("text, frame, text") << QByteArray("status ok\n") + good + QByteArray("rpm 900\n")
                                       << QByteArray("status ok\nrpm 900\n") << 1 << 0;
    QTest::newRow("text between two frames") << good + QByteArray("x") + good << QByteArray("x") << 2 << 0;
    // A 0xA0 of text followed by 0..7 more text bytes, then a frame: the
    // abandoned header's bytes are text, the frame inside it is found.
    const QByteArray tail("\nabcdefg");
    for (int k = 0; k <= tail.size(); ++k) {
        const QByteArray text = QByteArray("voil") + a0 + tail.left(k);
        QTest::newRow(qPrintable(QStringLiteral("0xA0 and %1 bytes, then a frame").arg(k)))
            << text + good + QByteArray("\n") << text + QByteArray("\n") << 1 << 0;
    }
    const QByteArray after = QByteArray("d") + a0 + QByteArray("j") + a0 + QByteArray(" vu, bien vu\n");
    QTest::newRow("0xA0 in text after a frame") << good + after << after << 1 << 0;
    QTest::newRow("overlong header, then a frame") << hex("A00000003B0000") + good << hex("A00000003B0000") << 1 << 0;
    // Bytes lost inside a frame: the damaged frame swallows the start of the
    // next one; the next one is found inside it. The damaged frame's own
    // bytes are no text.
    QTest::newRow("truncated frame, frame, text") << hex("A0000000140000") + QByteArray("xyz") + good + QByteArray("tail text\n")
                                                  << QByteArray("tail text\n") << 1 << 1;
    QTest::newRow("two truncated frames nested") << hex("A0000000140000") + QByteArray("xyz") + hex("A00000000A0000") + QByteArray("uv")
                                                        + good + QByteArray("0123456789")
                                                 << QByteArray("0123456789") << 1 << 2;
    QByteArray damaged = good;
    damaged[9] = char(damaged[9] ^ 0x04);
    QTest::newRow("damaged frame between text") << QByteArray("a") + damaged + QByteArray("b") << QByteArray("ab") << 0 << 1;
    QByteArray damagedA0 = good;
    damagedA0[10] = char(0xA0);   // a start byte inside the damaged frame: read again, it heads no frame
    QTest::newRow("damaged frame holding 0xA0") << damagedA0 + QByteArray("ok, more text\n")
                                                << hex("A002") + QByteArray("ok, more text\n") << 0 << 1;
}

void TestLinkFrames::textAndResync()
{
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, text);
    QFETCH(int, messages);
    QFETCH(int, naks);
    const QByteArray nak = hex("A000800005432AFFFF000102");
    const QByteArray ack = hex("A0008000051290FFFF000101");
    // cut 0..size: two chunks; size + 1: byte by byte
    for (int cut = 0; cut <= stream.size() + 1; ++cut) {
        LinkEnd end;
        QByteArray got;
        serial_link_set_text_sink(collectText, &got);
        QVector<QByteArray> chunks;
        if (cut <= stream.size())
            chunks << stream.left(cut) << stream.mid(cut);
        else
            for (char c : stream)
                chunks << QByteArray(1, c);
        for (QByteArray &c : chunks)
            end.receive(c);
        QCOMPARE(got, text);
        int received = 0;
        uint8_t buf[64];
        while (serial_queue_has_message(&end.rx)) {
            QCOMPARE(int(serial_collect(&end.rx, buf, sizeof buf)), 5);
            QCOMPARE(int(serial_message_object(buf)), 0x102);
            ++received;
        }
        QCOMPARE(received, messages);
        QCOMPARE(end.drainWire(1), nak.repeated(naks) + ack.repeated(messages));
        QVERIFY(!(serial_link_flags() & SERIAL_LINK_IN_FRAME));
    }
}

void TestLinkFrames::textSinkSurvivesLinkReset()
{
    LinkEnd end;
    QByteArray got;
    serial_link_set_text_sink(collectText, &got);
    QByteArray first("abc");
    end.receive(first);
    serial_link_reset_state();
    QByteArray second("def");
    end.receive(second);
    QCOMPARE(got, QByteArray("abcdef"));
    serial_link_set_text_sink(nullptr, &got);
    QByteArray third("ghi");
    end.receive(third);
    QCOMPARE(got, QByteArray("abcdef"));
}

QTEST_APPLESS_MAIN(TestLinkFrames)
#include "tst_linkframes.moc"
