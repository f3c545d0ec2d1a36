// Profile documents and the ledger of writes in flight: what the module
// holds, the modified flag and what the next backup takes, after sequences
// of the module's answers and the user's edits.
#include "zvotestmain.h"

#include "serial_object.h"
#include "zvo_protocol.h"
#include "zvoprofiledocument.h"
#include "zvokeptprofiles.h"

#include <QSignalSpy>

namespace {

// A profile with every map filled, as it comes back from the module (the
// chain read back gives the same profile).
zvoProfile fixture(int volumeAt600)
{
    zvoProfile p;
    p.optionBits = zvoOptionProfileActive;
    p.maps[zvoMapVolume] = { { 600, double(volumeAt600) }, { 7200, 100 } };
    p.maps[zvoMapRpmTranslation] = { { 600, 600 }, { 7200, 7200 } };
    p.maps[zvoMapIrregularRun] = { { 600, 100 }, { 1200, 0 } };
    p.maps[zvoMapSpeedVolume] = { { 0, 100 }, { 340, 100 } };
    p.maps[zvoMapEngineRoar] = { { 100, 50 }, { 200, 2100 }, { 2000, 0 }, { 10000, 0 } };
    p.maps[zvoMapLoadFluctuation] = { { 600, 0 }, { 7200, 0 } };
    p.maps[zvoMapThrottleVolume] = { { 0, 100 }, { 100, 100 } };
    return p;
}

QByteArray chainOf(const zvoProfile &p)
{
    QByteArray chain;
    zvoBuildProfileChain(p, chain);
    return chain;
}

// The named profiles of the tables.
const QMap<QString, zvoProfile> &profiles()
{
    static const QMap<QString, zvoProfile> named{
        { QStringLiteral("A"), fixture(10) },
        { QStringLiteral("B"), fixture(20) },
        { QStringLiteral("C"), fixture(30) },
    };
    return named;
}

// "A", "B", "C" for a named profile, "?" for anything else.
QString nameOf(const zvoProfile &p)
{
    for (auto it = profiles().constBegin(); it != profiles().constEnd(); ++it)
        if (it.value() == p)
            return it.key();
    return QStringLiteral("?");
}

QString nameOfChain(const QByteArray &chain)
{
    return chain.isNull() ? QStringLiteral("-") : nameOf(zvoParseProfileChain(chain));
}

} // namespace

class tst_ProfileDocument : public QObject
{
    Q_OBJECT

private slots:
    void roundTripFixture();
    void sequences_data();
    void sequences();
    void confirmationsFollowTheirProfile();
    void scopeDecidesWhatCounts();
    void changesAreReported();
    void fileDocument();
    void keptAcrossConnections_data();
    void keptAcrossConnections();
};

void tst_ProfileDocument::roundTripFixture()
{
    // The tables rely on it: what goes to the module comes back the same.
    for (const zvoProfile &p : profiles())
        QCOMPARE(zvoParseProfileChain(chainOf(p)), p);
}

