// The main() of every QtTest executable of the tool's own tests: a warning,
// critical or fatal message that a test did not announce with
// QTest::ignoreMessage() fails the test function it occurred in.
//
// How a message is judged: QTest::qExec() installs QtTest's message handler,
// which swallows the messages announced with QTest::ignoreMessage() and hands
// every other one to its loggers. The watch installs its own handler on top
// of QtTest's (once QtTest's is in place, before the first test function)
// and forwards each message to it. Besides the usual output, QtTest logs to a
// private file; when that file grew during the forward, QtTest did not expect
// the message. An unexpected message fails the test function running at that
// moment (QTest::qFail, on the main thread); one outside a test function
// (other threads, before qExec, while the test object is built or
// destroyed) makes main() return nonzero, printed to stderr.
//
// Use ZVO_TEST_MAIN(TestClass) like QTEST_MAIN, ZVO_ISOLATED_TEST_MAIN for
// the tests that read and write the tool's settings, or zvoTest::run<T>()
// from a main() of one's own (test objects that take constructor arguments).
#ifndef ZVO_TEST_ZVOTESTMAIN_H
#define ZVO_TEST_ZVOTESTMAIN_H

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMetaMethod>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#define ZVO_TEST_APPLICATION QApplication
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#define ZVO_TEST_APPLICATION QGuiApplication
#else
#define ZVO_TEST_APPLICATION QCoreApplication
#endif

namespace zvoTest {

struct Message {
    QtMsgType type = QtWarningMsg;
    QString text;
    QString where;   // "function(tag)" while QtTest ran one, else empty
};

inline const char *typeName(QtMsgType type)
{
    switch (type) {
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    default: return "warning";
    }
}

// Messages of Qt's offscreen platform plugin that say nothing about the code
// under test (every modal box shown there raises the first one).
inline bool isPlatformNoise(const QString &text)
{
    static const char *const noise[] = {
        "This plugin does not support propagateSizeHints()",
    };
    for (const char *n : noise)
        if (text == QLatin1String(n))
            return true;
    return false;
}

class MessageWatch
{
public:
    static MessageWatch &instance()
    {
        static MessageWatch watch;
        return watch;
    }

    // Before QtTest runs: every warning counts, there is nothing to announce it with.
    void watchAlone()
    {
        QMutexLocker lock(&m_mutex);
        const QtMessageHandler previous = qInstallMessageHandler(&MessageWatch::handler);
        if (previous != &MessageWatch::handler)
            m_outer = previous;
        m_previous = m_outer;
        m_underQtTest = false;
    }

    // Inside qExec: on top of QtTest's handler. Called at every slot call;
    // does its work once.
    void watchUnderQtTest()
    {
        QMutexLocker lock(&m_mutex);
        if (m_underQtTest || m_probe.isEmpty())
            return;
        const QtMessageHandler qtTest = qInstallMessageHandler(&MessageWatch::handler);
        if (qtTest == &MessageWatch::handler)
            return;   // QtTest is not running: stay as we are
        m_previous = qtTest;
        m_underQtTest = true;
    }

    // qExec has returned (QtTest has put our handler back): alone again.
    void afterQtTest()
    {
        QMutexLocker lock(&m_mutex);
        qInstallMessageHandler(&MessageWatch::handler);
        m_previous = m_outer;
        m_underQtTest = false;
    }

    void setProbeFile(const QString &path)
    {
        QMutexLocker lock(&m_mutex);
        m_probe = path;
    }

    // The unexpected messages recorded since the last call.
    QList<Message> take()
    {
        QMutexLocker lock(&m_mutex);
        QList<Message> out;
        out.swap(m_seen);
        return out;
    }

    // While off, unexpected messages are only recorded for take() (the
    // watch's own test); while on, they fail the running test function.
    void setFailing(bool on)
    {
        QMutexLocker lock(&m_mutex);
        m_failing = on;
    }

