// Many rounds of everyday use against the emulated module (in the same
// process, on an in-memory line): connect, read everything, store vehicle,
// ESM and drive-select table, read back and compare, disconnect. Reports
// hangs, differences and the connection times, clean and with faults.
//
//   bench_soak [rounds] [fault-rate] [seed] [ack-delay-ms] [max-seconds]
//
// fault-rate applies to every fault of the emulator at once (damaged frames
// both ways, lost ACKs, ignored frames, NAKs of good frames); default 0.01.
// ack-delay-ms makes the module acknowledge every frame that late;
// max-seconds ends the run early (after the round underway) and reports the
// rounds done.
#include "soakround.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    const soak::IsolatedEnvironment environment;
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const double rate = argc > 2 ? atof(argv[2]) : 0.01;
    const unsigned seed = argc > 3 ? unsigned(atoi(argv[3])) : 7u;
    const int ackDelay = argc > 4 ? std::max(0, atoi(argv[4])) : 0;
    const qint64 maxMs = argc > 5 ? qint64(std::max(1, atoi(argv[5]))) * 1000 : -1;

    zvoSim::InProcessModule module;
    module.config.seed = seed;
    module.config.faultBadCheck = rate;
    module.config.faultDropAck = rate;
    module.config.faultIgnoreFrame = rate;
    module.config.faultSpoilReceived = rate;
    module.config.faultNakGood = rate;
    module.config.ackDelayMs = ackDelay;
    module.config.trace = qEnvironmentVariableIntValue("ZVO_SOAK_TRACE") != 0;
    if (!module.start()) {
        std::fprintf(stderr, "the emulated module did not start: %s\n", qPrintable(module.error));
        return 1;
    }
    // ZVO_SOAK_TRACE=1: the module's log lines go to stderr as well, in
    // order with the tool's (QT_LOGGING_RULES="zvo.link.debug=true").
    if (qEnvironmentVariableIntValue("ZVO_SOAK_TRACE"))
        QObject::connect(module.sim.get(), &zvoSim::ModuleSim::logMessage, [](const QString &line) {
            qInfo("module: %s", qPrintable(line));
        });
    MainWindow window;
    soak::Runner runner(window, module);
    std::vector<double> connect, total;
    int failed = 0;
    int done = 0;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < rounds && (maxMs < 0 || wall.elapsed() < maxMs); ++i, ++done) {
        const soak::Round r = runner.run(i);
        if (!r.failure.isEmpty()) {
            ++failed;
            std::fprintf(stderr, "%s\n", qPrintable(r.failure));
        } else {
            connect.push_back(r.connectMs);
            total.push_back(r.totalMs);
        }
    }
    std::sort(connect.begin(), connect.end());
    std::sort(total.begin(), total.end());
    std::printf("%d rounds in %.0f s, fault rate %.3f, seed %u, ACKs %d ms late: %d failed (hangs or differences)\n",
                done, wall.elapsed() / 1000.0, rate, seed, ackDelay, failed);
    if (!connect.empty()) {
        std::printf("connect to complete panel: median %.1f ms, max %.1f ms\n", connect[connect.size() / 2],
                    connect.back());
        std::printf("whole round: median %.1f ms, max %.1f ms\n", total[total.size() / 2], total.back());
    }
    return failed ? 1 : 0;
}