// One event per word, on profile 1:
//   read:X      the module sends profile X (the document shows it)
//   keep:X      the module sends X after a reconnect; edits are kept
//   edit:X      the user changes the document to X
//   test, store, defaults   the document (or factory defaults) goes out
//   ok:N        the module confirms with result code N
//   lost        the connection goes
//   reset       the module's factory defaults were confirmed
// held: "A".."C" or "?" (unknown); backup: "A".."C" or "-" (none).
void tst_ProfileDocument::sequences_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("held");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("backup");
    QTest::addColumn<QString>("shown");

    QTest::newRow("nothing read") << "" << "?" << true << "-" << "?";
    QTest::newRow("read") << "read:A" << "A" << false << "A" << "A";
    QTest::newRow("edited") << "read:A edit:B" << "A" << true << "A" << "B";
    QTest::newRow("edited back") << "read:A edit:B edit:A" << "A" << false << "A" << "A";
    QTest::newRow("undone past a store") << "read:A edit:B store ok:5 edit:A" << "B" << true << "B" << "A";
    QTest::newRow("stored") << "read:A edit:B store ok:5" << "B" << false << "B" << "B";
    QTest::newRow("store not answered yet") << "read:A edit:B store" << "A" << true << "A" << "B";
    QTest::newRow("two stores, both confirmed")
        << "read:A edit:B store edit:C store ok:5 ok:5" << "C" << false << "C" << "C";
    QTest::newRow("one page stored twice, both confirmed")
        << "read:A edit:B store store ok:5 ok:5" << "B" << false << "B" << "B";
    QTest::newRow("two stores, first confirmed")
        << "read:A edit:B store edit:C store ok:5" << "B" << true << "B" << "C";
    QTest::newRow("confirmed, then refused")
        << "read:A edit:B store edit:C store ok:5 ok:6" << "?" << true << "B" << "C";
    QTest::newRow("refused, then confirmed")
        << "read:A edit:B store edit:C store ok:6 ok:5" << "C" << false << "C" << "C";
    QTest::newRow("transfer failed, then stored")
        << "read:A edit:B store store ok:4 ok:5" << "B" << false << "B" << "B";
    QTest::newRow("store refused") << "read:A edit:B store ok:6" << "?" << true << "A" << "B";
    QTest::newRow("test applied") << "read:A edit:B test ok:3" << "A" << true << "A" << "B";
    QTest::newRow("test refused") << "read:A edit:B test ok:4" << "A" << true << "A" << "B";
    QTest::newRow("test, then store") << "read:A edit:B test store ok:3 ok:5" << "B" << false << "B" << "B";
    QTest::newRow("store, then test of another edit")
        << "read:A edit:B store edit:C test ok:5 ok:3" << "B" << true << "B" << "C";
    QTest::newRow("profile defaults stored") << "read:A defaults ok:5" << "?" << true << "-" << "A";
    QTest::newRow("profile defaults applied") << "read:A defaults ok:3" << "?" << true << "A" << "A";
    QTest::newRow("profile defaults refused") << "read:A defaults ok:4" << "?" << true << "A" << "A";
    QTest::newRow("defaults, then read") << "read:A defaults ok:5 read:C" << "C" << false << "C" << "C";
    QTest::newRow("confirmation nobody waited for") << "read:A ok:5" << "?" << true << "A" << "A";
    QTest::newRow("module factory defaults") << "read:A edit:B reset" << "?" << true << "-" << "B";
    QTest::newRow("store in flight when the connection goes")
        << "read:A edit:B store lost" << "?" << true << "-" << "B";
    QTest::newRow("late answer after the connection went")
        << "read:A edit:B store lost ok:5" << "?" << true << "-" << "B";
    QTest::newRow("test in flight when the connection goes")
        << "read:A edit:B test lost" << "A" << true << "-" << "B";
    QTest::newRow("back after a lost store: read keeps the edits")
        << "read:A edit:B store lost keep:A" << "A" << true << "A" << "B";
    QTest::newRow("back, the lost store had landed")
        << "read:A edit:B store lost keep:B" << "B" << false << "B" << "B";
    QTest::newRow("back, unchanged page takes the module's")
        << "read:A lost keep:C" << "C" << false << "C" << "C";
    QTest::newRow("stored again after coming back")
        << "read:A edit:B store lost keep:A store ok:5" << "B" << false << "B" << "B";
}

void tst_ProfileDocument::sequences()
{
    QFETCH(QString, events);
    QFETCH(QString, held);
    QFETCH(bool, modified);
    QFETCH(QString, backup);
    QFETCH(QString, shown);

    zvoModuleProfiles module;
    zvoProfileDocument *doc = module.ensureDocument(1);
    QVERIFY(doc);
    for (const QString &event : events.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString verb = event.section(QLatin1Char(':'), 0, 0);
        const QString arg = event.section(QLatin1Char(':'), 1);
        if (verb == QLatin1String("read"))
            module.moduleSent(1, chainOf(profiles().value(arg)));
        else if (verb == QLatin1String("keep"))
            module.moduleSent(1, chainOf(profiles().value(arg)), zvoModuleProfiles::KeepEdits);
        else if (verb == QLatin1String("edit"))
            doc->setProfile(profiles().value(arg));
        else if (verb == QLatin1String("test"))
            module.sent(1, SERIAL_CMD_WRITE, chainOf(doc->profile()));
        else if (verb == QLatin1String("store"))
            module.sent(1, SERIAL_CMD_STORE, chainOf(doc->profile()));
        else if (verb == QLatin1String("defaults"))
            module.sent(1, SERIAL_CMD_DEFAULTS);
        else if (verb == QLatin1String("ok"))
            module.writeAnswered(1, arg.toInt());
        else if (verb == QLatin1String("lost"))
            module.connectionEnded();
        else if (verb == QLatin1String("reset"))
            module.moduleReset();
        else
            QFAIL(qPrintable(QStringLiteral("unknown event ") + event));
    }

    QCOMPARE(doc->holding() == zvoProfileDocument::HeldKnown ? nameOf(doc->held()) : QStringLiteral("?"), held);
    QCOMPARE(doc->isModified(), modified);
    QCOMPARE(nameOfChain(module.backupChains().value(1)), backup);
    QCOMPARE(module.backupChains().contains(1), backup != QLatin1String("-"));
    QCOMPARE(nameOf(doc->profile()), shown);
}

