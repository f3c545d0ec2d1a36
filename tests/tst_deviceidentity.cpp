// When two identities name the same module (zvoIdentity::compare, in both
// orders) and when a drive belongs to a module (zvoIdentity::isDriveOf):
// one row per situation of a workshop with several modules of one article.
#include "zvodeviceidentity.h"
#include "zvotestmain.h"

#include <QtTest>

namespace {

// "serial|location|article", parts may be empty: "|usb:1-1|64358".
zvoDeviceIdentity id(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('|'));
    return zvoDeviceIdentity{parts.value(0), parts.value(1), parts.value(2)};
}

} // namespace

Q_DECLARE_METATYPE(zvoIdentity::Match)

class tst_deviceidentity : public QObject
{
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void isDriveOf_data();
    void isDriveOf();
};

void tst_deviceidentity::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<zvoIdentity::Match>("expected");

    using M = zvoIdentity::Match;
    // The same module plugged in elsewhere keeps its serial number.
    QTest::newRow("same serial, other place") << "S1|usb:1-1|64358" << "S1|usb:1-2|64358" << M::SameModule;
    QTest::newRow("same serial, article known on one side") << "S1|usb:1-1|" << "S1|usb:1-1|64358"
                                                            << M::SameModule;
    QTest::newRow("same place, no serial") << "|usb:1-1|64358" << "|usb:1-1|64358" << M::SameModule;
    QTest::newRow("same place, serial on one side only") << "S1|usb:1-1|" << "|usb:1-1|" << M::SameModule;
    // Two modules of one article, each with its serial number.
    QTest::newRow("same article, other serial") << "S1|usb:1-1|64358" << "S2|usb:1-1|64358" << M::OtherModule;
    QTest::newRow("other article, same serial") << "S1|usb:1-1|64358" << "S1|usb:1-1|64400" << M::OtherModule;
    QTest::newRow("other article, nothing else known") << "||64358" << "||64400" << M::OtherModule;
    QTest::newRow("other place, no serial") << "|usb:1-1|64358" << "|usb:1-2|64358" << M::OtherModule;
    // Nothing to tell modules of one article apart by.
    QTest::newRow("same article only") << "||64358" << "||64358" << M::NotKnown;
    QTest::newRow("serial on one side, place on the other") << "S1||" << "|usb:1-1|" << M::NotKnown;
    QTest::newRow("no identity at all") << "||" << "||" << M::NotKnown;
    QTest::newRow("one side unknown") << "S1|usb:1-1|64358" << "||" << M::NotKnown;
}

void tst_deviceidentity::compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(zvoIdentity::Match, expected);
    const zvoDeviceIdentity first = id(a);
    const zvoDeviceIdentity second = id(b);
    QCOMPARE(zvoIdentity::compare(first, second), expected);
    QCOMPARE(zvoIdentity::compare(second, first), expected);
    QCOMPARE(zvoIdentity::isSame(first, second), expected == zvoIdentity::SameModule);
}

void tst_deviceidentity::isDriveOf_data()
{
    QTest::addColumn<QString>("drive");    // a drive reports no article
    QTest::addColumn<QString>("module");
    QTest::addColumn<bool>("expected");

    // The module restarted as its drive on the same USB port; the drive's
    // serial number may differ from the port's.
    QTest::newRow("same place, same serial") << "S1|usb:1-1|" << "S1|usb:1-1|64358" << true;
    QTest::newRow("same place, other serial") << "D9|usb:1-1|" << "S1|usb:1-1|64358" << true;
    QTest::newRow("same place, no serials") << "|usb:1-1|" << "|usb:1-1|64358" << true;
    QTest::newRow("other place, same serial") << "S1|usb:1-2|" << "S1|usb:1-1|64358" << false;
    QTest::newRow("other place, no serials") << "|usb:1-2|" << "|usb:1-1|64358" << false;
    QTest::newRow("place unknown, same serial") << "S1||" << "S1|usb:1-1|64358" << true;
    QTest::newRow("place unknown, other serial") << "S2||" << "S1|usb:1-1|64358" << false;
    QTest::newRow("drive with serial, module with place only") << "S1||" << "|usb:1-1|64358" << false;
    QTest::newRow("drive without identity") << "||" << "S1|usb:1-1|64358" << false;
    QTest::newRow("module without identity") << "S1|usb:1-1|" << "||64358" << false;
    QTest::newRow("no identity at all") << "||" << "||" << false;
}

void tst_deviceidentity::isDriveOf()
{
    QFETCH(QString, drive);
    QFETCH(QString, module);
    QFETCH(bool, expected);
    QCOMPARE(zvoIdentity::isDriveOf(id(drive), id(module)), expected);
}

ZVO_TEST_MAIN(tst_deviceidentity)
#include "tst_deviceidentity.moc"
