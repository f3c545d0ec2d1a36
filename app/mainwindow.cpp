#include "mainwindow.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    resize(1456, 917);
    setWindowTitle(tr("zvoTonwerk"));
    setMinimumSize(800, 600);
}

MainWindow::~MainWindow() = default;