void tst_ProfileDocument::confirmationsFollowTheirProfile()
{
    // Stores of two profiles; the module answers profile 2 first.
    zvoModuleProfiles module;
    module.moduleSent(1, chainOf(profiles().value("A")));
    module.moduleSent(2, chainOf(profiles().value("A")));
    module.document(1)->setProfile(profiles().value("B"));
    module.document(2)->setProfile(profiles().value("C"));
    module.sent(1, SERIAL_CMD_STORE, chainOf(module.document(1)->profile()));
    module.sent(2, SERIAL_CMD_STORE, chainOf(module.document(2)->profile()));
    QCOMPARE(module.ledger().pending(1), 1);

    const zvoStoreLedger::Answer two = module.writeAnswered(2, ZVO_RESULT_STORED);
    QVERIFY(two.matched);
    QCOMPARE(two.write.profileNumber, 2);
    QCOMPARE(two.write.command, int(SERIAL_CMD_STORE));
    QCOMPARE(nameOf(module.document(2)->held()), QStringLiteral("C"));
    QCOMPARE(nameOf(module.document(1)->held()), QStringLiteral("A"));
    QVERIFY(module.document(1)->isModified());

    QCOMPARE(module.modifiedDocuments(), QList<zvoProfileDocument *>{ module.document(1) });
    module.writeAnswered(1, ZVO_RESULT_STORED);
    QVERIFY(module.ledger().isEmpty());
    QVERIFY(module.modifiedDocuments().isEmpty());
    QCOMPARE(module.documents(), (QList<zvoProfileDocument *>{ module.document(1), module.document(2) }));
    QCOMPARE(nameOfChain(module.backupChains().value(1)), QStringLiteral("B"));
    QCOMPARE(nameOfChain(module.backupChains().value(2)), QStringLiteral("C"));

    // Outside 1..6 nothing is made, recorded or answered.
    QVERIFY(!module.ensureDocument(0));
    QVERIFY(!module.ensureDocument(7));
    module.sent(7, SERIAL_CMD_STORE, QByteArray("x"));
    QVERIFY(module.ledger().isEmpty());
    QVERIFY(!module.writeAnswered(7, ZVO_RESULT_STORED).matched);
}

void tst_ProfileDocument::scopeDecidesWhatCounts()
{
    // A module that offers the volume map and the "active" switch only.
    ProfileCapabilities caps;
    caps.bytes[0] = 1;
    caps.bytes[2] = 1;
    caps.bytes[9] = zvoOptionProfileActive;
    zvoModuleProfiles module;
    module.setCapabilities(caps);
    zvoProfileDocument *doc = module.moduleSent(1, chainOf(profiles().value("A")));
    QCOMPARE(zvoProfileDocument::mapMaskOf(caps), 1u << zvoMapVolume);

    doc->setMap(zvoMapThrottleVolume, { { 0, 50 }, { 100, 50 } });
    doc->setOption(zvoOptionPowerStart2, true);
    QVERIFY(!doc->isModified());
    doc->setMap(zvoMapVolume, { { 600, 99 }, { 7200, 100 } });
    QVERIFY(doc->isModified());
    doc->setMap(zvoMapVolume, profiles().value("A").maps[zvoMapVolume]);
    QVERIFY(!doc->isModified());
    doc->setOption(zvoOptionProfileActive, false);
    QVERIFY(doc->isModified());

    // Capabilities that come later reach the documents made before.
    ProfileCapabilities all;
    std::fill(std::begin(all.bytes), std::end(all.bytes), quint8(0xFF));
    module.setCapabilities(all);
    doc->setOption(zvoOptionProfileActive, true);
    QVERIFY(doc->isModified());   // the throttle map and PowerStart-2 count now
}

