// Every file the tool, the command line program and the emulator read from
// a path a user can name or change, one row each, against the files that
// are no regular files: a FIFO without a writer (an open that waits for a
// writer would hang; the FIFO's watchdog ends such a wait after a while and
// the row then fails) and a device that never ends (a link to /dev/zero).
// The profile files apply and restore read go through the profile file
// reader of the row "profile file".
// Each reader refuses at once and says so where it has words for it.
#include "applicationsettings.h"
#include "fifo.h"
#include "listofcarsdataset.h"
#include "modulestate.h"
#include "onlineupdate.h"
#include "zvocli.h"
#include "zvoconfiguration.h"
#include "zvoprofilebackups.h"
#include "zvoprofilefile.h"
#include "zvostreamlog.h"
#include "zvotestmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What a reader made of the file: refused or not, and what it said.
struct Outcome {
    bool refused = false;
    QString text;
};

struct Reader {
    // Where the file goes, below the test's folder `dir` (or where the
    // reader looks for it).
    std::function<QString(const QString &dir)> place;
    std::function<Outcome(const QString &dir, const QString &path)> read;
    bool says = true;   // the refusal names the file as no regular file
    bool devices = true;   // devices are refused too (a recording may go to /dev/null)
};

const QString kBackupFolder = QStringLiteral("/backups/64358/sn-A1/20261215-200000-000");

QString inDir(const QString &dir, const QString &name)
{
    return dir + QLatin1Char('/') + name;
}

// The command line program with no module attached: what it reads comes
// before any module is looked for.
Outcome runCli(const QString &dir, const QStringList &arguments)
{
    zvoCliEnvironment env;
    env.ports = [] { return QList<zvoDevices::SerialPortEntry>(); };
    env.volumes = [] { return QList<zvoDevices::VolumeEntry>(); };
    env.backupRoot = inDir(dir, QStringLiteral("backups"));
    QString out, err;
    QTextStream o(&out), e(&err);
    zvoCli cli(env, o, e);
    const int code = cli.run(QStringList{ QStringLiteral("--lang"), QStringLiteral("en") } + arguments);
    return Outcome{ code == zvoCliUsage, err };
}

QMap<QString, Reader> readers()
{
    QMap<QString, Reader> r;
    r.insert(QStringLiteral("service configuration"),
             Reader{ [](const QString &dir) { return inDir(dir, QStringLiteral("service.ini")); },
                     [](const QString &, const QString &path) {
                         qputenv("ZVO_SERVICE_CONFIG", QFile::encodeName(path));
                         const zvoConfiguration c = zvoConfiguration::load();
                         qunsetenv("ZVO_SERVICE_CONFIG");
                         return Outcome{ c.serviceUrl == zvoConfiguration::defaults().serviceUrl, QString() };
                     },
                     false });
    r.insert(QStringLiteral("service's CA certificates"),
             Reader{ [](const QString &dir) { return inDir(dir, QStringLiteral("ca.pem")); },
                     [](const QString &, const QString &path) {
                         onlineupdate updater;
                         QString error;
                         return Outcome{ !updater.addCaCertificatesFromFile(path, &error), error };
                     } });
    r.insert(QStringLiteral("car list file"),
             Reader{ [](const QString &dir) { return inDir(dir, QStringLiteral("cars.dat")); },
                     [](const QString &, const QString &path) {
                         listOfCarsDataset dataset;
                         return Outcome{ decodeDatasetFile(dataset, path).isEmpty(), QString() };
                     },
                     false });
    r.insert(QStringLiteral("profile file"),
             Reader{ [](const QString &dir) { return inDir(dir, QStringLiteral("p.zvp")); },
                     [](const QString &, const QString &path) {
                         QByteArray chain;
                         const zvoProfileFileStatus s = zvoReadProfileFile(path, &chain);
                         return Outcome{ !s.ok(), s.errorString };
                     } });
    r.insert(QStringLiteral("backup index"),
             Reader{ [](const QString &dir) { return dir + kBackupFolder + QStringLiteral("/index.json"); },
                     [](const QString &dir, const QString &) {
                         const zvoBackupEntry e = zvoProfileBackups::readEntry(dir + kBackupFolder);
                         return Outcome{ !e.isValid(), e.error };
                     } });
    r.insert(QStringLiteral("window settings"),
             Reader{ [](const QString &) { return applicationSettings::fileName(); },
                     [](const QString &, const QString &) {
                         applicationSettings settings;
                         settings.load();
                         // what was not read is set aside, out of the way
                         const bool refused = !settings.setAsideFile().isEmpty() || settings.damagedInPlace();
                         QFile::remove(settings.setAsideFile());
                         return Outcome{ refused, QString() };
                     },
                     false });
    r.insert(QStringLiteral("emulator state file"),
             Reader{ [](const QString &dir) { return inDir(dir, QStringLiteral("module-state.json")); },
                     [](const QString &, const QString &path) {
                         zvoSim::SimConfig config;
                         config.stateFile = path;
                         zvoSim::ModuleState state(config);
                         QStringList messages;
                         state.load(messages);
                         return Outcome{ !messages.isEmpty(), messages.join(QLatin1Char('\n')) };
                     } });
    r.insert(QStringLiteral("stream recording (written)"),
             Reader{ [](const QString &dir) { return inDir(dir, QStringLiteral("trace.zvs")); },
                     [](const QString &, const QString &path) {
                         zvoStreamLog log;
                         return Outcome{ !log.open(path), log.errorString() };
                     },
                     true, false });
    r.insert(QStringLiteral("command line: write's profile file"),
             Reader{ [](const QString &dir) { return inDir(dir, QStringLiteral("p.zvp")); },
                     [](const QString &dir, const QString &path) {
                         return runCli(dir, { QStringLiteral("write"), QStringLiteral("--profile"), QStringLiteral("1"),
                                              path, QStringLiteral("--yes") });
                     } });
    r.insert(QStringLiteral("command line: apply's settings.json"),
             Reader{ [](const QString &dir) { return inDir(dir, QStringLiteral("golden/settings.json")); },
                     [](const QString &dir, const QString &) {
                         return runCli(dir, { QStringLiteral("apply"), inDir(dir, QStringLiteral("golden")) });
                     } });
    r.insert(QStringLiteral("command line: restore's backup index"),
             Reader{ [](const QString &dir) { return dir + kBackupFolder + QStringLiteral("/index.json"); },
                     [](const QString &dir, const QString &) {
                         return runCli(dir, { QStringLiteral("restore"), dir + kBackupFolder });
                     } });
    r.insert(QStringLiteral("command line: update's firmware file"),
             Reader{ [](const QString &dir) { return inDir(dir, QStringLiteral("firmware.zvo")); },
                     [](const QString &dir, const QString &path) {
                         return runCli(dir, { QStringLiteral("update"), path, QStringLiteral("--yes") });
                     } });
    return r;
}

} // namespace

