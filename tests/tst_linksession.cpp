// The tool's end of the module link (zvoLinkSession) over an in-memory line:
// answers matched to requests, the bytes outside frames, the stream handed
// to the terminal, a message the module never acknowledges, and the clean
// start of a connection. The test plays the module on the line's other end.
#include "zvo_protocol.h"
#include "zvolinksession.h"
#include "zvomemoryline.h"
#include "zvotestmain.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

// A message as the module puts it on the wire.
QByteArray frames(uint16_t object, uint8_t command, const QByteArray &data, uint8_t flags = 0)
{
    _zvo_serial_data_t store[64];
    _zvo_serial_queue_t q;
    serial_queue_setup(&q, store, 64, nullptr, 0);
    QByteArray wire;
    if (!serial_send(&q, flags, object, command, uint16_t(data.size()),
                     reinterpret_cast<const uint8_t *>(data.constData()), 0))
        return wire;
    while (const _zvo_serial_data_t *f = serial_queue_get(&q, 0, 0))
        wire.append(reinterpret_cast<const char *>(f), serial_frame_wire_size(f));
    return wire;
}

// One frame read off the line: its flags, and object and command of a first frame.
struct WireFrame {
    int flags = 0;
    int object = -1;
    int command = -1;
    QByteArray bytes;
};

// Cuts what the session wrote into frames; false when the bytes are not frames.
bool splitFrames(QByteArray bytes, QList<WireFrame> &out)
{
    while (!bytes.isEmpty()) {
        if (bytes.size() < int(SERIAL_HEADER_SIZE) || quint8(bytes[0]) != SERIAL_START_BYTE)
            return false;
        const int length = (quint8(bytes[3]) << 8) | quint8(bytes[4]);
        const int size = int(SERIAL_HEADER_SIZE) + length;
        if (length > int(SERIAL_MAX_PAYLOAD) || bytes.size() < size)
            return false;
        WireFrame f;
        f.flags = quint8(bytes[2]);
        f.bytes = bytes.left(size);
        if (quint8(bytes[1]) == 0 && length >= 2) {
            const auto *payload = reinterpret_cast<const uint8_t *>(bytes.constData()) + SERIAL_HEADER_SIZE;
            f.object = serial_message_object(payload);
            f.command = serial_message_command(payload);
        }
        out << f;
        bytes.remove(0, size);
    }
    return true;
}

} // namespace

class TestLinkSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answersMatchedToRequests_data();
    void answersMatchedToRequests();
    void textOutsideFramesWholeAndInOrder_data();
    void textOutsideFramesWholeAndInOrder();
    void streamChunkBetweenFramesOnly_data();
    void streamChunkBetweenFramesOnly();
    void messageNeverAcknowledgedIsGivenUp();
    void requestNeverAnsweredIsAskedAgain();
    void answerWaitStartsAtTheAck();
    void startConnectionClearsStaleLink();

private:
    // Feeds a chunk as the port delivered it.
    void feed(const QByteArray &bytes);
    // Frames written to the line so far, read off the module's end.
    QList<WireFrame> written();

    std::unique_ptr<zvoLinkSession> m_session;
    zvoMemoryLine *m_tool = nullptr;
    zvoMemoryLine *m_module = nullptr;
    std::unique_ptr<QObject> m_lineOwner;
    QList<int> m_handled;   // object ids handed out by messageReceived
    qint64 m_now = 0;       // the session's clock, stepped by the tests
};

void TestLinkSession::init()
{
    m_lineOwner.reset(new QObject);
    const auto line = zvoMemoryLine::createPair(m_lineOwner.get());
    m_tool = line.first;
    m_module = line.second;
    QVERIFY(m_module->open(QIODevice::ReadWrite));
    QVERIFY(m_tool->open(QIODevice::ReadWrite));
    m_session.reset(new zvoLinkSession);
    m_now = 1000;
    m_session->setClock([this] { return m_now; });
    m_session->setDevice(m_tool);
    m_handled.clear();
    connect(m_session.get(), &zvoLinkSession::messageReceived, this,
            [this](int object, uint8_t *message) {
                QCOMPARE(int(serial_message_object(message)), object);
                m_handled << object;
            });
}

