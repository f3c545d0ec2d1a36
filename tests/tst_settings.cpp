#include "applicationsettings.h"
#include "zvotestmain.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

quint16 crcOf(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return qChecksum(bytes.constData(), uint(bytes.size()), Qt::ChecksumIso3309);
}

} // namespace

// The store under test reads and writes the real settings location of the
// program; every test here points that location into a temporary folder.
class tst_settings : public QObject
{
    Q_OBJECT

public:
    explicit tst_settings(const QString &configDir) : m_configDir(configDir) {}

private slots:
    void init();
    void firstStartGivesDefaults();
    void languageOfLocaleName_data();
    void languageOfLocaleName();
    void saveAndLoadRoundTrip_data();
    void saveAndLoadRoundTrip();
    void storedListAgainstChecksum_data();
    void storedListAgainstChecksum();
    void droppedListIsGuardedAgainAfterSave();

private:
    static QSettings *openStore();
    QString m_configDir;
};

QSettings *tst_settings::openStore()
{
    auto *s = new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                            QStringLiteral("Zelvano"), QStringLiteral("zvoTonwerk"));
    s->beginGroup(QStringLiteral("WindowConfig"));
    return s;
}

void tst_settings::init()
{
    QScopedPointer<QSettings> s(openStore());
    s->endGroup();
    s->clear();
    s->sync();
    QVERIFY2(s->fileName().startsWith(m_configDir), qPrintable(s->fileName()));
}

void tst_settings::firstStartGivesDefaults()
{
    applicationSettings store;
    store.load();
    QCOMPARE(store.size(), QSize(1024, 768));
    QCOMPARE(store.location(), QPoint(10, 10));
    QVERIFY(store.listOfCars().isEmpty());
    // main() set the system locale to de_DE.
    QCOMPARE(store.language(), QStringLiteral("de"));
}

void tst_settings::languageOfLocaleName_data()
{
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QString>("language");
    QTest::newRow("de_DE") << "de_DE" << "de";
    QTest::newRow("en_GB") << "en_GB" << "en";
    QTest::newRow("cut at last underscore") << "sr_Latn_RS" << "sr_Latn";
    QTest::newRow("C has no underscore") << "C" << "";
    QTest::newRow("bare language") << "de" << "";
    QTest::newRow("empty") << "" << "";
}

void tst_settings::languageOfLocaleName()
{
    QFETCH(QString, localeName);
    QFETCH(QString, language);
    const QString result = ::languageOfLocaleName(localeName);
    QCOMPARE(result, language);
    QVERIFY(!result.isNull());
}

void tst_settings::saveAndLoadRoundTrip_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("base64 text") << "AwRkZXIgS2Vpbg==";
    QTest::newRow("non-ASCII text") << QString::fromUtf8("Stra\xc3\x9f" "e \xc3\xa4\xc3\xb6\xc3\xbc");
    QTest::newRow("empty") << "";
}

void tst_settings::saveAndLoadRoundTrip()
{
    QFETCH(QString, list);
    {
        applicationSettings store;
        store.load();
        store.setSize(800, 600);
        store.setLocation(QPoint(-20, 345));
        store.setLanguage(QStringLiteral("en"));
        store.setListOfCars(list);
        store.save();
    }
    {
        QScopedPointer<QSettings> s(openStore());
        QCOMPARE(s->value(QStringLiteral("ZMagic")).toInt(), int(crcOf(list)));
        QCOMPARE(s->value(QStringLiteral("listofCars")).toString(), list);
    }
    applicationSettings reread;
    reread.load();
    QCOMPARE(reread.size(), QSize(800, 600));
    QCOMPARE(reread.location(), QPoint(-20, 345));
    QCOMPARE(reread.language(), QStringLiteral("en"));
    QCOMPARE(reread.listOfCars(), list);
}

void tst_settings::storedListAgainstChecksum_data()
{
    QTest::addColumn<QString>("storedList");
    QTest::addColumn<int>("storedMagic");
    QTest::addColumn<bool>("kept");

    const QString list = QStringLiteral("AwVzY3JhbWJsZWQgY2FyIGxpc3Q=");
    QString tampered = list;
    tampered[5] = QLatin1Char('W');
    QTest::newRow("matching") << list << int(crcOf(list)) << true;
    QTest::newRow("one character changed") << tampered << int(crcOf(list)) << false;
    QTest::newRow("no ZMagic") << list << -1 << false;

    // A checksum above 0x7fff must survive the integer round trip.
    QString high;
    for (int i = 0; crcOf(high = QStringLiteral("list%1").arg(i)) < 0x8000; ++i) {}
    QTest::newRow("checksum above 0x7fff") << high << int(crcOf(high)) << true;

    QTest::newRow("empty list is not checked") << "" << 1234 << true;
}

void tst_settings::storedListAgainstChecksum()
{
    QFETCH(QString, storedList);
    QFETCH(int, storedMagic);
    QFETCH(bool, kept);
    {
        QScopedPointer<QSettings> s(openStore());
        s->setValue(QStringLiteral("listofCars"), storedList);
        if (storedMagic >= 0)
            s->setValue(QStringLiteral("ZMagic"), storedMagic);
    }
    applicationSettings store;
    store.load();
    if (kept) {
        QCOMPARE(store.listOfCars(), storedList);
    } else {
        QVERIFY(store.listOfCars().isNull());
    }
}

void tst_settings::droppedListIsGuardedAgainAfterSave()
{
    const QString list = QStringLiteral("AwVuZXVlIExpc3Rl");
    {
        QScopedPointer<QSettings> s(openStore());
        s->setValue(QStringLiteral("listofCars"), QStringLiteral("edited by hand"));
        s->setValue(QStringLiteral("ZMagic"), 42);
    }
    {
        applicationSettings store;
        store.load();
        QVERIFY(store.listOfCars().isNull());
        store.setListOfCars(list);
        store.save();
    }
    {
        QScopedPointer<QSettings> s(openStore());
        QCOMPARE(s->value(QStringLiteral("ZMagic")).toInt(), int(crcOf(list)));
    }
    applicationSettings next;
    next.load();
    QCOMPARE(next.listOfCars(), list);
}

int main(int argc, char *argv[])
{
    zvoTest::watchFromStart();
    // Before anything reads the locale or the settings location.
    qputenv("LC_ALL", "de_DE.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    QTemporaryDir configDir;
    if (!configDir.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir.path()));
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir.path());

    QCoreApplication app(argc, argv);
    return zvoTest::run<tst_settings>(argc, argv, configDir.path());
}

#include "tst_settings.moc"
