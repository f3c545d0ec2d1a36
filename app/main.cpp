#include "mainwindow.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // Plain raster windows: nothing here draws with OpenGL, and leaving the
    // GL surface out spares loading the system's OpenGL driver at start.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/myBin/icons/zvoTonwerk.png")));
    MainWindow window;
    window.show();
    return app.exec();
}