void TestLinkSession::cleanup()
{
    m_session.reset();
    m_lineOwner.reset();
}

void TestLinkSession::feed(const QByteArray &bytes)
{
    QByteArray chunk = bytes;
    m_session->receive(chunk);
}

QList<WireFrame> TestLinkSession::written()
{
    QList<WireFrame> out;
    const QByteArray bytes = m_module->readAll();
    if (!splitFrames(bytes, out))
        qWarning("not frames: %s", bytes.toHex().constData());
    return out;
}

// Requests sent, then answers arriving: how many reach the handlers. A
// second answer to a request already answered (the module answered a
// repeated request twice) is dropped; answers nobody asked for in this
// connection pass (hand-made tests and the module's own reports rely on it).
void TestLinkSession::answersMatchedToRequests_data()
{
    QTest::addColumn<int>("requestCommand");   // -1: nothing asked
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("answerCommand");
    QTest::addColumn<int>("answers");
    QTest::addColumn<bool>("newConnection");   // startConnection between requests and answers
    QTest::addColumn<int>("handled");
    const int read = SERIAL_CMD_READ, write = SERIAL_CMD_WRITE, store = SERIAL_CMD_STORE;
    const int response = SERIAL_CMD_RESPONSE, confirm = SERIAL_CMD_CONFIRM;
    QTest::newRow("read answered once") << read << 1 << response << 1 << false << 1;
    QTest::newRow("repeated answer dropped") << read << 1 << response << 2 << false << 1;
    QTest::newRow("two requests, two answers") << read << 2 << response << 2 << false << 2;
    QTest::newRow("two requests, three answers") << read << 2 << response << 3 << false << 2;
    QTest::newRow("write confirmed twice") << write << 1 << confirm << 2 << false << 1;
    QTest::newRow("store confirmed twice") << store << 1 << confirm << 2 << false << 1;
    QTest::newRow("never asked for") << -1 << 0 << response << 2 << false << 2;
    QTest::newRow("a read is not confirmed") << read << 1 << confirm << 2 << false << 2;
    QTest::newRow("asked in an earlier connection") << read << 1 << response << 2 << true << 2;
}

void TestLinkSession::answersMatchedToRequests()
{
    QFETCH(int, requestCommand);
    QFETCH(int, requests);
    QFETCH(int, answerCommand);
    QFETCH(int, answers);
    QFETCH(bool, newConnection);
    QFETCH(int, handled);
    const uint8_t zero = 0;
    for (int i = 0; i < requests; ++i)
        QVERIFY(m_session->send(0, ZVO_OBJ_SYSTEM_STATUS, uint8_t(requestCommand), 1, &zero));
    if (newConnection)
        m_session->startConnection();
    const QByteArray answer = frames(ZVO_OBJ_SYSTEM_STATUS, uint8_t(answerCommand), hex("100507ffff1f"));
    for (int i = 0; i < answers; ++i)
        feed(answer);
    QList<int> expected;
    for (int i = 0; i < handled; ++i)
        expected << int(ZVO_OBJ_SYSTEM_STATUS);
    QCOMPARE(m_handled, expected);
    // other objects are matched on their own
    feed(frames(ZVO_OBJ_ESM, SERIAL_CMD_RESPONSE, hex("0000000101")));
    QCOMPARE(m_handled.size(), handled + 1);
}

// Text of the module's console before and after a frame, in one chunk and
// in every cut of it: the text arrives whole, in order, once; the frame is
// handed out once. A UTF-8 character cut by a chunk's end is put together
// (its second byte, 0xA0, is also the frame start byte).
void TestLinkSession::textOutsideFramesWholeAndInOrder_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("ascii") << QByteArray("status ok\n") << QByteArray("rpm 900\n");
    QTest::newRow("utf-8") << QByteArray("voil\xc3\xa0 la carte\n") << QByteArray("\xc3\xa0 bient\xc3\xb4t, rpm 900\n");
}

