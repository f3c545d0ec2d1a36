// The main window as the program builds it at start-up.
#include "mainwindow.h"

#include <QApplication>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void titleAndSizes();
};

void TestMainWindow::titleAndSizes()
{
    MainWindow w;
    QCOMPARE(w.minimumSize(), QSize(800, 600));
    QVERIFY(!w.windowTitle().isEmpty());
    QVERIFY(!QIcon(QStringLiteral(":/myBin/icons/zvoTonwerk.png")).isNull());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
