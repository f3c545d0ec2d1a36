// The stream log file on its own (names, content, failed opens and writes)
// and the message layer's diagnostics entries without a window: the page
// offered for a module with a console, terminal lines on an in-memory line,
// the "stream" switch and recording through the receive entry.
#include "zvo_protocol.h"
#include "zvomemoryline.h"
#include "zvoremotemessage.h"
#include "zvostreamlog.h"
#include "zvotestmain.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

// Qt Test calls init() and cleanup() around every data row, so each row has its own folder and its
// own message layer and no row depends on another. The _data functions run before init() and must
// not touch m_dir or m_layer; frames() is static and can be used there.
class TestStreamLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void streamFileName_data();
    void streamFileName();
    void recordsChunksAsGiven();
    void reopenReplacesContent();
    void failedOpenKeepsRecording();
    void failedWriteEndsRecording();

    void consoleInObjectListOffersPage_data();
    void consoleInObjectListOffersPage();
    void terminalLine_data();
    void terminalLine();
    void streamSwitch();
    void recordingThroughReceive_data();
    void recordingThroughReceive();
    void layerReportsFailedOpen();
    void layerReportsFailedWrite();
    void disconnectEndsRecording();
    void englishTexts();

private:
    QString path(const char *name) const { return m_dir->filePath(QLatin1String(name)); }
    static QByteArray frames(uint16_t object, uint8_t command, const QByteArray &data);
    static QByteArray readFile(const QString &name);

    // Declared before m_layer and so destroyed after it, the same order that cleanup() keeps.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<zvoRemoteMessage> m_layer;
};

void TestStreamLog::init()
{
    m_dir.reset(new QTemporaryDir);
    // When this check fails, Qt Test does not run the test function, so no test works with a
    // folder that was not made.
    QVERIFY(m_dir->isValid());
    // the built-in configuration and car list; an updater that asks no service
    m_layer.reset(new zvoRemoteMessage(nullptr, nullptr, zvoConfiguration::defaults(),
                                       zvoUpdateCoordinator::startCarList(QString()), new onlineupdate));
}

void TestStreamLog::cleanup()
{
    // The layer goes first: a test may end with a recording still open in the folder that the next
    // line deletes.
    m_layer.reset();
    m_dir.reset();
}

// Builds the bytes of a message as they go over the line, with the protocol's own queue:
// serial_send() puts the data into frames, and the loop takes them out again until the queue is
// empty. The result is empty when the message is not accepted. The queue works on the local array,
// so the bytes are copied into the result before the function returns.
QByteArray TestStreamLog::frames(uint16_t object, uint8_t command, const QByteArray &data)
{
    _zvo_serial_data_t store[64];
    _zvo_serial_queue_t q;
    serial_queue_setup(&q, store, 64, nullptr, 0);
    QByteArray wire;
    if (!serial_send(&q, 0, object, command, uint16_t(data.size()),
                     reinterpret_cast<const uint8_t *>(data.constData()), 0))
        return wire;
    // The length comes from each frame itself, not from the size of the structure, so only the
    // part meant for the line is appended.
    while (const _zvo_serial_data_t *f = serial_queue_get(&q, 0, 0))
        wire.append(reinterpret_cast<const char *>(f), serial_frame_wire_size(f));
    return wire;
}

// A file that cannot be opened gives a marker text instead of an empty array. A test that expects
// an empty recording therefore fails when the file is missing.
QByteArray TestStreamLog::readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The rule behind the rows: only a dot in the last part of the path can begin an extension, and
// what follows the last such dot is replaced by "zvs". In "/home/u/my.logs/noext" the only dot
// belongs to the folder, so ".zvs" is appended and the folder keeps its name.
void TestStreamLog::streamFileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    QTest::newRow("extension replaced") << "trace.txt" << "trace.zvs";
    QTest::newRow("last dot only") << "a.b.c" << "a.b.zvs";
    QTest::newRow("no extension") << "noext" << "noext.zvs";
    QTest::newRow("already .zvs") << "/tmp/stream.zvs" << "/tmp/stream.zvs";
    QTest::newRow("dotted folder, plain file") << "/home/u/my.logs/noext" << "/home/u/my.logs/noext.zvs";
    QTest::newRow("dotted folder, file with extension") << "/home/u/my.logs/run.bin" << "/home/u/my.logs/run.zvs";
    // The backslash counts as a folder separator on every platform the test runs on, not only on
    // Windows.
    QTest::newRow("backslash folder") << "C:\\my.logs\\noext" << "C:\\my.logs\\noext.zvs";
    QTest::newRow("trailing dot") << "trace." << "trace.zvs";
    // A dot that begins the file name is part of the name. Taking it for an extension would turn
    // "/tmp/.trace" into "/tmp/.zvs".
    QTest::newRow("hidden file") << "/tmp/.trace" << "/tmp/.trace.zvs";
}