void TestLinkSession::textOutsideFramesWholeAndInOrder()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QByteArray stream = before + frames(ZVO_OBJ_ACTIVE_PROFILE, SERIAL_CMD_RESPONSE, hex("02")) + after;
    const QString expected = QString::fromUtf8(before + after);

    // whole, cut in two at every byte, and byte by byte
    QList<QList<QByteArray>> cuts;
    cuts << QList<QByteArray>{stream};
    for (int at = 1; at < stream.size(); ++at)
        cuts << QList<QByteArray>{stream.left(at), stream.mid(at)};
    QList<QByteArray> bytes;
    for (char c : stream)
        bytes << QByteArray(1, c);
    cuts << bytes;

    for (const QList<QByteArray> &chunks : qAsConst(cuts)) {
        zvoLinkSession session;
        QString text;
        int handled = 0;
        connect(&session, &zvoLinkSession::textReceived, this, [&](const QString &t) { text += t; });
        connect(&session, &zvoLinkSession::messageReceived, this, [&](int, uint8_t *) { ++handled; });
        for (const QByteArray &c : chunks) {
            QByteArray chunk = c;
            session.receive(chunk);
        }
        const QString where = QStringLiteral("first chunk %1 of %2 bytes").arg(chunks[0].size()).arg(stream.size());
        QVERIFY2(text == expected, qPrintable(where + QStringLiteral(": ") + text));
        QVERIFY2(handled == 1, qPrintable(where));
    }
}

// The terminal sees the stream with its frames zeroed, and only while the
// receiver is not inside a frame.
void TestLinkSession::streamChunkBetweenFramesOnly_data()
{
    const QByteArray frame = frames(ZVO_OBJ_ACTIVE_PROFILE, SERIAL_CMD_RESPONSE, hex("02"));
    const QByteArray zeros(frame.size(), '\0');
    const int half = frame.size() / 2;
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("seen");
    QTest::newRow("text only") << QList<QByteArray>{"abc"} << QList<QByteArray>{"abc"};
    QTest::newRow("frame then text") << QList<QByteArray>{frame + "abc"} << QList<QByteArray>{zeros + "abc"};
    QTest::newRow("text then frame") << QList<QByteArray>{"abc" + frame} << QList<QByteArray>{QByteArray(3, '\0') + zeros};
    QTest::newRow("frame cut in two") << QList<QByteArray>{"ab" + frame.left(half), frame.mid(half) + "c"}
                                      << QList<QByteArray>{QByteArray(frame.size() - half, '\0') + "c"};
    QTest::newRow("text ends inside a frame") << QList<QByteArray>{"abc" + frame.left(3)} << QList<QByteArray>{};
}

void TestLinkSession::streamChunkBetweenFramesOnly()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, seen);
    QSignalSpy stream(m_session.get(), &zvoLinkSession::streamChunk);
    for (const QByteArray &c : chunks)
        feed(c);
    QList<QByteArray> got;
    for (const QList<QVariant> &args : qAsConst(stream))
        got << args[0].toByteArray();
    QCOMPARE(got, seen);
}

