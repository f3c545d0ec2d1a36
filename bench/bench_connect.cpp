// Whole-program figures of a connection against the module emulator:
// the time from pressing "connect" to a complete control panel, and the
// tool's processor time while it stays connected and idle.
//
//   bench_connect [rounds] [idle-seconds]
#include "mainwindow.h"
#include "simprocess.h"
#include "zvoremotemessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

static bool panelComplete(MainWindow &w)
{
    auto *esm = w.findChild<QComboBox *>(QStringLiteral("comboBox_ESM"));
    auto *table = w.findChild<QTableWidget *>(QStringLiteral("profile_select"));
    auto *ignore = w.findChild<QCheckBox *>(QStringLiteral("cb_IgnoreDriveSelect"));
    auto *state = w.findChild<QLabel *>(QStringLiteral("label_sysstate"));
    return esm->isEnabled() && table->rowCount() > 0 && ignore->isEnabled() && !state->text().isEmpty()
           && !w.messageLayer()->isBusy();
}

// Runs the event loop until `done` holds (checked every millisecond) or
// `ms` have passed; true when done.
template <typename Done> static bool runUntil(int ms, Done done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 20;

    SimProcess sim;
    if (!sim.start({QStringLiteral("--latency"), QStringLiteral("0")})) {
        std::fprintf(stderr, "the module emulator did not start\n");
        return 1;
    }
    MainWindow window;
    window.show();
    auto *connectButton = window.findChild<QPushButton *>(QStringLiteral("Connect_Button"));
    window.findChild<QPushButton *>(QStringLiteral("Rescan_Button"))->click();

    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        connectButton->click();
        if (!runUntil(10000, [&window] { return panelComplete(window); })) {
            std::fprintf(stderr, "no complete control panel after 10 s\n");
            return 1;
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (i + 1 < rounds) {
            connectButton->click();   // disconnect
            runUntil(100, [] { return false; });
        }
    }
    std::sort(ms.begin(), ms.end());
    std::printf("connect to complete control panel: median %.1f ms, min %.1f ms, max %.1f ms (%d rounds)\n",
                ms[ms.size() / 2], ms.front(), ms.back(), rounds);

    // Connected and idle: the 10 ms pump and the 10 s poll keep running.
    const std::clock_t c0 = std::clock();
    QElapsedTimer wall;
    wall.start();
    {
        QEventLoop idle;   // no polling of our own while measuring
        QTimer::singleShot(idleSeconds * 1000, &idle, &QEventLoop::quit);
        idle.exec();
    }
    const double cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
    std::printf("idle while connected: %.2f %% of one core over %d s\n", 100.0 * cpu / (wall.elapsed() / 1000.0),
                idleSeconds);
    return 0;
}