void tst_ProfileDocument::changesAreReported()
{
    zvoModuleProfiles module;
    QSignalSpy added(&module, &zvoModuleProfiles::documentAdded);
    // A view made for a new document finds the module's contents in it.
    QString shownWhenAdded;
    connect(&module, &zvoModuleProfiles::documentAdded, this, [&](int, zvoProfileDocument *d) {
        shownWhenAdded = nameOf(d->profile()) + (d->isModified() ? QStringLiteral(" *") : QString());
    });
    zvoProfileDocument *doc = module.moduleSent(3, chainOf(profiles().value("A")));
    QCOMPARE(shownWhenAdded, QStringLiteral("A"));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toInt(), 3);
    QCOMPARE(module.ensureDocument(3), doc);
    QCOMPARE(added.count(), 1);

    QSignalSpy changed(doc, &zvoProfileDocument::profileChanged);
    QSignalSpy modified(doc, &zvoProfileDocument::modifiedChanged);
    QSignalSpy held(doc, &zvoProfileDocument::heldChanged);

    doc->setMap(zvoMapVolume, { { 600, 1 }, { 7200, 100 } });
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toUInt(), 1u << zvoMapVolume);
    QCOMPARE(changed.at(0).at(1).toBool(), false);
    QCOMPARE(modified.count(), 1);
    QCOMPARE(modified.at(0).at(0).toBool(), true);

    // The same again, and an unknown map type: nothing to report.
    doc->setMap(zvoMapVolume, { { 600, 1 }, { 7200, 100 } });
    doc->setMap(9, { { 1, 1 } });
    QCOMPARE(changed.count(), 1);

    doc->setOptionBits(0xFF);   // only bits 0..3 exist
    QCOMPARE(doc->profile().optionBits, quint8(0x0F));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toUInt(), 0u);
    QCOMPARE(changed.at(1).at(1).toBool(), true);

    // A file import changes the contents and the origin, not the holding.
    QSignalSpy origin(doc, &zvoProfileDocument::originChanged);
    doc->load(profiles().value("A"), zvoProfileDocument::FromFile, QStringLiteral("a.zvp"));
    QCOMPARE(origin.count(), 1);
    QCOMPARE(doc->origin(), zvoProfileDocument::FromFile);
    QCOMPARE(held.count(), 0);
    QVERIFY(!doc->isModified());   // what the module holds anyway

    // The module's answer brings the origin back and reports the holding.
    module.moduleSent(3, chainOf(profiles().value("B")));
    QCOMPARE(doc->origin(), zvoProfileDocument::FromModule);
    QCOMPARE(held.count(), 1);
    QVERIFY(!doc->isModified());
    QCOMPARE(nameOf(doc->profile()), QStringLiteral("B"));
}

void tst_ProfileDocument::fileDocument()
{
    QScopedPointer<zvoProfileDocument> doc(
        zvoProfileDocument::forFile(QStringLiteral("/tmp/a.zvp"), profiles().value("A")));
    QVERIFY(doc->isFileDocument());
    QCOMPARE(doc->origin(), zvoProfileDocument::FromFile);
    QVERIFY(!doc->isModified());
    doc->setProfile(profiles().value("B"));
    QVERIFY(doc->isModified());
    doc->savedToFile(QStringLiteral("/tmp/b.zvp"));
    QVERIFY(!doc->isModified());
    QCOMPARE(doc->filePath(), QStringLiteral("/tmp/b.zvp"));
    // A backup restored into it is an edit of the file.
    doc->load(profiles().value("C"), zvoProfileDocument::FromBackup);
    QVERIFY(doc->isModified());
    // Another file opened into it becomes its file.
    doc->load(profiles().value("C"), zvoProfileDocument::FromFile, QStringLiteral("/tmp/c.zvp"));
    QVERIFY(!doc->isModified());
    QCOMPARE(doc->filePath(), QStringLiteral("/tmp/c.zvp"));
}