void TestStreamLog::streamFileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    QCOMPARE(zvoStreamLog::streamFileName(chosen), expected);
}

void TestStreamLog::recordsChunksAsGiven()
{
    zvoStreamLog log;
    // The default name is there before any file has been opened; the layer offers the same name in
    // streamSwitch().
    QCOMPARE(log.fileName(), QStringLiteral("stream.zvs"));
    QVERIFY(!log.isRecording());
    QVERIFY(!log.write("dropped"));   // nothing records yet

    // Chunks that text handling would spoil: twelve zero bytes, an empty chunk, which must still
    // count as written, and a byte above 0x7F. The last one has its length given, 3 bytes: 0xA0,
    // 'x' and the line end.
    const QByteArray chunks[] = { QByteArray("boot\n"), QByteArray(12, '\0'), QByteArray(), QByteArray("\xA0x\n", 3) };
    QByteArray all;
    QVERIFY2(log.open(path("trace.zvs")), qPrintable(log.errorString()));
    QVERIFY(log.isRecording());
    // The whole file is compared after each chunk, at 5, 17, 17 and 20 bytes, so a lost or altered
    // byte shows at the chunk that caused it.
    for (const QByteArray &c : chunks) {
        QVERIFY(log.write(c));
        all += c;
        // Unbuffered: what was written is in the file at once.
        QCOMPARE(readFile(path("trace.zvs")), all);
    }
    log.close();
    QVERIFY(!log.isRecording());
    // Once closed, a write is refused and leaves the finished file as it was.
    QVERIFY(!log.write("late"));
    QCOMPARE(readFile(path("trace.zvs")), all);
}

void TestStreamLog::reopenReplacesContent()
{
    {
        // The inner block closes the old file, and so flushes it, before the log opens the same
        // path. Its text is longer than "new": were the file overwritten without being cut, the
        // rest of the old text would remain and the comparison would fail.
        QFile old(path("trace.zvs"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an old recording, longer than the new one");
    }
    zvoStreamLog log;
    QVERIFY(log.open(path("trace.zvs")));
    QVERIFY(log.write("new"));
    log.close();
    QCOMPARE(readFile(path("trace.zvs")), QByteArray("new"));
}

// A new file chosen while recording: the recording moves when the new file
// opens, and stays where it was when it does not.
void TestStreamLog::failedOpenKeepsRecording()
{
    zvoStreamLog log;
    // The folder "missing" is never created, so opening a file in it fails on every attempt.
    const QString missing = path("missing/x.zvs");
    QVERIFY(!log.open(missing));
    QVERIFY(!log.isRecording());
    QVERIFY(!log.errorString().isEmpty());
    // fileName() gives the name last asked for, even when its open failed. The file that is really
    // being written is recordingFileName(), checked further down.
    QCOMPARE(log.fileName(), missing);
    QVERIFY(!QFile::exists(missing));

    QVERIFY(log.open(path("a.zvs")));
    QVERIFY(log.write("one "));
    // The failed open in the middle must not close a.zvs: "two " still goes there, behind "one ".
    // Only the successful open of b.zvs moves the recording, so "three" is in the second file
    // alone.
    QVERIFY(!log.open(missing));
    QVERIFY(log.isRecording());
    QCOMPARE(log.recordingFileName(), path("a.zvs"));
    QVERIFY(log.write("two "));
    QVERIFY(log.open(path("b.zvs")));
    QVERIFY(log.write("three"));
    log.close();
    QCOMPARE(readFile(path("a.zvs")), QByteArray("one two "));
    QCOMPARE(readFile(path("b.zvs")), QByteArray("three"));
}

void TestStreamLog::failedWriteEndsRecording()
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full to make writes fail");
    zvoStreamLog log;
    // /dev/full opens like an ordinary file but answers each write with "no space left", so the
    // open succeeds and the first write fails.
    QVERIFY(log.open(QStringLiteral("/dev/full")));
    QVERIFY(!log.write("chunk"));
    QVERIFY(!log.isRecording());
    QVERIFY(!log.errorString().isEmpty());
    // The recording is over after the failure; a further chunk is refused and does not start it
    // again.
    QVERIFY(!log.write("next"));
}

// The list holds 16-bit object numbers, high byte first: 000100060104 reads as 0x0001, 0x0006 and
// 0x0104, and 0x0006 is the console. The last row has the same two bytes swapped and catches a
// reader that takes the low byte first.
void TestStreamLog::consoleInObjectListOffersPage_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("offers");
    QTest::newRow("console listed") << QByteArray::fromHex("000100060104") << 1;
    QTest::newRow("console only") << QByteArray::fromHex("0006") << 1;
    QTest::newRow("no console") << QByteArray::fromHex("000100020104") << 0;
    QTest::newRow("0x0600 is not the console") << QByteArray::fromHex("0600") << 0;
}

