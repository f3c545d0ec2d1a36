// zvotonwerk-cli's commands against emulated modules in the same process (on
// in-memory lines), timed whole: opening the port, the start-up exchange,
// the command and the files it writes.
//  - `read --out DIR` of one module (six profiles and the settings);
//  - `read --all --out DIR` on four modules at once, against one;
//  - the same against emulator processes on pseudo-terminals (each module
//    its own process, as real modules are their own devices), the program's
//    serial ports and the simulated-device listing as in use;
//  - the program's own start: `zvotonwerk-cli --version` as a process.
// Medians over the rounds.
//
//   bench_cli [rounds] [latency-ms]
//
// `latency-ms` makes the emulator processes answer that late, as a module
// that takes its time: then the modules, not the processors, set the pace.
#include "inprocessmodule.h"
#include "simprocess.h"
#include "zvo_protocol.h"
#include "zvocli.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double maximum(const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); }

struct Modules {
    std::vector<std::unique_ptr<zvoSim::InProcessModule>> list;

    bool start(int count)
    {
        for (int i = 0; i < count; ++i) {
            list.push_back(std::make_unique<zvoSim::InProcessModule>());
            if (!list.back()->start()) {
                std::fprintf(stderr, "the emulated module did not start: %s\n", qPrintable(list.back()->error));
                return false;
            }
        }
        return true;
    }

    zvoCliEnvironment environment(const QString &backups)
    {
        zvoCliEnvironment env;
        env.ports = [this] {
            QList<zvoDevices::SerialPortEntry> ports;
            for (size_t i = 0; i < list.size(); ++i) {
                zvoDevices::SerialPortEntry e;
                e.portName = QStringLiteral("sim%1").arg(i);
                e.hasVendorIdentifier = e.hasProductIdentifier = true;
                e.vendorIdentifier = ZVO_USB_VENDOR_ID;
                e.productIdentifier = ZVO_USB_PRODUCT_ID;
                ports << e;
            }
            return ports;
        };
        env.volumes = [] { return QList<zvoDevices::VolumeEntry>(); };
        env.deviceFactory = [this](const QString &name) -> QIODevice * {
            const int i = name.mid(3).toInt();
            return i >= 0 && size_t(i) < list.size() ? list[size_t(i)]->toolEnd.data() : nullptr;
        };
        env.backupRoot = backups;
        return env;
    }
};

// One run of the command; its time in ms, or -1 when it failed.
double timed(Modules &modules, const QStringList &arguments, const QString &backups)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    QElapsedTimer t;
    t.start();
    zvoCli cli(modules.environment(backups), o, e);
    const int code = cli.run(arguments);
    const double ms = t.nsecsElapsed() / 1e6;
    if (code != 0) {
        std::fprintf(stderr, "%s failed (%d): %s\n", qPrintable(arguments.join(' ')), code, qPrintable(err));
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int latency = argc > 2 ? std::max(0, atoi(argv[2])) : 0;
    const QString backups = home.filePath(QStringLiteral("backups"));

    Modules one, four;
    if (!one.start(1) || !four.start(4))
        return 1;
    std::vector<double> single, all;
    for (int r = 0; r < rounds; ++r) {
        const QString dir = home.filePath(QStringLiteral("read-%1").arg(r));
        const double s = timed(one, { QStringLiteral("read"), QStringLiteral("--out"), dir }, backups);
        const double a = timed(four, { QStringLiteral("read"), QStringLiteral("--all"), QStringLiteral("--out"), dir + QStringLiteral("-all") },
                               backups);
        if (s < 0 || a < 0)
            return 1;
        single.push_back(s);
        all.push_back(a);
    }
    std::printf("read of one module:              median %.1f ms, max %.1f ms (%d rounds)\n", median(single),
                maximum(single), rounds);
    std::printf("read --all of four modules:      median %.1f ms, max %.1f ms (%.2f x one)\n", median(all), maximum(all),
                median(all) / median(single));

    // Emulator processes on pseudo-terminals: the system's serial ports.
    qputenv("ZVO_SIMULATED_DEVICES", "1");
    std::vector<std::unique_ptr<SimProcess>> sims;
    for (int i = 0; i < 4; ++i) {
        sims.push_back(std::make_unique<SimProcess>());
        const QStringList options = latency > 0 ? QStringList{ QStringLiteral("--latency"), QString::number(latency) }
                                                : QStringList{};
        if (!sims.back()->start(options)) {
            std::fprintf(stderr, "the emulator did not start\n");
            return 1;
        }
    }
    double cpuMs = 0;
    auto timedPty = [&](const QStringList &arguments) {
        const std::clock_t cpu = std::clock();
        QString out, err;
        QTextStream o(&out), e(&err);
        zvoCliEnvironment env;
        env.backupRoot = backups;
        QElapsedTimer t;
        t.start();
        zvoCli cli(env, o, e);
        const int code = cli.run(arguments);
        const double ms = t.nsecsElapsed() / 1e6;
        cpuMs = double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC;
        if (code != 0)
            std::fprintf(stderr, "%s failed (%d): %s\n", qPrintable(arguments.join(' ')), code, qPrintable(err));
        for (auto &sim : sims)
            sim->forgetRequests();   // the trace is read, so the emulators never wait for their pipes
        return code == 0 ? ms : -1.0;
    };
    std::vector<double> ptySingle, ptyAll, cpuSingle, cpuAll;
    for (int r = 0; r < rounds; ++r) {
        const QString dir = home.filePath(QStringLiteral("pty-%1").arg(r));
        const double s1 = timedPty({ QStringLiteral("read"), QStringLiteral("--port"), sims[0]->port, QStringLiteral("--out"), dir });
        cpuSingle.push_back(cpuMs);
        const double a4 = timedPty({ QStringLiteral("read"), QStringLiteral("--all"), QStringLiteral("--out"), dir + QStringLiteral("-all") });
        cpuAll.push_back(cpuMs);
        if (s1 < 0 || a4 < 0)
            return 1;
        ptySingle.push_back(s1);
        ptyAll.push_back(a4);
    }
    std::printf("emulator processes answering %d ms late\n", latency);
    std::printf("pseudo-terminal, read of one:    median %.1f ms, max %.1f ms\n", median(ptySingle), maximum(ptySingle));
    std::printf("pseudo-terminal, read --all of 4: median %.1f ms, max %.1f ms (%.2f x one)\n", median(ptyAll),
                maximum(ptyAll), median(ptyAll) / median(ptySingle));
    std::printf("  processor time of the program: %.1f ms for one, %.1f ms for four (medians)\n", median(cpuSingle),
                median(cpuAll));

    // The program's own start and end, as a workshop script meets it.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../cli/zvotonwerk-cli");
    std::vector<double> starts;
    for (int r = 0; r < rounds; ++r) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(program, { QStringLiteral("--version") });
        if (!p.waitForFinished(10000) || p.exitCode() != 0) {
            std::fprintf(stderr, "%s --version did not run\n", qPrintable(program));
            return 1;
        }
        starts.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("process start (--version):       median %.1f ms, max %.1f ms\n", median(starts), maximum(starts));
    return 0;
}