ZVO_TEST_MAIN(tst_ProfileDocument)
// Profiles 1 and 2 of the module `gone` were read as A; profile 1 was
// edited to B and the connection went. Then the module `back` answers and
// sends `sent` for both profiles: what the documents show, whether the
// module is offered the edit, and which documents left the module's set.
// Only the same module (same serial number; without one, same place and
// article) gets the edit back; a module not known to be the same never.
void tst_ProfileDocument::keptAcrossConnections_data()
{
    QTest::addColumn<zvoDeviceIdentity>("gone");
    QTest::addColumn<zvoDeviceIdentity>("back");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("shown");      // profile 1 after the reads
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<QList<int>>("detached");

    const auto id = [](const char *serial, const char *place, const char *article) {
        return zvoDeviceIdentity{ QLatin1String(serial), QLatin1String(place), QLatin1String(article) };
    };
    const zvoDeviceIdentity a = id("A1", "usb:1-1", "64358");
    QTest::newRow("same serial, edit not stored")
        << a << id("A1", "usb:1-4", "64358") << "A" << "B" << true << QList<int>{ 1 } << QList<int>{};
    QTest::newRow("same serial, the edit is what it holds")
        << a << a << "B" << "B" << false << QList<int>{} << QList<int>{};
    QTest::newRow("same place and article, no serial")
        << id("", "usb:1-1", "64358") << id("", "usb:1-1", "64358") << "A" << "B" << true << QList<int>{ 1 }
        << QList<int>{};
    QTest::newRow("same article, other serial, same place")
        << a << id("B2", "usb:1-1", "64358") << "C" << "C" << false << QList<int>{} << QList<int>{ 1 };
    QTest::newRow("same article, no serial, other place")
        << id("", "usb:1-1", "64358") << id("", "usb:1-2", "64358") << "C" << "C" << false << QList<int>{}
        << QList<int>{ 1 };
    QTest::newRow("other article at the same place")
        << id("", "usb:1-1", "64358") << id("", "usb:1-1", "64359") << "C" << "C" << false << QList<int>{}
        << QList<int>{ 1 };
    QTest::newRow("other article, same serial")
        << a << id("A1", "usb:1-1", "64359") << "C" << "C" << false << QList<int>{} << QList<int>{ 1 };
    QTest::newRow("no identity at all, same article")
        << id("", "", "64358") << id("", "", "64358") << "C" << "C" << false << QList<int>{} << QList<int>{ 1 };
}

void tst_ProfileDocument::keptAcrossConnections()
{
    QFETCH(zvoDeviceIdentity, gone);
    QFETCH(zvoDeviceIdentity, back);
    QFETCH(QString, sent);
    QFETCH(QString, shown);
    QFETCH(bool, modified);
    QFETCH(QList<int>, offered);
    QFETCH(QList<int>, detached);

    zvoModuleProfiles module;
    zvoKeptProfiles kept(&module);
    module.moduleSent(1, chainOf(profiles()["A"]));
    module.moduleSent(2, chainOf(profiles()["A"]));
    zvoProfileDocument *edited = module.document(1);
    edited->setProfile(profiles()["B"]);
    module.connectionEnded();
    QCOMPARE(kept.keep(gone), QList<int>{ 1 });

    QList<int> moduleBack, gone_;
    bool backSeen = false;
    QList<zvoProfileDocument *> handedOut;
    connect(&kept, &zvoKeptProfiles::moduleBack, this, [&](const QList<int> &numbers) {
        moduleBack = numbers;
        backSeen = true;
    });
    connect(&kept, &zvoKeptProfiles::detached, this,
            [&](int number, zvoProfileDocument *d, const zvoDeviceIdentity &from) {
                gone_ << number;
                handedOut << d;
                QCOMPARE(from, gone);
            });
    kept.moduleIdentified(back);
    for (int n : { 1, 2 }) {
        module.moduleSent(n, chainOf(profiles()[sent]), kept.contentsFor(n));
        kept.profileRead(n);
    }
    QCOMPARE(gone_, detached);
    QCOMPARE(nameOf(module.document(1)->profile()), shown);
    QCOMPARE(module.document(1)->isModified(), modified);
    QCOMPARE(moduleBack, offered);
    QCOMPARE(backSeen, detached.isEmpty());
    if (!detached.isEmpty()) {
        // The edit stays in the document handed out, bound to no module.
        QCOMPARE(handedOut.first(), edited);
        QCOMPARE(nameOf(edited->profile()), QStringLiteral("B"));
        QVERIFY(module.document(1) != edited);
        delete edited;
    }
    QVERIFY(kept.kept().isEmpty());
}

#include "tst_profiledocument.moc"
