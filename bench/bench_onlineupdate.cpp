// Whole-program timing of the online update of a 400 KB firmware image:
// the tool, the module emulator in its own process and the update service
// stand-in (nginx with TLS and Basic authentication on this machine). From
// the click on "Online-Update" to "Update successfull. Done.", split into
// the tool's own phases and the emulator's fixed delays (entering update
// mode, checking the file, coming back as a serial port).
//
// The last phase includes the reconnect: success is said only once the
// module has named the installed version.
//
//   bench_onlineupdate [rounds] [image-bytes]
#include "boxcatcher.h"
#include "mainwindow.h"
#include "onlineupdate.h"
#include "rununtil.h"
#include "simprocess.h"
#include "updateservice.h"
#include "zvo_protocol.h"
#include "zvodevices.h"
#include "zvoremotemessage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QStringList statusLines(MainWindow &w)
{
    auto *browser = w.findChild<QTextBrowser *>(QStringLiteral("HRStatusMessages"));
    return browser ? browser->toPlainText().split(QLatin1Char('\n')) : QStringList();
}

// The emulated module's update drive is mounted.
bool hasVolume()
{
    const QList<zvoDevices::VolumeEntry> volumes = zvoDevices::volumes();
    return std::any_of(volumes.begin(), volumes.end(),
                       [](const zvoDevices::VolumeEntry &v) { return v.label == QLatin1String("ZELVANOFLSH"); });
}

struct Round {
    double download = 0;      // click -> "Download finished"
    double enterUpdate = 0;   // -> the update drive is there (emulator)
    double findDrive = 0;     // -> the tool starts on the drive
    double write = 0;         // -> "New Firmware saved. Trying Reboot."
    double install = 0;       // -> the port is back (emulator: check and restart)
    double notice = 0;        // -> "Update successfull. Done."
    double total() const { return download + enterUpdate + findDrive + write + install + notice; }
    double tool() const { return download + findDrive + write + notice; }
};

void report(const char *what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("  %-48s median %7.1f ms  min %7.1f ms  max %7.1f ms\n", what, values[values.size() / 2],
                values.front(), values.back());
}