// Nobody on the other end acknowledges: the message is sent again with a
// time-out that doubles from the least one up to the longest, and given up
// and reported SERIAL_TRANSPORT_GIVE_UP_MS after its first send; the tool is
// no longer busy, and the next message starts the link afresh (link-reset
// flag).
void TestLinkSession::messageNeverAcknowledgedIsGivenUp()
{
    QSignalSpy failed(m_session.get(), &zvoLinkSession::messageFailed);
    const QByteArray table = hex("00000003020205");
    QVERIFY(m_session->send(0, ZVO_OBJ_DRIVE_SELECT, SERIAL_CMD_STORE, uint16_t(table.size()),
                            reinterpret_cast<const uint8_t *>(table.constData())));
    QVERIFY(m_session->isBusy());
    const qint64 start = m_now;
    QList<qint64> sentAt;
    while (failed.isEmpty() && m_now - start < 30000) {
        const int before = m_module->bytesAvailable();
        m_session->transmit();
        if (m_module->bytesAvailable() > before)
            sentAt << m_now - start;
        const int due = m_session->transmitDueInMs();
        if (failed.isEmpty())
            m_now += due < 0 ? 1 : qMax(1, due);   // the transport's own time-out
    }
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed[0][0].toInt(), int(ZVO_OBJ_DRIVE_SELECT));
    QCOMPARE(failed[0][1].toInt(), int(SERIAL_CMD_STORE));
    QCOMPARE(m_now - start, qint64(SERIAL_TRANSPORT_GIVE_UP_MS));

    // the sends: at 0, then after 25, 50, 100, ... ms, at most 1500 ms apart
    QList<qint64> expected;
    qint64 t = 0, wait = SERIAL_TRANSPORT_TIMEOUT_MS;
    while (t < qint64(SERIAL_TRANSPORT_GIVE_UP_MS)) {
        expected << t;
        t += wait;
        wait = qMin<qint64>(2 * wait, SERIAL_TRANSPORT_TIMEOUT_MAX_MS);
    }
    QCOMPARE(sentAt, expected);
    const QList<WireFrame> sent = written();
    QCOMPARE(sent.size(), expected.size());
    for (const WireFrame &f : sent) {
        QCOMPARE(f.bytes, sent[0].bytes);   // the same frame every time
        QCOMPARE(f.object, int(ZVO_OBJ_DRIVE_SELECT));
    }
    QVERIFY(!(sent[0].flags & SERIAL_FRAME_RESET));
    QVERIFY(!m_session->isBusy());
    QVERIFY(!m_session->transmitPending());
    QVERIFY(!(m_session->linkFlags() & SERIAL_LINK_AWAIT_ACK));

    const uint8_t zero = 0;
    QVERIFY(m_session->send(0, ZVO_OBJ_SYSTEM_STATUS, SERIAL_CMD_READ, 1, &zero));
    m_session->transmit();
    const QList<WireFrame> next = written();
    QCOMPARE(next.size(), 1);
    QCOMPARE(next[0].object, int(ZVO_OBJ_SYSTEM_STATUS));
    QCOMPARE(next[0].flags & SERIAL_FRAME_RESET, int(SERIAL_FRAME_RESET));
}

// A request the module acknowledged but never answered (a restart dropped
// it): it is sent again, without the link-reset flag, a bounded number of
// times; a late answer is taken once; then the tool is no longer busy.
void TestLinkSession::requestNeverAnsweredIsAskedAgain()
{
    const uint8_t zero = 0;
    QVERIFY(m_session->send(SERIAL_FRAME_RESET, ZVO_OBJ_ARTICLE, SERIAL_CMD_READ, 1, &zero));
    const QByteArray ack = hex("A0008000051290FFFF000101");
    QList<WireFrame> sent;
    const qint64 start = m_now;
    const int wanted = 1 + zvoLinkSession::kAnswerRetries;
    // Repeats fall due after kAnswerRetryMs each; watch a little longer.
    const int watch = (zvoLinkSession::kAnswerRetries + 1) * zvoLinkSession::kAnswerRetryMs + 300;
    while (sent.size() <= wanted && m_now - start < watch) {
        m_session->transmit();
        const QList<WireFrame> now = written();
        for (int i = 0; i < now.size(); ++i)
            feed(ack);   // every frame arrives and is acknowledged
        if (!now.isEmpty())
            m_session->transmit();   // takes the ACK
        sent << now;
        m_now += 20;
    }
    QCOMPARE(sent.size(), wanted);   // the first request and its repeats, no more
    QVERIFY(sent[0].flags & SERIAL_FRAME_RESET);
    for (int i = 1; i < sent.size(); ++i) {
        QCOMPARE(sent[i].object, int(ZVO_OBJ_ARTICLE));
        QVERIFY2(!(sent[i].flags & SERIAL_FRAME_RESET), "a repeat resets the link");
    }
    feed(frames(ZVO_OBJ_ARTICLE, SERIAL_CMD_RESPONSE, QByteArray("64358")));
    feed(frames(ZVO_OBJ_ARTICLE, SERIAL_CMD_RESPONSE, QByteArray("64358")));
    QCOMPARE(m_handled, QList<int>{ZVO_OBJ_ARTICLE});
    QVERIFY(!m_session->isBusy());
}

