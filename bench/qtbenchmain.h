// main() of the Google Benchmark programs that need Qt Widgets: an
// application object (the offscreen platform when there is no display),
// then the benchmarks chosen on the command line.
#ifndef ZVO_BENCH_QTBENCHMAIN_H
#define ZVO_BENCH_QTBENCHMAIN_H

#include <QApplication>

#include <benchmark/benchmark.h>

inline int runQtBenchmarks(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

#endif
