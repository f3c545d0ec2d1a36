/*
 * Checks which firmware file name a manufacturerDetails object returns before and after a label is
 * matched. The selection lives in the object and every matchLabel call may change it, so each test
 * function builds its own.
 */
#include "manufacturerdetails.h"
#include "zvotestmain.h"

#include <QtTest>

class tst_brands : public QObject
{
    Q_OBJECT

private slots:
    void freshInstanceSelectsFirstBrand();
    void matchLabel_data();
    void matchLabel();
    void failedMatchClearsEarlierSelection();
};

void tst_brands::freshInstanceSelectsFirstBrand()
{
    manufacturerDetails brands;
    QCOMPARE(brands.firmwareFileName(), QStringLiteral("/firmware.zvo"));
    // className() gives the nearest class with Q_OBJECT, so this fails if manufacturerDetails
    // loses that macro.
    QCOMPARE(QString::fromLatin1(brands.metaObject()->className()), QStringLiteral("manufacturerDetails"));
}

void tst_brands::matchLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("Zelvano") << "ZELVANOFLSH" << true << "/firmware.zvo";
    QTest::newRow("Quillon") << "QUILLONXDRV" << true << "/firmware.qlx";
    QTest::newRow("Mirsavoltra") << "MIRSAVOLTRA" << true << "/firmware.bin";
    // A label must match whole and in the same case; a null QString stands for no file name.
    QTest::newRow("lower case") << "zelvanoflsh" << false << QString();
    QTest::newRow("trailing blank") << "ZELVANOFLSH " << false << QString();
    QTest::newRow("prefix only") << "ZELVANO" << false << QString();
    QTest::newRow("empty") << "" << false << QString();
}

void tst_brands::matchLabel()
{
    QFETCH(QString, label);
    QFETCH(bool, matched);
    QFETCH(QString, fileName);

    manufacturerDetails brands;
    QCOMPARE(brands.matchLabel(label), matched);
    const QString result = brands.firmwareFileName();
    QCOMPARE(result, fileName);
    // QString compares null and empty as equal, so the line above would let "" pass for null.
    QCOMPARE(result.isNull(), fileName.isNull());
}

void tst_brands::failedMatchClearsEarlierSelection()
{
    manufacturerDetails brands;
    QVERIFY(brands.matchLabel(QStringLiteral("MIRSAVOLTRA")));
    // The earlier match gives this failure something to clear; the object must still accept a new
    // label afterwards.
    QVERIFY(!brands.matchLabel(QStringLiteral("NO NAME")));
    QVERIFY(brands.firmwareFileName().isNull());
    QVERIFY(brands.matchLabel(QStringLiteral("QUILLONXDRV")));
    QCOMPARE(brands.firmwareFileName(), QStringLiteral("/firmware.qlx"));
}

ZVO_TEST_MAIN(tst_brands)
#include "tst_brands.moc"