    // The end of main(): unexpected messages outside the test functions turn a
    // passing run into a failing one.
    int finish(int result)
    {
        const QList<Message> left = take();
        for (const Message &m : left)
            std::fprintf(stderr, "FAIL!  : unexpected %s outside the test functions%s: %s\n", typeName(m.type),
                         m.where.isEmpty() ? "" : qPrintable(QStringLiteral(" (after %1)").arg(m.where)),
                         qPrintable(m.text));
        if (!left.isEmpty() && result == 0)
            return 1;
        return result;
    }

private:
    MessageWatch() = default;

    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        MessageWatch &w = instance();
        static thread_local int depth = 0;
        static thread_local bool handedBack = false;
        if (depth > 0) {
            // QtTest has stopped logging and hands the message back to its
            // predecessor, which is this handler: QtTest did not take it.
            handedBack = true;
            if (w.m_outer)
                w.m_outer(type, context, text);
            else
                std::fprintf(stderr, "%s\n", qPrintable(text));
            return;
        }
        const bool counts = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
        QtMessageHandler next;
        bool underQtTest;
        QString probe;
        {
            QMutexLocker lock(&w.m_mutex);
            next = w.m_previous;
            underQtTest = w.m_underQtTest;
            probe = w.m_probe;
        }
        if (!counts) {
            next(type, context, text);
            return;
        }
        ++depth;
        handedBack = false;
        const qint64 before = underQtTest ? QFileInfo(probe).size() : 0;
        next(type, context, text);
        const bool logged = !underQtTest || handedBack || QFileInfo(probe).size() != before;
        --depth;
        if (!logged || isPlatformNoise(text))
            return;
        Message m;
        m.type = type;
        m.text = text;
        const char *function = underQtTest ? QTest::currentTestFunction() : nullptr;
        if (function) {
            m.where = QString::fromLatin1(function);
            if (const char *tag = QTest::currentDataTag())
                m.where += QStringLiteral("(%1)").arg(QString::fromLatin1(tag));
        }
        QMutexLocker lock(&w.m_mutex);
        const bool inTestFunction = function && QCoreApplication::instance()
                                    && QThread::currentThread() == QCoreApplication::instance()->thread();
        if (!w.m_failing || !inTestFunction) {
            w.m_seen << m;
            return;
        }
        lock.unlock();
        // QtTest is done with the message: the failure goes to the function
        // running now, which carries on as after a failed check in a helper.
        const QByteArray failure =
            QStringLiteral("Unexpected %1: %2").arg(QLatin1String(typeName(type)), text).toLocal8Bit();
        QTest::qFail(failure.constData(), __FILE__, __LINE__);
    }

    QMutex m_mutex;
    QtMessageHandler m_outer = nullptr;
    QtMessageHandler m_previous = nullptr;
    bool m_underQtTest = false;
    bool m_failing = true;
    QString m_probe;
    QList<Message> m_seen;
};

// The test object as QtTest sees it (same meta-object). QtTest asks for
// the meta-object after it has installed its message handler and before the
// first test function runs: that is where the watch goes on top of it.
template <class T>
class Watched : public T
{
public:
    using T::T;

    const QMetaObject *metaObject() const override
    {
        MessageWatch::instance().watchUnderQtTest();
        return T::metaObject();
    }
};

// The test functions of `meta` in their order (no _data, init or cleanup
// functions), every `count`th from the `index`th on: one share of a test
// class that ctest runs as several entries (ZVO_TEST_SHARD="index/count",
// index from 1, set by zvo_add_qtest for the classes it splits).
inline QList<QByteArray> shareOfFunctions(const QMetaObject *meta, int index, int count)
{
    static const char *const fixtures[] = { "initTestCase", "cleanupTestCase", "init", "cleanup" };
    QList<QByteArray> out;
    int n = 0;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() != QMetaMethod::Slot || m.access() != QMetaMethod::Private || m.parameterCount() != 0)
            continue;
        const QByteArray name = m.name();
        bool fixture = name.endsWith("_data");
        for (const char *f : fixtures)
            fixture |= name == f;
        if (!fixture && n++ % count == index - 1)
            out << name;
    }
    return out;
}

