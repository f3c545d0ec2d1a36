// The device watch: what one look costs (the system's serial ports, its
// mounted volumes, the whole look with the probe files and the comparison),
// and how long a simulated module or update drive takes from its
// description file being renamed into place to the watch reporting it,
// with the fallback look an hour away (notifications only).
//
// The watch looks only when notified, so an idle tool pays nothing for it;
// bench_connect measures the whole tool idle.
#include "zvodevices.h"
#include "zvodevicewatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

const QString kProbe = QStringLiteral("/firmware.zvo");

QTemporaryDir *g_devices = nullptr;   // device paths and drive roots

bool describe(const QString &subfolder, const QString &name, const QJsonObject &o)
{
    const QString dir = zvoDevices::simulatedDeviceDirectory() + QLatin1Char('/') + subfolder;
    QDir().mkpath(dir);
    QSaveFile f(dir + QLatin1Char('/') + name);
    const QByteArray json = QJsonDocument(o).toJson();
    return f.open(QIODevice::WriteOnly) && f.write(json) == json.size() && f.commit();
}

// Runs the event loop until `done` or 5 s; returns whether `done`.
template <typename F> bool waitFor(zvoDeviceWatch &watch, F done)
{
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto check = QObject::connect(&watch, &zvoDeviceWatch::devicesChanged, &loop, [&] {
        if (done())
            loop.quit();
    });
    limit.start(5000);
    if (!done())
        loop.exec();
    QObject::disconnect(check);
    return done();
}

zvoDeviceWatch *newWatch()
{
    auto *watch = new zvoDeviceWatch;
    watch->setInterval(3600 * 1000);
    watch->setProbeFiles({kProbe}, [](const zvoDevices::VolumeEntry &v) { return v.simulated; });
    watch->poll();
    watch->start();
    return watch;
}

} // namespace

static void BM_SerialPorts(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(zvoDevices::serialPorts());
}
BENCHMARK(BM_SerialPorts)->Unit(benchmark::kMillisecond);

static void BM_Volumes(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(zvoDevices::volumes());
}
BENCHMARK(BM_Volumes)->Unit(benchmark::kMillisecond);

static void BM_WatchPoll(benchmark::State &state)
{
    zvoDeviceWatch watch;
    watch.setProbeFiles({kProbe});
    for (auto _ : state)
        benchmark::DoNotOptimize(watch.poll());
}
BENCHMARK(BM_WatchPoll)->Unit(benchmark::kMillisecond);

// A module announced (its port exists) until the watch lists it.
static void BM_ModuleAppears(benchmark::State &state)
{
    QScopedPointer<zvoDeviceWatch> watch(newWatch());
    const QString port = g_devices->filePath(QStringLiteral("ttyBENCH0"));
    QFile(port).open(QIODevice::WriteOnly);
    const QJsonObject module{{"portName", port}, {"vendorId", 0xFFFF}, {"productId", 5}};
    const QString file = zvoDevices::simulatedDeviceDirectory() + QStringLiteral("/ports/bench.json");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!describe(QStringLiteral("ports"), QStringLiteral("bench.json"), module)
            || !waitFor(*watch, [&] { return watch->hasPort(port); })) {
            state.SkipWithError("the module was not listed within 5 s");
            break;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        QFile::remove(file);
        waitFor(*watch, [&] { return !watch->hasPort(port); });
    }
}
BENCHMARK(BM_ModuleAppears)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// An update drive (label, size, firmware file) announced until the watch
// has it with its firmware file.
static void BM_UpdateDriveAppears(benchmark::State &state)
{
    QScopedPointer<zvoDeviceWatch> watch(newWatch());
    const QString root = g_devices->filePath(QStringLiteral("drive"));
    QDir().mkpath(root);
    QFile(root + kProbe).open(QIODevice::WriteOnly);
    const QJsonObject drive{{"rootPath", root}, {"label", "ZELVANOFLSH"}, {"bytesTotal", 512000}, {"bytesAvailable", 0}};
    const QString file = zvoDevices::simulatedDeviceDirectory() + QStringLiteral("/volumes/bench.json");
    auto noticed = [&] {
        for (const zvoDevices::VolumeEntry &v : watch->volumes())
            if (v.rootPath == root)
                return watch->hasProbeFile(v, kProbe);
        return false;
    };
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!describe(QStringLiteral("volumes"), QStringLiteral("bench.json"), drive) || !waitFor(*watch, noticed)) {
            state.SkipWithError("the drive was not noticed within 5 s");
            break;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        QFile::remove(file);
        waitFor(*watch, [&] { return !noticed(); });
    }
}
BENCHMARK(BM_UpdateDriveAppears)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    // A private runtime folder for the simulated devices.
    QTemporaryDir runtime;
    QTemporaryDir devices;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("ZVO_SIMULATED_DEVICES", "1");
    g_devices = &devices;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
