// Console text into the diagnostics page (offscreen, the window shown and
// the page current): 1 MB of text lines arriving in 4 KiB chunks on an
// in-memory line, through the tool's receive path (readyRead, the link
// receiver, the terminal view) and the repaint that follows.
//  - back to back: the time per chunk from its arrival until it is shown
//    and painted;
//  - at a steady pace (a chunk every `pace` ms, 10 by default, four times
//    the rate a 1 000 000-baud line can carry): the time per chunk, and how
//    late a 1 ms timer fires meanwhile, i.e. how long the window does not
//    respond.
// The text is sent twice, so that the second pass runs into the terminal's
// line limit. Medians and maxima.
//
//   bench_terminal [pace ms]
#include "soakround.h"
#include "zvomemoryline.h"

#include <QApplication>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTotal = 1000 * 1000;
constexpr int kChunk = 4096;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double maximum(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// Console-like lines, about 70 characters each.
QByteArray consoleText()
{
    QByteArray text;
    for (int n = 0; text.size() < kTotal; ++n)
        text += QByteArray("link: frames in ") + QByteArray::number(n) + ", out " + QByteArray::number(n * 3)
                + ", NAKs in 0, out 0, repeats 0, restarts 0\n";
    text.truncate(kTotal);
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    const soak::IsolatedEnvironment environment;
    QApplication app(argc, argv);
    const int pace = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    QObject lineOwner;   // outlives the window, which closes its device when it goes
    MainWindow window;
    const auto ends = zvoMemoryLine::createPair(&lineOwner);
    zvoMemoryLine *module = ends.second;
    window.useDevice(ends.first);
    window.resize(1200, 800);
    window.show();
    // The line is opened as a connection would, without the opening requests
    // (nobody answers them here).
    if (!ends.first->open(QIODevice::ReadWrite) || !module->open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "the in-memory line did not open\n");
        return 1;
    }
    window.messageLayer()->buildDebugTab();
    auto *output = window.findChild<QTextBrowser *>(QStringLiteral("TermOutput"));
    auto *tabs = soak::child<QTabWidget>(window, "tabWidget");
    if (!output || !tabs) {
        std::fprintf(stderr, "no diagnostics page\n");
        return 1;
    }
    tabs->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("TabDEBUG")));
    QApplication::processEvents();

    int shown = 0;
    QObject::connect(window.messageLayer(), &zvoRemoteMessage::terminalText, [&shown] { ++shown; });
    const QByteArray text = consoleText();

    // Back to back.
    std::vector<double> chunkMs;
    QElapsedTimer clock;
    for (int at = 0; at < text.size(); at += kChunk) {
        const int before = shown;
        clock.start();
        module->write(text.mid(at, kChunk));
        while (shown == before)
            QApplication::processEvents();
        QApplication::processEvents();   // the repaint
        chunkMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    const int blocksAfterFirst = output->document()->blockCount();

    // At a steady pace, with a 1 ms timer watching the event loop.
    std::vector<double> pacedMs;
    std::vector<double> lateMs;
    QElapsedTimer tick;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        lateMs.push_back(std::max(0.0, tick.nsecsElapsed() / 1e6 - 1.0));
        tick.start();
    });
    QElapsedTimer handling;
    // Started before the window's receive slot: that one is connected again after it.
    QObject::disconnect(ends.first, &QIODevice::readyRead, &window, &MainWindow::serialhasData);
    QObject::connect(ends.first, &QIODevice::readyRead, [&handling] { handling.start(); });
    QObject::connect(ends.first, &QIODevice::readyRead, &window, &MainWindow::serialhasData);
    QObject::connect(window.messageLayer(), &zvoRemoteMessage::terminalText,
                     [&] { pacedMs.push_back(handling.nsecsElapsed() / 1e6); });
    int at = 0;
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    feed.setInterval(pace);
    QEventLoop loop;
    QObject::connect(&feed, &QTimer::timeout, [&] {
        if (at >= text.size()) {
            loop.quit();
            return;
        }
        module->write(text.mid(at, kChunk));
        at += kChunk;
    });
    tick.start();
    watch.start();
    feed.start();
    loop.exec();
    watch.stop();

    std::printf("terminal line limit %d; %d chunks of %d bytes, %d bytes in all, each pass\n",
                MainWindow::kTerminalMaxLines,
                int(chunkMs.size()), kChunk, kTotal);
    std::printf("back to back: per chunk (shown and painted) median %.2f ms, max %.2f ms; %d lines in the terminal\n",
                median(chunkMs), maximum(chunkMs), blocksAfterFirst);
    std::printf("a chunk every %d ms: receive and show median %.2f ms, max %.2f ms; 1 ms timer late by median %.2f ms, "
                "max %.2f ms (%d ticks); %d lines in the terminal\n",
                pace, median(pacedMs), maximum(pacedMs), median(lateMs), maximum(lateMs), int(lateMs.size()),
                output->document()->blockCount());
    return 0;
}