void TestStreamLog::consoleInObjectListOffersPage()
{
    QFETCH(QByteArray, list);
    QFETCH(int, offers);
    QSignalSpy offered(m_layer.get(), &zvoRemoteMessage::debugPageOffered);
    // receive() works on the array it is given and changes it, so the tests pass a named variable
    // of their own and not a temporary.
    QByteArray wire = frames(ZVO_OBJ_OBJECT_LIST, SERIAL_CMD_RESPONSE, list);
    m_layer->receive(wire);
    QCOMPARE(offered.count(), offers);
}

// A line goes out as its text and one line feed: "help" becomes 68 65 6C 70 0A. An empty line
// still sends the line feed, and a closed port sends nothing at all.
void TestStreamLog::terminalLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("help") << "help" << true << QByteArray::fromHex("68656C700A");
    QTest::newRow("empty line") << "" << true << QByteArray::fromHex("0A");
    QTest::newRow("with spaces") << "conn 7" << true << QByteArray("conn 7\n");
    QTest::newRow("port closed") << "help" << false << QByteArray();
}

void TestStreamLog::terminalLine()
{
    QFETCH(QString, line);
    QFETCH(bool, open);
    QFETCH(QByteArray, expected);
    const auto ends = zvoMemoryLine::createPair(this);
    // The pointers delete both ends when the test function returns. The parent given to
    // createPair() does not delete them a second time, because a QObject leaves its parent when it
    // is destroyed.
    std::unique_ptr<zvoMemoryLine> tool(ends.first), module(ends.second);
    QVERIFY(module->open(QIODevice::ReadWrite));
    // In the row "port closed" only the tool's end stays closed. The module's end is open in every
    // row, so it can show what did or did not arrive.
    if (open)
        QVERIFY(tool->open(QIODevice::ReadWrite));
    m_layer->session()->setDevice(tool.get());

    QCOMPARE(m_layer->sendTerminalLine(line), open);
    // Read without running the event loop in between: the bytes have to be at the other end when
    // sendTerminalLine() returns.
    QCOMPARE(module->readAll(), expected);
    // Outside the frames: nothing was queued for the link.
    QCOMPARE(int(m_layer->queueCount(0)), 0);
    QCOMPARE(int(m_layer->queueCount(1)), 0);
}

// The "stream" switch: checked asks for a file unless a recording runs;
// unchecked ends it. A cancelled choice changes nothing.
void TestStreamLog::streamSwitch()
{
    // The layer opens no dialog itself. It emits streamFileDialogRequested with the name to start
    // from, and the view answers by calling openStreamFile(), or not at all when the user cancels.
    // The test plays the view.
    QSignalSpy asked(m_layer.get(), &zvoRemoteMessage::streamFileDialogRequested);
    QSignalSpy changed(m_layer.get(), &zvoRemoteMessage::streamingChanged);

    m_layer->cb_streamFile(true);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked[0][0].toString(), QStringLiteral("stream.zvs"));
    // (cancelled: the view does not answer)
    QVERIFY(!m_layer->isStreaming());
    QCOMPARE(m_layer->streamFileName(), QStringLiteral("stream.zvs"));

    m_layer->openStreamFileDiag();
    QCOMPARE(asked.count(), 2);
    // The answer to the second request. The chosen "trace.txt" becomes "trace.zvs" before anything
    // is created, so no file with the chosen name may appear.
    QVERIFY(m_layer->openStreamFile(path("trace.txt")));
    QVERIFY(m_layer->isStreaming());
    QCOMPARE(m_layer->streamFileName(), path("trace.zvs"));
    QVERIFY(QFile::exists(path("trace.zvs")));
    QVERIFY(!QFile::exists(path("trace.txt")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].toBool(), true);

    m_layer->cb_streamFile(true);   // already recording: no question
    QCOMPARE(asked.count(), 2);
    m_layer->openStreamFileDiag();  // the file button asks, starting at the current file
    QCOMPARE(asked.count(), 3);
    QCOMPARE(asked[2][0].toString(), path("trace.zvs"));

    m_layer->cb_streamFile(false);
    QVERIFY(!m_layer->isStreaming());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed[1][0].toBool(), false);
    // Switching off when nothing is recorded emits nothing: the count stays at 2, one change for
    // the start and one for the end.
    m_layer->cb_streamFile(false);
    QCOMPARE(changed.count(), 2);
}

