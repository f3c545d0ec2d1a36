// Dispatch against object tables, the subscription service and the date key.
#include "linkfixture.h"

#include <QtTest>

#include <memory>

namespace {

// Filled by countingHandler, so that a test can tell whether dispatch or the tick called it and
// with what. init() resets the count and the context but not g_lastHeader, so read the header only
// after checking that a call took place.
int g_calls = 0;
uint8_t g_lastHeader[2];
void *g_lastContext = nullptr;

int countingHandler(uint8_t *message, void *context)
{
    ++g_calls;
    g_lastHeader[0] = message[0];
    g_lastHeader[1] = message[1];
    g_lastContext = context;
    // Dispatch hands a handler's return value back unchanged; 42 differs from the result codes the
    // tests expect, so seeing it proves the handler ran.
    return 42;
}

// Each row holds object id, default interval, handler and command mask; the row with id 0 ends the
// table. Bit n of the mask admits command n: 0x300F has bits 0 to 3, 12 and 13 set, so command 13
// passes and command 15 is refused.
const _zvo_object_t kModuleTable[] = {
    { 0x104, 25, countingHandler, 0x300F },   // read, write, store, report, unsubscribe, subscribe
    { 0x105, 0, nullptr, 0xFFFF },
    { 0, 0, nullptr, 0 },
};
const _zvo_object_t kEmptyTable[] = { { 0, 0, nullptr, 0 } };

} // namespace

class TestLinkObjects : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so counts never
    // carry over from one row to the next.
    void init() { g_calls = 0; g_lastContext = nullptr; }
    void pcTableOrder();
    void dispatchResults_data();
    void dispatchResults();
    void dispatchOverlongAndEmpty();
    void subscriptionsViaDispatch();
    void subscribeDefaultInterval();
    void subscribeShortMessage_data();
    void subscribeShortMessage();
    void subscriptionsDirect();
    void subscriptionTick();
    void builders_data();
    void builders();
    void dateKeyOrdering_data();
    void dateKeyOrdering();
};

// Queues one message on `end`'s receive side as if it had arrived.
static void arrive(LinkEnd &end, uint16_t object, uint8_t command, const QByteArray &data)
{
    // A separate sender builds real frames, so the message goes through the normal framing and
    // receive path of `end`, and the transmit queues of `end` stay untouched.
    LinkEnd sender;
    serial_send(&sender.tx, 0, object, command, uint16_t(data.size()), reinterpret_cast<const uint8_t *>(data.constData()), 0);
    QByteArray wire = sender.drainWire(0);
    end.receive(wire);
}

void TestLinkObjects::pcTableOrder()
{
    // The order is part of what is checked and is not sorted: 5 comes before 4, and 0x104 stands
    // between 0x206 and 0x103. There are 22 objects, then the terminator with id 0.
    const int expected[] = { 1, 2, 3, 5, 4, 6, 0x100, 0x101, 0x102, 0x201, 0x202, 0x203, 0x204,
                             0x205, 0x206, 0x104, 0x103, 0x105, 0x106, 0x107, 0x108, 0x109, 0 };
    for (int i = 0; i < 23; ++i) {
        QCOMPARE(int(serial_pc_objects[i].id), expected[i]);
        // 0xC000 sets bits 14 and 15, so the PC side admits just confirmations and read responses;
        // the terminator has an empty mask.
        QCOMPARE(int(serial_pc_objects[i].mask), i < 22 ? 0xC000 : 0);
        QVERIFY(!serial_pc_objects[i].handler);
        QCOMPARE(int(serial_pc_objects[i].interval), 0);
    }
}

void TestLinkObjects::dispatchResults_data()
{
    QTest::addColumn<int>("table");   // 0 PC, 1 module, 2 empty
    QTest::addColumn<int>("object");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("result");
    QTest::newRow("PC: read response 0x104") << 0 << 0x104 << 15 << 3;
    QTest::newRow("PC: confirmation 0x202") << 0 << 0x202 << 14 << 3;
    // Command 1 tests bit 1, and 0xC000 & 0x0002 is 0, hence result 1. The object is known,
    // otherwise the result would be 2.
    QTest::newRow("PC: write to 0x104 refused") << 0 << 0x104 << 1 << 1;
    QTest::newRow("PC: subscribe refused") << 0 << 0x104 << 13 << 1;
    QTest::newRow("PC: unknown 0x300") << 0 << 0x300 << 15 << 2;
    QTest::newRow("PC: control object") << 0 << 0xFFF << 15 << 2;
    QTest::newRow("PC: last entry 0x109") << 0 << 0x109 << 15 << 3;
    QTest::newRow("empty table") << 2 << 0x104 << 15 << 2;
    QTest::newRow("module: handler result") << 1 << 0x104 << 0 << 42;
    // The mask 0xFFFF lets the command through, but the row has no handler: result 3 leaves the
    // message in the buffer for the caller.
    QTest::newRow("module: no handler") << 1 << 0x105 << 0 << 3;
    QTest::newRow("module: refused") << 1 << 0x104 << 15 << 1;
}