// QTest::qExec with one more logger, the watch's probe file. The output the
// caller asked for stays as it was: old-style options (-txt, -xml, ...,
// "-o file") become the equivalent "-o file,format", because QtTest drops
// them as soon as any "-o file,format" is given.
inline int exec(QObject *test, int argc, char **argv)
{
    static const char *const formats[] = { "txt", "csv", "xml", "lightxml", "junitxml", "teamcity", "tap" };
    QList<QByteArray> args;
    QByteArray oldFile = "-";
    QByteArray oldFormat;
    bool newStyle = false;
    for (int i = 0; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (i > 0 && a == "-o" && i + 1 < argc) {
            const QByteArray value = argv[++i];
            if (value.contains(',')) {
                newStyle = true;
                args << a << value;
            } else {
                oldFile = value;
            }
            continue;
        }
        bool isFormat = false;
        for (const char *f : formats)
            isFormat |= i > 0 && a.size() > 1 && a.at(0) == '-' && a.mid(1) == f;
        if (isFormat) {
            oldFormat = a.mid(1);
            continue;
        }
        args << a;
    }
    if (!newStyle) {
        args << "-o" << oldFile + ',' + (oldFormat.isEmpty() ? QByteArray("txt") : oldFormat);
    } else if (!oldFormat.isEmpty()) {
        args << ('-' + oldFormat);
    }

    // Run without arguments as one share of several: that share's functions.
    const QByteArray shard = qgetenv("ZVO_TEST_SHARD");
    if (argc == 1 && !shard.isEmpty()) {
        const int index = shard.split('/').value(0).toInt(), count = shard.split('/').value(1).toInt();
        if (count < 1 || index < 1 || index > count) {
            std::fprintf(stderr, "zvotestmain: ZVO_TEST_SHARD=%s is not INDEX/COUNT\n", shard.constData());
            return 1;
        }
        const QList<QByteArray> functions = shareOfFunctions(test->metaObject(), index, count);
        if (functions.isEmpty()) {
            std::fprintf(stderr, "zvotestmain: share %s holds no test function\n", shard.constData());
            return 1;
        }
        args << functions;
    }

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "zvotestmain: no temporary folder for the message probe\n");
        return 1;
    }
    // Light XML: unlike the plain text logger it logs messages in -silent mode too.
    const QString probe = dir.filePath(QStringLiteral("messages.xml"));
    args << "-o" << QFile::encodeName(probe) + ",lightxml";
    MessageWatch::instance().setProbeFile(probe);

    std::vector<char *> pointers;
    for (QByteArray &a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const int result = QTest::qExec(test, int(args.size()), pointers.data());
    MessageWatch::instance().afterQtTest();
    MessageWatch::instance().setProbeFile(QString());
    return result;
}

// Runs test class T (built with `args`) under the watch.
template <class T, class... Args>
int run(int argc, char **argv, Args &&...args)
{
    MessageWatch::instance().watchAlone();
    int result;
    {
        Watched<T> test(std::forward<Args>(args)...);
        result = exec(&test, argc, argv);
    }
    return MessageWatch::instance().finish(result);
}

// For main(): watches the messages from the first line on (the application
// object's construction included).
inline void watchFromStart()
{
    MessageWatch::instance().watchAlone();
}

} // namespace zvoTest

#if defined(QT_GUI_LIB)
#define ZVO_TEST_APPLICATION_SETUP(app) app.setAttribute(Qt::AA_Use96Dpi, true)
#else
#define ZVO_TEST_APPLICATION_SETUP(app) Q_UNUSED(app)
#endif

// QTEST_MAIN with the message watch.
#define ZVO_TEST_MAIN(TestClass)                                                                    \
    int main(int argc, char *argv[])                                                                \
    {                                                                                               \
        zvoTest::watchFromStart();                                                                  \
        ZVO_TEST_APPLICATION app(argc, argv);                                                       \
        ZVO_TEST_APPLICATION_SETUP(app);                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                  \
        return zvoTest::run<TestClass>(argc, argv);                                                 \
    }

// ZVO_TEST_MAIN that points the settings and runtime folders into a
// temporary folder before the application object reads anything from them;
// `extraEnvironment` runs after that (more variables to set).
namespace zvoTest {
// The tool's service configuration in an isolated home: no update service,
// so a test never asks the network unless it points the tool at a service of
// its own (ZVO_SERVICE_CONFIG).
inline void writeOfflineServiceConfig(const QString &configHome)
{
    QDir().mkpath(configHome + QStringLiteral("/Zelvano"));
    QFile file(configHome + QStringLiteral("/Zelvano/zvoTonwerk-service.ini"));
    if (file.open(QIODevice::WriteOnly))
        file.write("[Service]\nUrl=\n");
}
} // namespace zvoTest

#define ZVO_ISOLATED_TEST_MAIN(TestClass, extraEnvironment)                                         \
    int main(int argc, char *argv[])                                                                \
    {                                                                                               \
        zvoTest::watchFromStart();                                                                  \
        QTemporaryDir home;                                                                         \
        if (!home.isValid())                                                                        \
            return 1;                                                                               \
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));     \
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));                                 \
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));       \
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));         \
        zvoTest::writeOfflineServiceConfig(home.filePath(QStringLiteral("config")));                \
        extraEnvironment;                                                                           \
        ZVO_TEST_APPLICATION app(argc, argv);                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                  \
        return zvoTest::run<TestClass>(argc, argv);                                                 \
    }

#endif