// What the receive entry leaves of each chunk goes to the file: completed
// frames (and what came before them in the chunk) as zeros, a chunk that
// ends inside a frame not at all.
void TestStreamLog::recordingThroughReceive_data()
{
    // One complete frame that sets the active profile; its handler emits the signal that the test
    // counts.
    const QByteArray frame = frames(ZVO_OBJ_ACTIVE_PROFILE, SERIAL_CMD_RESPONSE, QByteArray::fromHex("02"));
    // Has to be smaller than the frame, or the first chunk of the split row would not end inside
    // it.
    const int cut = 4;
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("text only") << QList<QByteArray>{ "boot ok\n", "help\n" } << QByteArray("boot ok\nhelp\n");
    QTest::newRow("frame then text") << QList<QByteArray>{ frame + "ok\n" }
                                     << QByteArray(frame.size(), '\0') + "ok\n";
    // The text shares its chunk with a completed frame behind it and is blanked as well: 3 zeros
    // for "ok" and the line end, then one for each byte of the frame.
    QTest::newRow("text then frame") << QList<QByteArray>{ "ok\n" + frame }
                                     << QByteArray(3 + frame.size(), '\0');
    // The first chunk, "a", a line end and 4 bytes of the frame, leaves nothing in the file. The
    // second completes the frame: its remaining size - 4 bytes become zeros, and the text behind
    // them is kept.
    QTest::newRow("chunk ends inside a frame")
        << QList<QByteArray>{ "a\n" + frame.left(cut), frame.mid(cut) + "b\n" }
        << QByteArray(frame.size() - cut, '\0') + "b\n";
    // (a start byte in UTF-8 text begins a header that the receiver gives up
    // once its length turns out impossible)
    QTest::newRow("0xA0 in text") << QList<QByteArray>{ QByteArray("\xC3\xA0 la carte\n") }
                                  << QByteArray("\xC3\xA0 la carte\n");
}

void TestStreamLog::recordingThroughReceive()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QByteArray, expected);
    // The expected number of signals is taken from the expected content: zeros occur only in the
    // rows with a frame, and each of those has exactly one.
    QSignalSpy profile(m_layer.get(), &zvoRemoteMessage::activeProfileChanged);
    // Before the recording: not in the file.
    QByteArray before("earlier\n");
    m_layer->receive(before);
    QVERIFY(m_layer->openStreamFile(path("rec")));
    // The loop variable is a copy on purpose: receive() changes the chunk, and the fetched list is
    // const.
    for (QByteArray chunk : chunks)
        m_layer->receive(chunk);
    m_layer->closeStreamFile();
    QByteArray after("later\n");
    m_layer->receive(after);
    QCOMPARE(readFile(path("rec.zvs")), expected);
    // The frames still reached their handler.
    QCOMPARE(profile.count(), expected.contains('\0') ? 1 : 0);
}

void TestStreamLog::layerReportsFailedOpen()
{
    QSignalSpy boxes(m_layer.get(), &zvoRemoteMessage::boxRequested);
    QSignalSpy changed(m_layer.get(), &zvoRemoteMessage::streamingChanged);
    // The open fails before any recording has started, so there is one warning box and no
    // streamingChanged signal.
    QVERIFY(!m_layer->openStreamFile(path("missing/trace.txt")));
    QVERIFY(!m_layer->isStreaming());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes[0][0].toInt(), int(zvoRemoteMessage::WarningBox));
    QCOMPARE(boxes[0][1].toString(), QStringLiteral("logfile"));
    const QString text = boxes[0][2].toString();
    // No translator is installed here, so the text is the German source text. It names the file
    // that was to be written, "trace.zvs", not the chosen "trace.txt".
    const QString head = QStringLiteral("Fehler beim schreiben von %1:\n").arg(path("missing/trace.zvs"));
    // The text must hold a reason between the first line and the final dot. The size check sees to
    // that: the head followed by the dot alone is head.size() + 1 characters and fails.
    QVERIFY2(text.startsWith(head) && text.endsWith(QLatin1Char('.')) && text.size() > head.size() + 1,
             qPrintable(text));

    // A recording that runs goes on in its file.
    QVERIFY(m_layer->openStreamFile(path("good")));
    // As in failedOpenKeepsRecording(), but through the layer: the switch stays on, and the next
    // chunk still reaches good.zvs.
    QVERIFY(!m_layer->openStreamFile(path("missing/other")));
    QVERIFY(m_layer->isStreaming());
    QByteArray chunk("still here\n");
    m_layer->receive(chunk);
    QCOMPARE(readFile(path("good.zvs")), QByteArray("still here\n"));
}