void TestLinkObjects::dispatchResults()
{
    QFETCH(int, table);
    QFETCH(int, object);
    QFETCH(int, command);
    QFETCH(int, result);
    const _zvo_object_t *tables[] = { serial_pc_objects, kModuleTable, kEmptyTable };
    LinkEnd end;
    arrive(end, uint16_t(object), uint8_t(command), QByteArray(1, '\0'));
    uint8_t buf[2048];
    int context = 0;
    QCOMPARE(serial_dispatch(tables[table], buf, sizeof buf, &context, &end.rx), result);
    QCOMPARE(int(serial_queue_count(&end.rx, 0)), 0);   // drained whatever the result
    // The handler may run only when its own result comes back; a refused or unknown message must
    // not reach it.
    QCOMPARE(g_calls, result == 42 ? 1 : 0);
    if (result == 42)
        QCOMPARE(g_lastContext, static_cast<void *>(&context));
}

void TestLinkObjects::dispatchOverlongAndEmpty()
{
    LinkEnd end;
    uint8_t buf[2048];
    QCOMPARE(serial_dispatch(serial_pc_objects, buf, sizeof buf, nullptr, &end.rx), int(SERIAL_DISPATCH_NO_MESSAGE));
    // 2100 data bytes plus the 4-byte header exceed the 2048-byte buffer. The short message is
    // queued behind it before any dispatch, so the third call shows that the overlong one was
    // removed whole and does not block the queue.
    arrive(end, 0x201, 15, QByteArray(2100, 'p'));
    arrive(end, 0x102, 15, QByteArray(1, '\3'));
    QCOMPARE(serial_dispatch(serial_pc_objects, buf, sizeof buf, nullptr, &end.rx), int(SERIAL_DISPATCH_TOO_LONG));
    QCOMPARE(serial_dispatch(serial_pc_objects, buf, sizeof buf, nullptr, &end.rx), 3);
    QCOMPARE(int(serial_message_object(buf)), 0x102);
}

void TestLinkObjects::subscriptionsViaDispatch()
{
    LinkEnd end;
    // The service keeps its entries in this caller-owned array, which is why the test can read the
    // slots directly. The array has to outlive every call that uses the table.
    _zvo_subscription_t subs[4];
    serial_sub_init(4, subs);
    uint8_t buf[64];
    // Repeated subscriptions to one object are not merged: four equal requests take four slots,
    // and the fifth gets 5 because the table is full.
    for (int i = 0; i < 4; ++i) {
        arrive(end, 0x104, 13, QByteArray::fromHex("0010"));
        QCOMPARE(serial_dispatch(kModuleTable, buf, sizeof buf, nullptr, &end.rx), 4);
    }
    arrive(end, 0x104, 13, QByteArray::fromHex("0010"));
    QCOMPARE(serial_dispatch(kModuleTable, buf, sizeof buf, nullptr, &end.rx), 5);
    // The interval travels high byte first, so 00 10 is 16.
    QCOMPARE(int(subs[3].interval), 16);
    arrive(end, 0x104, 12, QByteArray(1, '\0'));
    // One unsubscribe frees just the first matching slot; the duplicate in slot 1 stays
    // subscribed.
    QCOMPARE(serial_dispatch(kModuleTable, buf, sizeof buf, nullptr, &end.rx), 7);
    QCOMPARE(int(subs[0].id), int(SERIAL_OBJECT_FREE));
    QCOMPARE(int(subs[1].id), 0x104);
    QCOMPARE(g_calls, 0);
    // without a table, subscribe and unsubscribe go to the handler
    serial_link_init();
    arrive(end, 0x104, 13, QByteArray::fromHex("0010"));
    QCOMPARE(serial_dispatch(kModuleTable, buf, sizeof buf, nullptr, &end.rx), 42);
}

