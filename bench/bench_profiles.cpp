// The profile pages against the emulated module (in the same process, on an
// in-memory line, offscreen):
//  - reading all six profiles once the control panel is complete: the six
//    pages' "download" buttons pressed one after the other, timed until the
//    sixth profile arrived; the bytes both ends wrote on the line meanwhile
//    (requests, ACKs and answers) give the time they need on a wire of
//    1 000 000 baud at 10 bits per byte;
//  - building all six pages from received profiles on a fresh tab widget.
// Medians over the rounds.
//
//   bench_profiles [rounds]
#include "soakround.h"
#include "zvoprofilepage.h"

#include <QApplication>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kBaud = 1000000.0;
constexpr double kBitsPerByte = 10.0;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double maximum(const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); }

bool allPages(MainWindow &w)
{
    auto *tabs = soak::child<QTabWidget>(w, "tabWidget");
    for (int i = 0; i < 6; ++i)
        if (!zvoProfilePage::findPage(tabs, i))
            return false;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    const soak::IsolatedEnvironment environment;
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    zvoSim::InProcessModule module;
    if (!module.start()) {
        std::fprintf(stderr, "the emulated module did not start: %s\n", qPrintable(module.error));
        return 1;
    }
    MainWindow window;
    BoxCatcher catcher;
    window.useDevice(module.toolEnd);
    zvoRemoteMessage *layer = window.messageLayer();
    auto *tabs = soak::child<QTabWidget>(window, "tabWidget");
    if (!tabs) {
        std::fprintf(stderr, "no tab widget in the main window\n");
        return 1;
    }

    // Bytes written on the line by either end (announced from the event loop).
    qint64 lineBytes = 0;
    QObject::connect(module.toolEnd, &QIODevice::bytesWritten, [&](qint64 n) { lineBytes += n; });
    QObject::connect(module.moduleEnd, &QIODevice::bytesWritten, [&](qint64 n) { lineBytes += n; });

    // Connected after the main window's own connection: runs once the page is built.
    QVector<zvoProfile> received(6);
    QVector<bool> arrived(6, false);
    QObject::connect(layer, &zvoRemoteMessage::profileReceived, [&](int number, const zvoProfile &profile) {
        if (number >= 1 && number <= 6) {
            received[number - 1] = profile;
            arrived[number - 1] = true;
        }
    });
    auto allArrived = [&] { return std::all_of(arrived.begin(), arrived.end(), [](bool a) { return a; }); };

    std::vector<double> readMs, readBytes;
    for (int round = 0; round < rounds; ++round) {
        if (!soak::connected(window))
            QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");
        if (!soak::runUntil(15000, [&] { return soak::panelComplete(window) && allPages(window); })) {
            std::fprintf(stderr, "round %d: no complete control panel with six pages 15 s after connecting\n", round);
            return 1;
        }
        // Let the last ACKs and their byte counts of the connection pass.
        soak::runUntil(20, [] { return false; });

        std::fill(arrived.begin(), arrived.end(), false);
        lineBytes = 0;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 6; ++i) {
            auto *button = zvoProfilePage::findPage(tabs, i)->findChild<QPushButton *>(QStringLiteral("download"));
            if (!button) {
                std::fprintf(stderr, "page %d has no download button\n", i + 1);
                return 1;
            }
            button->click();
        }
        double ms = 0;
        if (!soak::runUntil(15000, [&] {
                if (allArrived() && ms == 0)
                    ms = t.nsecsElapsed() / 1e6;
                return allArrived();
            })) {
            std::fprintf(stderr, "round %d: not all six profiles 15 s after pressing download\n", round);
            return 1;
        }
        if (ms == 0)
            ms = t.nsecsElapsed() / 1e6;
        // The closing ACKs: wait until nothing is owed, then let the counts arrive.
        if (!soak::runUntil(15000, [&] { return !layer->isBusy(); })) {
            std::fprintf(stderr, "round %d: the layer stays busy after the six profiles\n", round);
            return 1;
        }
        soak::runUntil(20, [] { return false; });
        readMs.push_back(ms);
        readBytes.push_back(double(lineBytes));

        QMetaObject::invokeMethod(&window, "on_Connect_Button_clicked");   // disconnect
        if (soak::connected(window)) {
            std::fprintf(stderr, "round %d: still connected after disconnecting\n", round);
            return 1;
        }
        soak::runUntil(20, [] { return false; });
    }

    // Building the six pages from the profiles the module sent, as the main
    // window does, on a fresh shown tab widget every round.
    zvoProfilePage::Options options;
    options.mappers.test = layer->testMapper();
    options.mappers.upload = layer->uploadMapper();
    options.mappers.download = layer->downloadMapper();
    options.mappers.factoryDefaults = layer->factoryDefaultsMapper();
    options.mappers.fileImport = layer->importMapper();
    options.mappers.fileExport = layer->exportMapper();
    options.mappers.slider = layer->sliderMapper();
    options.testSlider = layer->testSliderOffered();
    options.supportMail = layer->configuration().supportMail;
    const ProfileCapabilities caps = layer->capabilities();
    std::vector<double> buildMs;
    for (int round = 0; round < rounds; ++round) {
        QTabWidget pages;
        pages.resize(1000, 700);
        pages.show();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 6; ++i)
            zvoProfilePage::buildProfileTab(&pages, i, QStringLiteral("Map &%1").arg(i + 1), received[i], caps,
                                            options);
        buildMs.push_back(t.nsecsElapsed() / 1e6);
        if (pages.count() != 6) {
            std::fprintf(stderr, "round %d: %d pages built of 6\n", round, pages.count());
            return 1;
        }
    }

    const double bytes = median(readBytes);
    const double wireMs = bytes * kBitsPerByte / kBaud * 1000.0;
    const double readLimit = 2 * wireMs + 20;
    const double readMedian = median(readMs);
    const double buildMedian = median(buildMs);
    const double buildMax = maximum(buildMs);
    std::printf("reading all six profiles after the panel is complete: median %.1f ms, max %.1f ms (%d rounds)\n",
                readMedian, maximum(readMs), rounds);
    std::printf("bytes on the line for the six profiles (requests, ACKs, answers, both ways): median %.0f\n", bytes);
    std::printf("wire time of those bytes at 1 000 000 baud, 10 bits per byte: %.1f ms\n", wireMs);
    std::printf("limit for reading the six profiles (2x wire time + 20 ms): %.1f ms: %s\n", readLimit,
                readMedian <= readLimit ? "met" : "NOT met");
    std::printf("building all six pages: median %.1f ms, max %.1f ms (%d rounds); limit 150 ms: %s\n", buildMedian,
                buildMax, rounds, buildMax <= 150 ? "met" : "NOT met");
    return 0;
}
