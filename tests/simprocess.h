// The module emulator as a child process of a test: started with options,
// waited for until its port is announced, and asked for the requests it
// received (it runs with --trace).
#ifndef ZVO_TEST_SIMPROCESS_H
#define ZVO_TEST_SIMPROCESS_H

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class SimProcess
{
public:
    ~SimProcess() { stop(); }

    // Starts the emulator; true once it announced a port.
    bool start(QStringList arguments)
    {
        // a new emulator: nothing of an earlier one in this object counts
        m_out.clear();
        m_err.clear();
        port.clear();
        arguments << QStringLiteral("--trace") << QStringLiteral("--state") << m_dir.filePath(QStringLiteral("state.json"));
        m_process.setProgram(QStringLiteral(ZVO_MODULE_SIM));
        m_process.setArguments(arguments);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        return waitForPort();
    }

    // Starts the emulator without waiting for a port (one that starts as
    // its update drive announces none until it has installed a firmware).
    bool launch(QStringList arguments)
    {
        m_out.clear();
        m_err.clear();
        port.clear();
        arguments << QStringLiteral("--trace") << QStringLiteral("--state") << m_dir.filePath(QStringLiteral("state.json"));
        m_process.setProgram(QStringLiteral(ZVO_MODULE_SIM));
        m_process.setArguments(arguments);
        m_process.start();
        return m_process.waitForStarted(5000);
    }

    // The file the emulator stores its settings in.
    QString stateFile() const { return m_dir.filePath(QStringLiteral("state.json")); }

    // Waits for the next "port" announcement (start, or a return after update mode).
    bool waitForPort(int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            m_out += m_process.readAllStandardOutput();
            const int at = m_out.indexOf("zvo-module-sim: port ");
            const int end = at >= 0 ? m_out.indexOf('\n', at) : -1;
            if (end > 0) {
                port = QString::fromLocal8Bit(m_out.mid(at + 21, end - at - 21)).trimmed();
                m_out.remove(0, end + 1);
                return true;
            }
            if (m_process.state() != QProcess::Running)
                return false;
            m_process.waitForReadyRead(50);
        }
        return false;
    }

    // Requests received so far, as "0x001 0 00" (object, command, data in hex).
    QStringList requests()
    {
        m_err += m_process.readAllStandardError();
        QStringList out;
        static const QRegularExpression line(QStringLiteral("request (\\S+) (\\d+) (\\S*)"));
        auto it = line.globalMatch(QString::fromLocal8Bit(m_err));
        while (it.hasNext()) {
            const auto m = it.next();
            out << QStringLiteral("%1 %2 %3").arg(m.captured(1), m.captured(2), m.captured(3)).trimmed();
        }
        return out;
    }
    // Firmware installations the emulator reported so far.
    int installations()
    {
        drain();
        static const QRegularExpression installed(QStringLiteral("firmware \\S+ \\(.*\\) installed"));
        int n = 0;
        for (auto it = installed.globalMatch(QString::fromLocal8Bit(m_err)); it.hasNext(); it.next())
            ++n;
        return n;
    }
    // Reads what the emulator wrote so far, so that it never waits on a
    // full pipe while the test runs other programs.
    void drain()
    {
        // QProcess reads its pipes when their notifiers fire: the events
        // are delivered until a round brings nothing more (no waiting for
        // output that does not come)
        for (int round = 0; round < 100; ++round) {
            QCoreApplication::processEvents();
            const QByteArray out = m_process.readAllStandardOutput();
            const QByteArray err = m_process.readAllStandardError();
            if (out.isEmpty() && err.isEmpty())
                break;
            m_out += out;
            m_err += err;
        }
    }
    void forgetRequests()
    {
        requests();
        m_err.clear();
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    QString port;

private:
    QProcess m_process;
    QTemporaryDir m_dir;
    QByteArray m_out;
    QByteArray m_err;
};

#endif
