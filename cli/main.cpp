// zvotonwerk-cli: the tool's commands without a window (Qt Core only).
#include "zvocli.h"
#include "zvo_version.h"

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
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return cli.run(arguments);
}
