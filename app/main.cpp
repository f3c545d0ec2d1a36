#include "mainwindow.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/myBin/icons/zvoTonwerk.png")));
    MainWindow window;
    window.show();
    return app.exec();
}
