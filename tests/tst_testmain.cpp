// The shared test main (zvotestmain.h): messages announced with
// QTest::ignoreMessage pass, unannounced warnings fail the test function or,
// outside one, the run. The failing cases run this executable again as a
// child process, so that the failures land there.
#include "zvotestmain.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

// Checks the message rules from two sides. Two data-driven tests emit messages in this process and
// read back what MessageWatch recorded through take(). childRun covers outcomes that end in a
// failure: it starts the same executable with the environment variable set to a mode, and the
// destructor and emitsUnexpectedWarning each warn only when they read their own mode there. A
// normal run therefore stays quiet, and childRun judges the child by its exit code and output.
const char kChildVariable[] = "ZVO_TESTMAIN_CHILD";

} // namespace

class TestTestMain : public QObject
{
    Q_OBJECT

public:
    ~TestTestMain() override
    {
        // The object outlives its test functions, so this warning belongs to none of them. Only
        // the exit code of the run can report it.
        if (qgetenv(kChildVariable) == "destructor")
            qWarning("warning from the destructor");
    }

private slots:
    void announcedMessagesPass_data();
    void announcedMessagesPass();
    void unannouncedMessagesAreRecorded_data();
    void unannouncedMessagesAreRecorded();
    void childRun_data();
    void childRun();

    // Run by childRun only.
    void emitsUnexpectedWarning();
};

void TestTestMain::announcedMessagesPass_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("pattern");
    QTest::newRow("warning, exact text") << int(QtWarningMsg) << false;
    QTest::newRow("warning, pattern") << int(QtWarningMsg) << true;
    QTest::newRow("critical, exact text") << int(QtCriticalMsg) << false;
}

void TestTestMain::announcedMessagesPass()
{
    QFETCH(int, type);
    QFETCH(bool, pattern);
    const auto t = QtMsgType(type);
    if (pattern)
        QTest::ignoreMessage(t, QRegularExpression(QStringLiteral("^announced \\d+$")));
    else
        QTest::ignoreMessage(t, "announced 42");
    if (t == QtCriticalMsg)
        qCritical("announced 42");
    else
        qWarning("announced 42");
    // The QVERIFY also fails if an announced message was recorded without failing anything, which
    // the test result alone would not show.
    QVERIFY(zvoTest::MessageWatch::instance().take().isEmpty());
}

void TestTestMain::unannouncedMessagesAreRecorded_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("counts");
    QTest::newRow("warning") << int(QtWarningMsg) << "not announced" << true;
    QTest::newRow("critical") << int(QtCriticalMsg) << "not announced" << true;
    QTest::newRow("debug") << int(QtDebugMsg) << "just a note" << false;
    QTest::newRow("info") << int(QtInfoMsg) << "just a note" << false;
    // A warning by type that still must not be recorded: here the text decides, not the type.
    QTest::newRow("offscreen plugin noise") << int(QtWarningMsg)
                                            << "This plugin does not support propagateSizeHints()" << false;
}

void TestTestMain::unannouncedMessagesAreRecorded()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(bool, counts);
    // recorded only, so that this passing test is not failed by them
    zvoTest::MessageWatch::instance().setFailing(false);
    // an announcement for another text does not cover this one
    QTest::ignoreMessage(QtWarningMsg, "something else");
    // Uses up the announcement above, because Qt Test fails a function whose ignored message never
    // arrives.
    qWarning("something else");
    const QByteArray bytes = text.toLatin1();
    switch (QtMsgType(type)) {
    case QtWarningMsg: qWarning("%s", bytes.constData()); break;
    case QtCriticalMsg: qCritical("%s", bytes.constData()); break;
    case QtInfoMsg: qInfo("%s", bytes.constData()); break;
    default: qDebug("%s", bytes.constData()); break;
    }
    // Take the records and switch failing back on before the first comparison. A failing QCOMPARE
    // returns at once and would leave failing switched off for the test functions that follow.
    const QList<zvoTest::Message> seen = zvoTest::MessageWatch::instance().take();
    zvoTest::MessageWatch::instance().setFailing(true);
    // One at most, although two messages went out: "something else" was announced and must not
    // appear.
    QCOMPARE(seen.size(), counts ? 1 : 0);
    if (!counts)
        return;
    QCOMPARE(int(seen[0].type), type);
    QCOMPARE(seen[0].text, text);
    // The place is the function name with the row's tag, for example
    // "unannouncedMessagesAreRecorded(critical)".
    QCOMPARE(seen[0].where,
             QStringLiteral("unannouncedMessagesAreRecorded(%1)").arg(QString::fromLatin1(QTest::currentDataTag())));
}

void TestTestMain::childRun_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("output");   // pattern the child's output must match
    QTest::newRow("unexpected warning in a test function")
        << QByteArray("function") << QStringList{"emitsUnexpectedWarning"} << true
        << "FAIL!  : TestTestMain::emitsUnexpectedWarning\\(\\) Unexpected warning: left unannounced";
    // The match has to run across line ends in the XML, hence [\s\S]* where a dot would stop at
    // the first newline.
    QTest::newRow("old-style output option kept")
        << QByteArray("function") << QStringList{"-xml", "emitsUnexpectedWarning"} << true
        << "<Incident type=\"fail\"[\\s\\S]*Unexpected warning: left unannounced";
    QTest::newRow("warning from the destructor")
        << QByteArray("destructor") << QStringList{"announcedMessagesPass"} << true
        << "unexpected warning outside the test functions: warning from the destructor";
    // The mode matches neither check, so nothing warns. Five passes are the three rows of
    // announcedMessagesPass plus initTestCase and cleanupTestCase, so another row there changes
    // this number.
    QTest::newRow("nothing unexpected")
        << QByteArray("none") << QStringList{"announcedMessagesPass"} << false << "Totals: 5 passed, 0 failed";
}

void TestTestMain::childRun()
{
    QFETCH(QByteArray, mode);
    QFETCH(QStringList, arguments);
    QFETCH(bool, fails);
    QFETCH(QString, output);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(mode));
    child.setProcessEnvironment(env);
    // Merged, so that one readAll() sees the test log and anything written to stderr.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QVERIFY(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    // Checked before the exit code, so that a crash does not count as the expected failure.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2((child.exitCode() != 0) == fails, qPrintable(out));
    QVERIFY2(QRegularExpression(output).match(out).hasMatch(), qPrintable(out));
}

void TestTestMain::emitsUnexpectedWarning()
{
    // Skipping keeps a normal run of the whole class from failing here.
    if (qgetenv(kChildVariable) != "function")
        QSKIP("runs in the child process of childRun");
    qWarning("left unannounced");
}

ZVO_TEST_MAIN(TestTestMain)
#include "tst_testmain.moc"
