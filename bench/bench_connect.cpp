// Whole-program figures of a connection against the module emulator:
// the time from pressing "connect" to a complete control panel, and the
// tool's processor time while it stays connected and idle.
//
//   bench_connect [rounds] [idle-seconds] [-- emulator options]
//
// Emulator options after "--" set its faults, e.g.
//   bench_connect 50 5 -- --seed 7 --fault-bad-check 0.01 --fault-drop-ack 0.01
//                         --fault-ignore-frame 0.01 --fault-nak-good 0.01
#include "mainwindow.h"
#include "rununtil.h"
#include "simprocess.h"
#include "zvodevicewatch.h"
#include "zvoremotemessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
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

// The control panel shows everything the module reported (its own widgets).
static bool controlsFilled(MainWindow &w)
{
    auto *esm = w.findChild<QComboBox *>(QStringLiteral("comboBox_ESM"));
    auto *table = w.findChild<QTableWidget *>(QStringLiteral("profile_select"));
    auto *ignore = w.findChild<QCheckBox *>(QStringLiteral("cb_IgnoreDriveSelect"));
    auto *state = w.findChild<QLabel *>(QStringLiteral("label_sysstate"));
    return esm->isEnabled() && table->rowCount() > 0 && ignore->isEnabled() && !state->text().isEmpty();
}

// Everything answered and the six profile pages built.
static bool panelComplete(MainWindow &w)
{
    for (int n = 1; n <= 6; ++n)
        if (!w.findChild<QWidget *>(QStringLiteral("TabMAP_%1").arg(n)))
            return false;

    auto *esm = w.findChild<QComboBox *>(QStringLiteral("comboBox_ESM"));
    auto *table = w.findChild<QTableWidget *>(QStringLiteral("profile_select"));
    auto *ignore = w.findChild<QCheckBox *>(QStringLiteral("cb_IgnoreDriveSelect"));
    auto *state = w.findChild<QLabel *>(QStringLiteral("label_sysstate"));
    return esm->isEnabled() && table->rowCount() > 0 && ignore->isEnabled() && !state->text().isEmpty()
           && !w.messageLayer()->isBusy();
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    qputenv("ZVO_SIMULATED_DEVICES", "1");
    {
        // No update service: the timing never waits on the network.
        QDir().mkpath(home.filePath(QStringLiteral("config/Zelvano")));
        QFile ini(home.filePath(QStringLiteral("config/Zelvano/zvoTonwerk-service.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Service]\nUrl=\n");
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList own, simOptions{QStringLiteral("--latency"), QStringLiteral("0")};
    bool forSim = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (!forSim && a == QLatin1String("--"))
            forSim = true;
        else
            (forSim ? simOptions : own) << a;
    }
    const int rounds = own.size() > 0 ? std::max(1, own[0].toInt()) : 15;
    const int idleSeconds = own.size() > 1 ? std::max(1, own[1].toInt()) : 20;

    SimProcess sim;
    if (!sim.start(simOptions)) {
        std::fprintf(stderr, "the module emulator did not start\n");
        return 1;
    }
    MainWindow window;
    // ZVO_BENCH_HIDDEN=1: the window is not shown (nothing is painted), to
    // tell the painting's share of the time.
    if (!qEnvironmentVariableIntValue("ZVO_BENCH_HIDDEN"))
        window.show();
    auto *connectButton = window.findChild<QPushButton *>(QStringLiteral("Connect_Button"));
    window.findChild<QPushButton *>(QStringLiteral("Rescan_Button"))->click();

    std::vector<double> ms, controls;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        connectButton->click();
        if (!runUntil(10000, [&window] { return controlsFilled(window); }, 1)) {
            std::fprintf(stderr, "no filled control panel after 10 s\n");
            return 1;
        }
        controls.push_back(t.nsecsElapsed() / 1e6);
        if (!runUntil(10000, [&window] { return panelComplete(window); }, 1)) {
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
    std::sort(controls.begin(), controls.end());
    std::printf("connect to a filled control panel: median %.1f ms, min %.1f ms, max %.1f ms\n",
                controls[controls.size() / 2], controls.front(), controls.back());
    std::printf("connect to everything answered, six profile pages built: median %.1f ms, min %.1f ms, max %.1f ms (%d rounds)%s%s\n",
                ms[ms.size() / 2], ms.front(), ms.back(), rounds, simOptions.size() > 2 ? ", emulator: " : "",
                qPrintable(simOptions.mid(2).join(QLatin1Char(' '))));

    // Connected and idle: only the 10 s poll and its answer wake the tool;
    // the device watch looks only when the system reports a change.
    const zvoDeviceWatch *watch = window.findChild<zvoDeviceWatch *>();
    const int looks0 = watch ? watch->looks() : 0;
    const std::clock_t c0 = std::clock();
    QElapsedTimer wall;
    wall.start();
    {
        QEventLoop idle;   // no polling of our own while measuring
        QTimer::singleShot(idleSeconds * 1000, &idle, &QEventLoop::quit);
        idle.exec();
    }
    const double cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
    std::printf("idle while connected: %.2f %% of one core over %d s (device watch: %d looks, fallback poll %s)\n",
                100.0 * cpu / (wall.elapsed() / 1000.0), idleSeconds, watch ? watch->looks() - looks0 : 0,
                watch && watch->usesFallbackPoll() ? "on" : "off");
    return 0;
}