void TestLinkObjects::subscribeDefaultInterval()
{
    LinkEnd end;
    _zvo_subscription_t subs[2];
    serial_sub_init(2, subs);
    uint8_t buf[64];
    // An interval of 0 asks for the default in the object's table row, here 25. The handler stored
    // in the slot comes from the same row.
    arrive(end, 0x104, 13, QByteArray::fromHex("0000"));
    QCOMPARE(serial_dispatch(kModuleTable, buf, sizeof buf, nullptr, &end.rx), 4);
    QCOMPARE(int(subs[0].interval), 25);
    QCOMPARE(int(subs[0].last), 0);
    QVERIFY(subs[0].handler == countingHandler);
}

// A subscribe message may end after its header or after one data byte; the
// interval bytes are read only when the message and the buffer hold them.
// The buffer has exactly `size` bytes on the heap, so that a sanitizer build
// sees a read past it.
void TestLinkObjects::subscribeShortMessage_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("interval");
    // The sizes follow from the 4-byte header: 4 + 0, 4 + 1 and 4 + 2 bytes fit exactly. With
    // fewer than two data bytes the default 25 applies. In the last row 6 bytes meet a 5-byte
    // buffer, so the result is 9; interval -1 marks that no slot may be taken.
    QTest::newRow("header only, 4-byte buffer") << QByteArray() << 4 << 4 << 25;
    QTest::newRow("one byte, 5-byte buffer") << QByteArray(1, '\x07') << 5 << 4 << 25;
    QTest::newRow("interval, 6-byte buffer") << QByteArray::fromHex("0010") << 6 << 4 << 16;
    QTest::newRow("interval, 5-byte buffer") << QByteArray::fromHex("0010") << 5 << 9 << -1;
}

void TestLinkObjects::subscribeShortMessage()
{
    QFETCH(QByteArray, data);
    QFETCH(int, size);
    QFETCH(int, result);
    QFETCH(int, interval);
    LinkEnd end;
    _zvo_subscription_t subs[2];
    serial_sub_init(2, subs);
    if (data.isEmpty()) {
        // serial_send makes no message without data: a frame made by hand.
        _zvo_serial_data_t f;
        std::memset(&f, 0, sizeof f);
        f.start = SERIAL_START_BYTE;
        f.length_lo = 4;
        // The first byte and the high nibble of the second form the object id, the low nibble the
        // command: 0x10 and 0x4D give object 0x104, command 13. The two zero bytes after them are
        // the data length.
        f.payload[0] = 0x10;
        f.payload[1] = 0x40 | SERIAL_CMD_SUBSCRIBE;
        // Computed once the payload is complete, since it covers those 4 bytes; the frame carries
        // just the low 16 bits, high byte first.
        const uint32_t crc = serial_crc32(f.payload, 4, SERIAL_CRC_SEED);
        f.check_hi = uint8_t(crc >> 8);
        f.check_lo = uint8_t(crc);
        QByteArray wire = wireOf(&f);
        QCOMPARE(end.receive(wire), SERIAL_EVENT_MESSAGE);
    } else {
        arrive(end, 0x104, SERIAL_CMD_SUBSCRIBE, data);
    }
    std::unique_ptr<uint8_t[]> buf(new uint8_t[size_t(size)]);
    QCOMPARE(serial_dispatch(kModuleTable, buf.get(), uint16_t(size), nullptr, &end.rx), result);
    if (interval >= 0) {
        QCOMPARE(int(subs[0].id), 0x104);
        QCOMPARE(int(subs[0].interval), interval);
    } else {
        QCOMPARE(int(subs[0].id), int(SERIAL_OBJECT_FREE));
    }
}

void TestLinkObjects::subscriptionsDirect()
{
    LinkEnd end;
    QCOMPARE(serial_sub_add(0x104, 1, countingHandler), 5);   // no table
    QCOMPARE(serial_sub_remove(0x104), 8);
    _zvo_subscription_t subs[4];
    serial_sub_init(4, subs);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(serial_sub_add(uint16_t(0x100 + i), 1, countingHandler), 4);
    QCOMPARE(serial_sub_add(0x200, 1, countingHandler), 5);
    QCOMPARE(serial_sub_remove(0x300), 8);
    // 0x102 sits in slot 2. Removing it makes the only gap in a full table, so the next add must
    // land there.
    QCOMPARE(serial_sub_remove(0x102), 7);
    QCOMPARE(serial_sub_add(0x200, 1, countingHandler), 4);
    QCOMPARE(int(subs[2].id), 0x200);
    serial_sub_clear();
    for (const auto &s : subs)
        QCOMPARE(int(s.id), int(SERIAL_OBJECT_FREE));
    _zvo_subscription_t none[1];
    // A table with a count of 0 acts like no table at all: adding returns 5 and removing 8. The
    // array has one element because C++ has no zero-length arrays.
    serial_sub_init(0, none);
    QCOMPARE(serial_sub_add(0x104, 1, countingHandler), 5);
    QCOMPARE(serial_sub_remove(0x104), 8);
}