class tst_SpecialFiles : public QObject
{
    Q_OBJECT

private slots:
    void readersRefuseSpecialFiles_data();
    void readersRefuseSpecialFiles();
};

void tst_SpecialFiles::readersRefuseSpecialFiles_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("special");
    const QMap<QString, Reader> all = readers();
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        for (const char *special : { "FIFO", "device" })
            if (it.value().devices || QLatin1String(special) != QLatin1String("device"))
                QTest::newRow(qPrintable(it.key() + QStringLiteral(" / ") + QLatin1String(special)))
                    << it.key() << QString::fromLatin1(special);
}

void tst_SpecialFiles::readersRefuseSpecialFiles()
{
    QFETCH(QString, reader);
    QFETCH(QString, special);
    const Reader r = readers().value(reader);
    QTemporaryDir dir;
    const QString path = r.place(dir.path());
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile::remove(path);
    // whatever the row leaves in a place outside the test's folder goes
    struct Cleanup {
        QString path;
        ~Cleanup() { QFile::remove(path); }
    } cleanup{ path };
    std::unique_ptr<zvoTest::Fifo> fifo;
    if (special == QLatin1String("FIFO")) {
        if (!zvoTest::Fifo::available())
            QSKIP("no FIFOs here");
        fifo.reset(new zvoTest::Fifo(path));
        QVERIFY(fifo->made());
    } else {
        if (!QFileInfo(QStringLiteral("/dev/zero")).exists())
            QSKIP("no /dev/zero here");
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    }

    const Outcome outcome = r.read(dir.path(), path);
    if (fifo)
        QVERIFY2(!fifo->tripped(), "the FIFO was opened and waited on");
    QVERIFY2(outcome.refused, qPrintable(outcome.text));
    // where a link is not followed at all (the files of a backup), it is the link that is named
    if (r.says)
        QVERIFY2(outcome.text.contains(QLatin1String("not a regular file"))
                     || (special == QLatin1String("device") && outcome.text.contains(QLatin1String("link"))),
                 qPrintable(outcome.text));
}

ZVO_ISOLATED_TEST_MAIN(tst_SpecialFiles, {})
#include "tst_specialfiles.moc"