// A write that fails ends the recording and says so, once; it never counts
// as written.
void TestStreamLog::layerReportsFailedWrite()
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full to make writes fail");
    // The chosen name becomes "full.zvs": a link to a device that takes nothing.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), path("full.zvs")));
    QSignalSpy boxes(m_layer.get(), &zvoRemoteMessage::boxRequested);
    QSignalSpy changed(m_layer.get(), &zvoRemoteMessage::streamingChanged);
    // The open follows the link and succeeds, so the failure comes only with the first chunk.
    QVERIFY(m_layer->openStreamFile(path("full.txt")));
    QVERIFY(m_layer->isStreaming());

    QByteArray chunk("text\n");
    m_layer->receive(chunk);
    // The recording has ended by the time receive() returns. The two changes are the start from
    // openStreamFile() and this end.
    QVERIFY(!m_layer->isStreaming());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed[1][0].toBool(), false);
    // The box comes from the event loop, not from inside the receive path.
    QCOMPARE(boxes.count(), 0);
    // Runs the event loop until the box has arrived or the time-out of the macro is over.
    QTRY_COMPARE(boxes.count(), 1);
    QCOMPARE(boxes[0][1].toString(), QStringLiteral("logfile"));
    QVERIFY2(boxes[0][2].toString().startsWith(QStringLiteral("Fehler beim schreiben von %1:\n").arg(path("full.zvs"))),
             qPrintable(boxes[0][2].toString()));
    QByteArray more("more\n");
    m_layer->receive(more);
    // Lets the event loop run once more, so that a second box, had one been queued, would be
    // counted by the next line.
    QTest::qWait(1);
    QCOMPARE(boxes.count(), 1);
}

void TestStreamLog::disconnectEndsRecording()
{
    QSignalSpy removed(m_layer.get(), &zvoRemoteMessage::moduleTabsRemoved);
    QVERIFY(m_layer->openStreamFile(path("trace")));
    // Removing the module's tabs also ends the recording, so the chunk received afterwards must
    // not be written.
    m_layer->removeModuleTabs();
    QVERIFY(!m_layer->isStreaming());
    QCOMPARE(removed.count(), 1);
    QByteArray chunk("after\n");
    m_layer->receive(chunk);
    // Opened but empty: a missing file would give the marker text of readFile() and fail here.
    QCOMPARE(readFile(path("trace.zvs")), QByteArray());
}

void TestStreamLog::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/myBin/languages/zvoTonwerk_en.qm")));
    // A failed check returns from the function at once, so the translator is removed in a
    // destructor, which runs on every way out. The guard is declared after the translator and is
    // therefore destroyed before it.
    struct Installed {
        QTranslator *t;
        ~Installed() { QCoreApplication::removeTranslator(t); }
    } installed{ &english };
    QVERIFY(QCoreApplication::installTranslator(&english));

    QCOMPARE(zvoRemoteMessage::streamFileTitle(), QStringLiteral("Export data"));
    QCOMPARE(zvoRemoteMessage::streamFileBoxTitle(), QStringLiteral("Stream log"));
    // The final dot comes from the text itself; the reason is passed without one.
    QCOMPARE(zvoRemoteMessage::streamFileErrorText(QStringLiteral("a.zvs"), QStringLiteral("No space")),
             QStringLiteral("Error writing a.zvs:\nNo space."));
    // These three labels read the same in English as in the source text.
    QCOMPARE(zvoRemoteMessage::tr("&stream"), QStringLiteral("&stream"));
    QCOMPARE(zvoRemoteMessage::tr("&Clear"), QStringLiteral("&Clear"));
    QCOMPARE(zvoRemoteMessage::tr("&File"), QStringLiteral("&File"));
}

// Isolated: the layer would otherwise ask the configured update service.
ZVO_ISOLATED_TEST_MAIN(TestStreamLog, )
#include "tst_streamlog.moc"
