// zvo-module-sim: a stand-in for the Tonwerk module (see README.md).
#include "firmwareimage.h"
#include "modulesim.h"
#include "simconfig.h"
#include "zvotermination.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zvo-module-sim"));

    zvoSim::SimConfig config;
    QString text;
    switch (zvoSim::parseCommandLine(QCoreApplication::arguments(), config, text)) {
    case zvoSim::ParseResult::Exit:
        // Requested text goes to stdout with code 0, a bad command line to stderr with 2; code 1
        // is kept for failures after parsing.
        std::fputs(qPrintable(text), stdout);
        return 0;
    case zvoSim::ParseResult::Error:
        std::fprintf(stderr, "zvo-module-sim: %s\n", qPrintable(text));
        return 2;
    case zvoSim::ParseResult::Run:
        break;
    }

    // With this option the program writes the file and ends without creating a module.
    if (!config.makeFirmware.isEmpty()) {
        zvoSim::FirmwareInfo info;
        info.article = config.article;
        info.major = config.fwMajor;
        info.minor = config.fwMinor;
        info.date = config.fwDate;
        const QByteArray image = config.fwBodySize > 0 ? zvoSim::buildFirmwareFile(info, config.fwBodySize)
                                                       : zvoSim::buildFirmwareFile(info);
        // QSaveFile replaces the target only on commit(), so a failed write leaves an existing
        // file as it was.
        QSaveFile out(config.makeFirmware);
        if (image.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(image) != image.size()
            || !out.commit()) {
            std::fprintf(stderr, "zvo-module-sim: cannot write %s: %s\n", qPrintable(config.makeFirmware),
                         image.isEmpty() ? "firmware cannot be encoded" : qPrintable(out.errorString()));
            return 1;
        }
        return 0;
    }

    // Declared before the module and so destroyed after it: requests are still caught while the
    // module cleans up. One that arrives during start() waits for the event loop.
    zvoTermination termination;
    zvoSim::ModuleSim sim(config);
    QObject::connect(&termination, &zvoTermination::terminationRequested, &app, [&sim](int) {
        sim.shutdown();
        QCoreApplication::exit(0);
    });
    QObject::connect(&sim, &zvoSim::ModuleSim::fatalError, &app, [&sim](const QString &message) {
        std::fprintf(stderr, "zvo-module-sim: %s\n", qPrintable(message));
        sim.shutdown();
        QCoreApplication::exit(1);
    });
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "zvo-module-sim: %s\n", qPrintable(error));
        // Calling shutdown() again is harmless, as it acts only on what is still there; the
        // handlers above and the end of main() rely on that.
        sim.shutdown();
        return 1;
    }
    const int rc = app.exec();
    sim.shutdown();
    return rc;
}
