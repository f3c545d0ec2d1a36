// zvotonwerk-cli: the tool's commands without a window (Qt Core only).
#include "zvocli.h"
#include "zvo_version.h"
#include "zvotermination.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The window's name: its backups folder (the data location) is this one's.
    QCoreApplication::setApplicationName(QStringLiteral("zvoTonwerk"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZVO_VERSION_STRING));
    QTextStream out(stdout);
    QTextStream err(stderr);
    zvoCli cli(zvoCliEnvironment(), out, err);
    // Ctrl+C and termination requests reach the command in its event loop:
    // it says what was done and in which state the module is left. After the
    // second one the system's handling is back, so a third ends the program
    // even if it no longer gets to its event loop.
    auto *termination = new zvoTermination(&app);
    QObject::connect(termination, &zvoTermination::terminationRequested, &cli, [&cli, termination](int signalNumber) {
        cli.interrupt(signalNumber);
        if (cli.interruptCount() >= 2)
            termination->deleteLater();
    });
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return cli.run(arguments);
}
