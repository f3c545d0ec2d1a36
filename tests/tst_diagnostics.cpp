// The console coordination on its own: terminal lines go to whatever device
// the link has at the time, and nowhere while there is none.
#include "zvotestmain.h"

#include "zvodiagnostics.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

// Drives zvoDiagnostics without a window or a link: a callable hands it a QBuffer or null, and the
// byte array behind the buffer shows what was written. The table case makes one send per row, the
// next swaps the device between sends on one object, and the last reads back the file a recording
// leaves once its object is gone.
class TestDiagnostics : public QObject
{
    Q_OBJECT

private slots:
    void terminalLine_data();
    void terminalLine();
    void linesFollowTheCurrentDevice();
    void endsRecordingWhenDestroyed();
};

void TestDiagnostics::terminalLine_data()
{
    QTest::addColumn<int>("device");   // 0 none, 1 closed, 2 open
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("no device") << 0 << QStringLiteral("help") << false << QByteArray();
    QTest::newRow("closed device") << 1 << QStringLiteral("help") << false << QByteArray();
    QTest::newRow("a line") << 2 << QStringLiteral("help") << true << QByteArray("help\n");
    // Empty input still counts as a line: the line feed alone goes out and the send reports true.
    QTest::newRow("an empty line") << 2 << QString() << true << QByteArray("\n");
}

void TestDiagnostics::terminalLine()
{
    QFETCH(int, device);
    QFETCH(QString, line);
    QFETCH(bool, sent);
    QFETCH(QByteArray, bytes);
    QByteArray wire;
    QBuffer buffer(&wire);
    // For 1 the buffer is handed over unopened, so that refusal comes from the device's state and
    // not from a null pointer.
    if (device == 2)
        QVERIFY(buffer.open(QIODevice::WriteOnly));
    zvoDiagnostics diagnostics([&]() -> QIODevice * { return device ? &buffer : nullptr; });
    QCOMPARE(diagnostics.sendTerminalLine(line), sent);
    QCOMPARE(wire, bytes);
}

void TestDiagnostics::linesFollowTheCurrentDevice()
{
    QByteArray first, second;
    QBuffer a(&first), b(&second);
    QVERIFY(a.open(QIODevice::WriteOnly));
    QVERIFY(b.open(QIODevice::WriteOnly));
    QIODevice *current = &a;
    // Captured by reference, so reassigning current below changes what the next send gets; a copy
    // would stay on a.
    zvoDiagnostics diagnostics([&] { return current; });
    QVERIFY(diagnostics.sendTerminalLine(QStringLiteral("one")));
    current = &b;   // the link was given another device
    QVERIFY(diagnostics.sendTerminalLine(QStringLiteral("two")));
    current = nullptr;
    QVERIFY(!diagnostics.sendTerminalLine(QStringLiteral("three")));
    QCOMPARE(first, QByteArray("one\n"));
    QCOMPARE(second, QByteArray("two\n"));
}

void TestDiagnostics::endsRecordingWhenDestroyed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("trace.zvs"));
    {
        // The inner scope destroys the object before the file is read, with no explicit stop;
        // recording needs no device source.
        zvoDiagnostics diagnostics(nullptr);
        QSignalSpy changed(&diagnostics, &zvoDiagnostics::streamingChanged);
        QVERIFY(diagnostics.openStreamFile(dir.filePath(QStringLiteral("trace"))));
        QCOMPARE(changed.count(), 1);
        diagnostics.recordChunk(QByteArray("\x01\x02", 2));
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("\x01\x02", 2));
}

ZVO_TEST_MAIN(TestDiagnostics)
#include "tst_diagnostics.moc"
