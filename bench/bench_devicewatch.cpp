// What one look of the device watch costs: the system's serial ports, its
// mounted volumes, and the whole poll (both lists, the probe files of every
// volume, the comparison). The watch looks once a second, so the poll's time
// in milliseconds is its share of one core in tenths of a percent.
#include "zvodevices.h"
#include "zvodevicewatch.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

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
    watch.setProbeFiles({ QStringLiteral("/firmware.zvo") });
    for (auto _ : state)
        benchmark::DoNotOptimize(watch.poll());
}
BENCHMARK(BM_WatchPoll)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