// A read that waited long for its ACK (a slow module), or behind other
// requests, is not overdue: it is asked again only kAnswerRetryMs after the
// module acknowledged it, however long ago it was queued, and after the
// module's last message.
void TestLinkSession::answerWaitStartsAtTheAck()
{
    const uint8_t zero = 0;
    const QByteArray ack = hex("A0008000051290FFFF000101");
    QVERIFY(m_session->send(0, ZVO_OBJ_CC_LEVER, SERIAL_CMD_READ, 1, &zero));
    QVERIFY(m_session->send(0, ZVO_OBJ_ESM, SERIAL_CMD_READ, 1, &zero));
    // the module acknowledges 1.2 s late: the first read goes out several
    // times, and the ACKs of all its copies come at last
    for (int i = 0; i <= 12; ++i) {
        m_session->transmit();
        m_now += 100;
    }
    const QList<WireFrame> copies = written();
    QVERIFY(copies.size() > 1);
    for (const WireFrame &f : copies)
        QCOMPARE(f.object, int(ZVO_OBJ_CC_LEVER));
    feed(ack.repeated(copies.size()));
    m_session->transmit();   // delivered; the second read goes out
    const QList<WireFrame> second = written();
    QCOMPARE(second.size(), 1);
    QCOMPARE(second[0].object, int(ZVO_OBJ_ESM));
    feed(ack);
    m_session->transmit();
    feed(frames(ZVO_OBJ_ESM, SERIAL_CMD_RESPONSE, hex("0000000101")));
    // no answer for the first read: asked again a second after its ACK,
    // not a second after it was queued
    m_now += zvoLinkSession::kAnswerRetryMs - 1;
    m_session->transmit();
    for (const WireFrame &f : written())   // the ACK of the answer only
        QCOMPARE(f.object, int(SERIAL_CONTROL_OBJECT));
    QVERIFY(m_session->isBusy());
    // the module is still sending (a late copy of an answer): not yet
    feed(frames(ZVO_OBJ_ESM, SERIAL_CMD_RESPONSE, hex("0000000101")));
    m_now += 1;
    m_session->transmit();
    for (const WireFrame &f : written())
        QCOMPARE(f.object, int(SERIAL_CONTROL_OBJECT));
    m_now += zvoLinkSession::kAnswerRetryMs - 2;   // a second after that message, less 1 ms
    m_session->transmit();
    QVERIFY(written().isEmpty());
    m_now += 1;
    m_session->transmit();
    const QList<WireFrame> again = written();
    QCOMPARE(again.size(), 1);
    QCOMPARE(again[0].object, int(ZVO_OBJ_CC_LEVER));
}

// A connection left with a frame in flight (awaiting its ACK) and more
// queued: a new connection forgets both, so its opening request goes out at
// the first pass instead of waiting behind the old frames.
void TestLinkSession::startConnectionClearsStaleLink()
{
    const uint8_t zero = 0;
    QVERIFY(m_session->send(0, ZVO_OBJ_CC_LEVER, SERIAL_CMD_READ, 1, &zero));
    QVERIFY(m_session->send(0, ZVO_OBJ_IGNORE_DS, SERIAL_CMD_READ, 1, &zero));
    m_session->transmit();
    QCOMPARE(written().size(), 1);
    QVERIFY(m_session->linkFlags() & SERIAL_LINK_AWAIT_ACK);
    QCOMPARE(serial_queue_count(m_session->transmitPair(), 0), uint16_t(2));

    m_session->startConnection();
    QVERIFY(m_session->send(SERIAL_FRAME_RESET, ZVO_OBJ_ARTICLE, SERIAL_CMD_READ, 1, &zero));
    m_session->transmit();
    const QList<WireFrame> opening = written();
    QCOMPARE(opening.size(), 1);
    QCOMPARE(opening[0].object, int(ZVO_OBJ_ARTICLE));
    QVERIFY(opening[0].flags & SERIAL_FRAME_RESET);
    QCOMPARE(serial_queue_count(m_session->transmitPair(), 0), uint16_t(1));   // the opening alone
    // the old reads are not answers of this connection any more
    feed(frames(ZVO_OBJ_CC_LEVER, SERIAL_CMD_RESPONSE, hex("0000000101")));
    feed(frames(ZVO_OBJ_CC_LEVER, SERIAL_CMD_RESPONSE, hex("0000000101")));
    QCOMPARE(m_handled, (QList<int>{ZVO_OBJ_CC_LEVER, ZVO_OBJ_CC_LEVER}));
}

ZVO_TEST_MAIN(TestLinkSession)
#include "tst_linksession.moc"