void TestLinkObjects::subscriptionTick()
{
    LinkEnd end;
    _zvo_subscription_t subs[3];
    serial_sub_init(3, subs);
    serial_sub_add(0x104, 10, countingHandler);
    serial_sub_add(0x101, 3, countingHandler);
    int context = 0;
    // An entry is due when interval + last < now, strictly. At 4 the second entry fires (3 + 0 <
    // 4) and its last becomes 4, while the first waits (10 + 0). At 11 both fire: 10 + 0 < 11 and
    // 3 + 4 < 11.
    serial_sub_set_time(3);
    serial_sub_tick(&context);
    QCOMPARE(g_calls, 0);   // 3 + 0 < 3 is false
    serial_sub_set_time(4);
    serial_sub_tick(&context);
    QCOMPARE(g_calls, 1);
    // The tick passes the handler a header made from the slot's object id and command 3, report.
    QCOMPARE(int(serial_message_object(g_lastHeader)), 0x101);
    QCOMPARE(int(serial_message_command(g_lastHeader)), 3);
    QCOMPARE(g_lastContext, static_cast<void *>(&context));
    QCOMPARE(int(subs[1].last), 4);
    serial_sub_set_time(11);
    serial_sub_tick(&context);
    QCOMPARE(g_calls, 3);   // both fall due, in table order
    QCOMPARE(int(serial_message_object(g_lastHeader)), 0x101);
}

void TestLinkObjects::builders_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("confirm") << 0 << 0 << 14 << QByteArray::fromHex("050102");
    // 500 is 0x01F4, sent high byte first.
    QTest::newRow("subscribe") << 1 << 0 << 13 << QByteArray::fromHex("01F4");
    // Unlike the other two builders, this one sets flags 0x10; its data is a single zero byte.
    QTest::newRow("unsubscribe") << 2 << 0x10 << 12 << QByteArray::fromHex("00");
}

void TestLinkObjects::builders()
{
    QFETCH(int, which);
    QFETCH(int, flags);
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    LinkEnd end;
    int r = 0;
    if (which == 0)
        r = serial_send_confirm(&end.tx, 0x203, 5, 1, 2);
    else if (which == 1)
        r = serial_send_subscribe(&end.tx, 0x203, 500);
    else
        r = serial_send_unsubscribe(&end.tx, 0x203);
    QCOMPARE(r, 1);
    // The builders must use queue 0, so queue 1 stays empty and the frame is the first entry of
    // queue 0.
    QCOMPARE(int(serial_queue_count(&end.tx, 1)), 0);
    const _zvo_serial_data_t *f = serial_queue_get(&end.tx, 0, 0);
    QVERIFY(f);
    QCOMPARE(int(f->flags), flags);
    QCOMPARE(int(serial_message_object(f->payload)), 0x203);
    QCOMPARE(int(serial_message_command(f->payload)), command);
    QCOMPARE(int(serial_message_length(f->payload)), data.size());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(f->payload) + 4, data.size()), data);
}

void TestLinkObjects::dateKeyOrdering_data()
{
    QTest::addColumn<QVector<int>>("earlier");
    QTest::addColumn<QVector<int>>("later");
    QTest::newRow("day") << QVector<int>{19, 1, 9} << QVector<int>{19, 1, 10};
    // The closest case for the key: 2018 * 372 + 12 * 31 + 31 is 751099, and 2019 * 372 + 31 + 9
    // is 751108.
    QTest::newRow("year end") << QVector<int>{18, 12, 31} << QVector<int>{19, 1, 9};
    QTest::newRow("month end") << QVector<int>{16, 4, 30} << QVector<int>{16, 5, 1};
    QTest::newRow("2016 dates") << QVector<int>{16, 4, 8} << QVector<int>{16, 4, 9};
}

void TestLinkObjects::dateKeyOrdering()
{
    QFETCH(QVector<int>, earlier);
    QFETCH(QVector<int>, later);
    QVERIFY(serial_date_key(earlier[0], earlier[1], earlier[2]) < serial_date_key(later[0], later[1], later[2]));
    // The key is (2000 + year) * 372 + month * 31 + day, with 372 = 12 * 31. The cast is needed
    // because QCOMPARE wants both sides of the same type.
    QCOMPARE(serial_date_key(19, 1, 9), qint64(2019) * 372 + 31 + 9);
}

// Runs without a QCoreApplication, so tests here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestLinkObjects)
#include "tst_linkobjects.moc"
