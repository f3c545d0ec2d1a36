// zvotonwerk-cli's commands against emulated modules in the same process (on
// in-memory lines), timed whole: opening the port, the start-up exchange,
// the command and the files it writes.
//  - `read --out DIR` of one module (six profiles and the settings);
//  - `read --all --out DIR` on four modules at once, against one;
//  - the program's own start: `zvotonwerk-cli --version` as a process.
// Medians over the rounds.
//
//   bench_cli [rounds]
#include "inprocessmodule.h"
#include "zvo_protocol.h"
#include "zvocli.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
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