// The emulated module is a serial port again.
bool hasModulePort()
{
    const QList<zvoDevices::SerialPortEntry> ports = zvoDevices::serialPorts();
    return std::any_of(ports.begin(), ports.end(), [](const zvoDevices::SerialPortEntry &p) {
        return p.hasVendorIdentifier && p.vendorIdentifier == ZVO_USB_VENDOR_ID;
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    qputenv("ZVO_SIMULATED_DEVICES", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // "Online-Update" asks before it flashes: the first button installs.
    BoxCatcher confirm;
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int imageBytes = argc > 2 ? std::max(1024, atoi(argv[2])) : 400000;

    zvoUpdateService service;
    QString error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "the update service stand-in did not start: %s\n", qPrintable(error));
        return 1;
    }
    // A firmware image of the asked size for the emulated module, named by the index.
    const QString image = home.filePath(QStringLiteral("fw.zvo"));
    if (QProcess::execute(QStringLiteral(ZVO_MODULE_SIM),
                          {QStringLiteral("--make-firmware"), image, QStringLiteral("--article"), QStringLiteral("64358"),
                           QStringLiteral("--fw-version"), QStringLiteral("4.61"), QStringLiteral("--fw-size"),
                           QString::number(imageBytes)}) != 0) {
        std::fprintf(stderr, "the emulator made no firmware file\n");
        return 1;
    }
    QFile made(image);
    if (!made.open(QIODevice::ReadOnly) || !service.writeFile(QStringLiteral("files/bench.zvo"), made.readAll())) {
        std::fprintf(stderr, "cannot serve the firmware file\n");
        return 1;
    }
    const qint64 fileSize = made.size();
    service.writeFile(QStringLiteral("index.xml"),
                      QStringLiteral("<updates><model id='68924' version='4.61' url='%1'/></updates>")
                          .arg(service.baseUrl().resolved(QUrl(QStringLiteral("files/bench.zvo"))).toString())
                          .toUtf8());
    qputenv("ZVO_SERVICE_CONFIG", QFile::encodeName(service.iniFile()));

    std::vector<Round> results;
    for (int r = 0; r < rounds; ++r) {
        SimProcess sim;   // a fresh module at 4.60 each round
        if (!sim.start({QStringLiteral("--sw-version"), QStringLiteral("4.60")})) {
            std::fprintf(stderr, "the module emulator did not start\n");
            return 1;
        }
        MainWindow window;
        window.show();
        if (!runUntil(15000, [&] { return window.messageLayer()->updater()->indexReceived(); })) {
            std::fprintf(stderr, "no update index from the stand-in\n");
            return 1;
        }
        window.findChild<QPushButton *>(QStringLiteral("Rescan_Button"))->click();
        window.findChild<QPushButton *>(QStringLiteral("Connect_Button"))->click();
        auto *button = window.findChild<QPushButton *>(QStringLiteral("OnlineUpdate_Button"));
        if (!runUntil(10000, [&] { return button->isEnabled() && !window.messageLayer()->isBusy(); })) {
            std::fprintf(stderr, "no online update offered\n");
            return 1;
        }

        QElapsedTimer t;
        Round round;
        double mark = 0;
        auto lap = [&] {
            const double now = t.nsecsElapsed() / 1e6;
            const double d = now - mark;
            mark = now;
            return d;
        };
        auto line = [&](const char *text) { return statusLines(window).contains(QLatin1String(text)); };
        t.start();
        button->click();
        bool ok = runUntil(10000, [&] { return line("Download finished"); }, 1);
        round.download = lap();
        ok = ok && runUntil(10000, hasVolume, 1);
        round.enterUpdate = lap();
        ok = ok && runUntil(10000, [&] { return statusLines(window).filter(QStringLiteral("Trying to remove old Firmware")).size() == 1; }, 1);
        round.findDrive = lap();
        ok = ok && runUntil(10000, [&] { return line("New Firmware saved. Trying Reboot."); }, 1);
        round.write = lap();
        ok = ok && runUntil(10000, [] { return hasModulePort() && !hasVolume(); }, 1);
        round.install = lap();
        ok = ok && runUntil(10000, [&] { return line("Update successfull. Done."); }, 1);
        round.notice = lap();
        if (!ok) {
            std::fprintf(stderr, "round %d did not finish (phases %.0f %.0f %.0f %.0f %.0f %.0f ms); status lines:\n%s\n",
                         r + 1, round.download, round.enterUpdate, round.findDrive, round.write, round.install,
                         round.notice,
                         qPrintable(statusLines(window).join(QLatin1Char('\n'))));
            return 1;
        }
        results.push_back(round);
        sim.stop();
        QDir(zvoDevices::simulatedDeviceDirectory()).removeRecursively();
    }

    auto column = [&](double Round::*field) {
        std::vector<double> v;
        for (const Round &r : results)
            v.push_back(r.*field);
        return v;
    };
    std::vector<double> tool, total;
    for (const Round &r : results) {
        tool.push_back(r.tool());
        total.push_back(r.total());
    }
    std::printf("online update of a %lld-byte firmware file over TLS, %d rounds:\n", static_cast<long long>(fileSize),
                rounds);
    report("download (click to \"Download finished\")", column(&Round::download));
    report("emulator enters update mode", column(&Round::enterUpdate));
    report("tool finds the drive", column(&Round::findDrive));
    report("tool writes the file", column(&Round::write));
    report("emulator checks, installs, restarts", column(&Round::install));
    report("tool sees the module back (to \"Done.\")", column(&Round::notice));
    report("click to \"Done.\" without the emulator's delays", tool);
    report("click to \"Done.\" in all", total);
    return 0;
}
