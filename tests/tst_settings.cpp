/*
 * Checks how applicationSettings loads, saves and protects its settings file: defaults, the
 * checksum over the car list, backups, and files that are damaged, unreadable, oversized or not
 * regular files. Most tests set up the file through a plain QSettings or as raw bytes, let the
 * store load or save it, and then look at both the store's values and the file itself. They share
 * one path, so init() empties the store and removes the files beside it before each test and data
 * row. main() has to redirect the locale and the settings paths before the first QSettings object
 * exists.
 */
#include "applicationsettings.h"
#include "onlineupdate.h"
#include "fifo.h"
#include "zvotestmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Works out the checksum independently of the store, over the UTF-8 bytes, so a non-ASCII letter
// such as U+00DF counts as two bytes. Comparing it with ZMagic pins both the encoding and the
// checksum variant of the file format.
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
    void largestCarListFits();
    void damagedFileIsSetAside_data();
    void damagedFileIsSetAside();
    void unreadableFileIsSetAside();
    void fileThatCannotBeMovedIsNeverWritten();
    void saveWritesOnlyWhatChanged();
    void fileDamagedDuringTheRunIsSetAsideAtSave();
    void specialOrHugeFileIsSetAside_data();
    void specialOrHugeFileIsSetAside();

private:
    static QSettings *openStore();
    static void writeFile(const QString &path, const QByteArray &bytes);
    static QByteArray readFile(const QString &path);
    QStringList setAsideFiles() const;
    QString m_configDir;
};

// Opens the same file as the store, bypassing applicationSettings, with the group already begun so
// that keys are given without a prefix. The caller owns the object; its changes are certain to be
// on disk only once it is destroyed or synced, which is why the tests keep it in short scopes.
QSettings *tst_settings::openStore()
{
    auto *s = new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                            QStringLiteral("Zelvano"), QStringLiteral("zvoTonwerk"));
    s->beginGroup(QStringLiteral("WindowConfig"));
    return s;
}

void tst_settings::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Returns a marker instead of an empty array when the file cannot be opened, so a missing file
// does not compare equal to an empty one.
QByteArray tst_settings::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// The files the store moved aside, beside its own file.
QStringList tst_settings::setAsideFiles() const
{
    const QFileInfo store(applicationSettings::fileName());
    return store.dir().entryList(QStringList(store.fileName() + QStringLiteral(".damaged-*")), QDir::Files);
}

void tst_settings::init()
{
    QScopedPointer<QSettings> s(openStore());
    s->endGroup();
    s->clear();
    s->sync();
    // Confirms that the redirection made in main() took hold and that the store lies below the
    // temporary folder.
    QVERIFY2(s->fileName().startsWith(m_configDir), qPrintable(s->fileName()));
    // writeFile() does not create folders, so the store's folder must exist even before anything
    // was saved.
    QVERIFY(QFileInfo(s->fileName()).dir().mkpath(QStringLiteral(".")));
    const QFileInfo store(s->fileName());
    // The pattern takes in the .bak and .damaged-* files of earlier tests. Left in place, they
    // would break the checks that no backup or set-aside file exists.
    for (const QString &name : store.dir().entryList(QStringList(store.fileName() + QStringLiteral(".*")), QDir::Files))
        QVERIFY(store.dir().remove(name));
}

void tst_settings::firstStartGivesDefaults()
{
    applicationSettings store;
    store.load();
    // The tests of damaged files expect these same defaults as the sign that nothing was read, so
    // a changed default has to be changed there too.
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
    // Only the part after the last underscore goes: sr_Latn_RS keeps its script and becomes
    // sr_Latn. A name without an underscore gives an empty string, even if it is a plain language
    // such as de.
    QTest::newRow("cut at last underscore") << "sr_Latn_RS" << "sr_Latn";
    QTest::newRow("C has no underscore") << "C" << "";
    QTest::newRow("bare language") << "de" << "";
    QTest::newRow("empty") << "" << "";
}

void tst_settings::languageOfLocaleName()
{
    QFETCH(QString, localeName);
    QFETCH(QString, language);
    // The leading colons are needed because this test slot has the same name and would otherwise
    // hide the free function.
    const QString result = ::languageOfLocaleName(localeName);
    QCOMPARE(result, language);
    // QCOMPARE takes a null and an empty QString as equal, so the rule that the result is never
    // null needs a check of its own.
    QVERIFY(!result.isNull());
}

void tst_settings::saveAndLoadRoundTrip_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("base64 text") << "AwRkZXIgS2Vpbg==";
    // The literal is split after \x9f because a hex escape takes in every hex digit that follows,
    // and the letter e is one.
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
        // A negative coordinate must survive too, as a window can stand left of the main screen.
        store.setLocation(QPoint(-20, 345));
        store.setLanguage(QStringLiteral("en"));
        store.setListOfCars(list);
        store.save();
    }
    {
        QScopedPointer<QSettings> s(openStore());
        // Looks at the stored form itself. A change made alike in save() and load() would still
        // pass the reread below, yet lose the lists in existing files.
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
    // Turns the 3 at index 5 into a W. The length stays the same, so only the checksum can reveal
    // the change.
    tampered[5] = QLatin1Char('W');
    QTest::newRow("matching") << list << int(crcOf(list)) << true;
    QTest::newRow("one character changed") << tampered << int(crcOf(list)) << false;
    // The value -1 tells the test to write no ZMagic at all. A list without a checksum is dropped
    // like one with a wrong checksum.
    QTest::newRow("no ZMagic") << list << -1 << false;

    // A checksum above 0x7fff must survive the integer round trip.
    QString high;
    // The condition both assigns and tests: it tries list0, list1 and so on until the checksum is
    // at least 0x8000. Held in a signed 16-bit type, 0x8000 would turn into -32768 and no longer
    // match.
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
        // A dropped list has to be null, not merely empty, so isNull() is stricter here than a
        // comparison with an empty string would be.
        QVERIFY(store.listOfCars().isNull());
    }
}

// After a mismatch the old ZMagic of 42 is still in the file. Saving a new list must replace the
// checksum along with it, or the next start would drop the good list as well.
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

void tst_settings::damagedFileIsSetAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("damaged");

    const QString list = QStringLiteral("AwVlaWdlbmUgTGlzdGU=");
    // Size, location and language all differ from the defaults that apply in these tests, so a
    // value from the file cannot be mistaken for a default.
    const QByteArray good = "[WindowConfig]\nsize=@Size(900 700)\nlocation=@Point(40 50)\nlanguage=en\nlistofCars="
                            + list.toLatin1() + "\nZMagic=" + QByteArray::number(crcOf(list)) + "\n";

    QTest::newRow("lone quote on the first line") << QByteArray("\"\n" + good) << true;
    QTest::newRow("unclosed quote swallows the keys after it")
        << QByteArray("[WindowConfig]\nsize=@Size(900 700)\nlistofCars=\"AwVl\nZMagic=12\nlanguage=en\n") << true;
    QTest::newRow("stray quote in a later group")
        << QByteArray(good + "[Other]\n\"a=1\nb=2\n") << true;
    QTest::newRow("unclosed section header") << QByteArray("[WindowConfig\nsize=@Size(900 700)\n") << true;
    // The length is passed because the data starts with a zero byte, where the constructor without
    // a length would stop. The 10 bytes are the nine written out and the literal's own terminator.
    QTest::newRow("binary garbage") << QByteArray("\x00\x01\xff\xfe[W]\n\x7f", 10) << true;

    QTest::newRow("intact") << good << false;
    QTest::newRow("empty file") << QByteArray() << false;
    // A file of nothing but white space counts as intact. It holds no values, so the test skips
    // the value checks for it.
    QTest::newRow("blank lines") << QByteArray("\n  \n\n") << false;
    QTest::newRow("comments and an empty group") << QByteArray("; kept\n[Empty]\n" + good) << false;
}

// A file the settings reader does not read whole is moved aside untouched,
// the defaults apply, and the next save writes a new file beside it.
void tst_settings::damagedFileIsSetAside()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, damaged);
    const QString path = applicationSettings::fileName();
    writeFile(path, content);

    applicationSettings store;
    store.load();
    QVERIFY(!store.damagedInPlace());
    if (!damaged) {
        QVERIFY(store.setAsideFile().isEmpty());
        QVERIFY(setAsideFiles().isEmpty());
        // Loading must leave an intact file as it is, byte for byte, including comments and groups
        // the store does not use.
        QCOMPARE(readFile(path), content);
        if (!content.trimmed().isEmpty()) {
            QCOMPARE(store.size(), QSize(900, 700));
            QCOMPARE(store.listOfCars(), QStringLiteral("AwVlaWdlbmUgTGlzdGU="));
        }
        return;
    }

    const QString aside = store.setAsideFile();
    QVERIFY(!aside.isEmpty());
    QCOMPARE(QFileInfo(aside).dir(), QFileInfo(path).dir());
    // The name is the store's path, then .damaged- with eight digits, a dash and six digits. The
    // optional last number keeps names apart when the digits are the same.
    QVERIFY2(QRegularExpression(QRegularExpression::escape(path) + QStringLiteral("\\.damaged-\\d{8}-\\d{6}(-\\d+)?"))
                 .match(aside)
                 .hasMatch(),
             qPrintable(aside));
    QCOMPARE(readFile(aside), content);
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(store.size(), QSize(1024, 768));
    QCOMPARE(store.location(), QPoint(10, 10));
    QVERIFY(store.listOfCars().isEmpty());

    store.setLanguage(QStringLiteral("en"));
    store.setListOfCars(QStringLiteral("AwVuZXU="));
    QVERIFY(store.save());
    QCOMPARE(readFile(aside), content);
    // The damaged file was moved away, so the save found no earlier file to back up.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bak")));
    applicationSettings next;
    next.load();
    QVERIFY(next.setAsideFile().isEmpty());
    QCOMPARE(next.listOfCars(), QStringLiteral("AwVuZXU="));
    QCOMPARE(next.language(), QStringLiteral("en"));

    // A second damaged file on the same second gets a name of its own.
    writeFile(path, content);
    applicationSettings again;
    again.load();
    QVERIFY(!again.setAsideFile().isEmpty());
    // Had the second file taken the first one's name, the first damaged content would be lost.
    // Both are therefore read again below.
    QVERIFY(again.setAsideFile() != aside);
    QCOMPARE(readFile(aside), content);
    QCOMPARE(readFile(again.setAsideFile()), content);
}

void tst_settings::unreadableFileIsSetAside()
{
    const QString path = applicationSettings::fileName();
    const QByteArray content = "[WindowConfig]\nlanguage=en\n";
    writeFile(path, content);
    // Takes away read permission only. Renaming a file depends on the folder's permissions, so the
    // store can still move a file it cannot read.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QFile probe(path);
    // Permissions do not hold back root, for whom the file would simply be readable, so the case
    // cannot be set up.
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("this user reads files without read permission (root)");

    applicationSettings store;
    store.load();
    const QString aside = store.setAsideFile();
    QVERIFY(!aside.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
    // The set-aside file keeps its write-only permission through the move, so reading has to be
    // allowed before its content can be compared.
    QVERIFY(QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(readFile(aside), content);
}

void tst_settings::fileThatCannotBeMovedIsNeverWritten()
{
    const QString path = applicationSettings::fileName();
    const QByteArray content = "\"\n[WindowConfig]\nlistofCars=AwVl\nZMagic=1\n";
    writeFile(path, content);
    const QString folder = QFileInfo(path).absolutePath();
    const QFile::Permissions before = QFile::permissions(folder);
    // Without write permission on the folder the file can be read but not renamed, which is how
    // the store gets into the damagedInPlace() state.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QFile probe(folder + QStringLiteral("/probe"));
    const bool canStillWrite = probe.open(QIODevice::WriteOnly);
    if (canStillWrite)
        probe.remove();

    applicationSettings store;
    store.load();
    // Results are kept in variables and checked later. A failing check returns at once, and before
    // the permissions are restored that would leave a locked folder to init() and the tests after
    // this one.
    const bool inPlace = store.damagedInPlace();
    store.setLanguage(QStringLiteral("en"));
    const bool saved = store.save();
    QVERIFY(QFile::setPermissions(folder, before));
    if (canStillWrite)
        QSKIP("this user writes into folders without write permission (root)");

    QVERIFY(inPlace);
    QVERIFY(store.setAsideFile().isEmpty());
    QCOMPARE(store.size(), QSize(1024, 768));
    // With the damaged file still in place, save() has to refuse and report it, since writing
    // would destroy the only copy of the content.
    QVERIFY(!saved);
    QCOMPARE(readFile(path), content);
}

void tst_settings::saveWritesOnlyWhatChanged()
{
    const QString path = applicationSettings::fileName();
    const QString backup = path + QStringLiteral(".bak");
    {
        applicationSettings first;
        first.load();
        first.setSize(900, 700);
        first.setLocation(QPoint(40, 50));
        first.setLanguage(QStringLiteral("de"));
        first.setListOfCars(QStringLiteral("AwVlaWdlbmU="));
        QVERIFY(first.save());
    }
    QVERIFY(!QFileInfo::exists(backup));   // there was nothing before
    const QByteArray written = readFile(path);

    // Saved unchanged: the file is not touched.
    applicationSettings store;
    store.load();
    // With nothing changed since load(), save() reports success but neither rewrites the file nor
    // makes a backup.
    QVERIFY(store.save());
    QCOMPARE(readFile(path), written);
    QVERIFY(!QFileInfo::exists(backup));

    // Another program changes the size meanwhile; this run changes only the
    // language: the other program's size stays, the file before is the backup.
    {
        // The scope ends before the file is read, so the destructor has written the new size by
        // then. The store still holds the 900 by 700 it loaded.
        QScopedPointer<QSettings> other(openStore());
        other->setValue(QStringLiteral("size"), QSize(1000, 800));
    }
    const QByteArray beforeSave = readFile(path);
    store.setLanguage(QStringLiteral("en"));
    QVERIFY(store.save());
    QCOMPARE(readFile(backup), beforeSave);
    {
        QScopedPointer<QSettings> s(openStore());
        // Had save() written all its values, the size would be back at 900 by 700. Only the
        // language, changed through its setter, may be written over the file.
        QCOMPARE(s->value(QStringLiteral("size")).toSize(), QSize(1000, 800));
        QCOMPARE(s->value(QStringLiteral("language")).toString(), QStringLiteral("en"));
        QCOMPARE(s->value(QStringLiteral("listofCars")).toString(), QStringLiteral("AwVlaWdlbmU="));
    }

    // The next change keeps the file before it, not the oldest one.
    const QByteArray secondVersion = readFile(path);
    store.setListOfCars(QStringLiteral("AwVuZXU="));
    QVERIFY(store.save());
    QCOMPARE(readFile(backup), secondVersion);
    applicationSettings reread;
    reread.load();
    QCOMPARE(reread.listOfCars(), QStringLiteral("AwVuZXU="));
    QCOMPARE(reread.language(), QStringLiteral("en"));
}

void tst_settings::fileDamagedDuringTheRunIsSetAsideAtSave()
{
    const QString path = applicationSettings::fileName();
    {
        applicationSettings first;
        first.load();
        first.setListOfCars(QStringLiteral("AwVlaWdlbmU="));
        QVERIFY(first.save());
    }
    applicationSettings store;
    store.load();
    QVERIFY(store.setAsideFile().isEmpty());
    // The store loaded this file while it was intact. The lone quote in front makes it damaged
    // afterwards, so save() has to examine the file again and not rely on what load() found.
    const QByteArray damaged = "\"\n" + readFile(path);
    writeFile(path, damaged);

    store.setLanguage(QStringLiteral("en"));
    // Here save() succeeds, unlike in the case where the file cannot be moved: the damaged file
    // goes aside and a new one takes its place.
    QVERIFY(store.save());
    QVERIFY(!store.setAsideFile().isEmpty());
    QCOMPARE(readFile(store.setAsideFile()), damaged);
    // The new file holds everything this run knows, not only the language.
    applicationSettings next;
    next.load();
    QVERIFY(next.setAsideFile().isEmpty());
    QCOMPARE(next.language(), QStringLiteral("en"));
    QCOMPARE(next.listOfCars(), QStringLiteral("AwVlaWdlbmU="));
}

void tst_settings::specialOrHugeFileIsSetAside_data()
{
    QTest::addColumn<qint64>("size");   // -1: a FIFO
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("organisation");   // the organisation's file, read with the store's
    const qint64 limit = applicationSettings::maxFileSize();
    QTest::newRow("FIFO") << qint64(-1) << true << false;
    QTest::newRow("the limit and a byte") << limit + 1 << true << false;
    // The limit itself is still accepted; the first size to be refused is one byte more.
    QTest::newRow("the limit") << limit << false << false;
    // not the tool's file: left where it is, and not read
    QTest::newRow("organisation's file a FIFO") << qint64(-1) << true << true;
    QTest::newRow("organisation's file too large") << limit + 1 << true << true;
}

// A settings file that is a FIFO would hang the start in the settings
// reader; one far larger than any this tool writes would take seconds and
// much memory. The tool's own is set aside like a damaged file, before
// anything reads it, and the defaults apply; the organisation's file is
// never moved: it is left alone and only the tool's own file is read.
void tst_settings::specialOrHugeFileIsSetAside()
{
    QFETCH(qint64, size);
    QFETCH(bool, damaged);
    QFETCH(bool, organisation);
    const QString storeFile = applicationSettings::fileName();
    // Puts .conf after the folder's own path: a store at base/org/app.conf gives base/org.conf,
    // the file QSettings falls back to for keys missing from the application's own.
    const QString path = organisation ? QFileInfo(storeFile).absolutePath() + QStringLiteral(".conf") : storeFile;
    // Whatever happens, the next test finds no FIFO or huge file in its place.
    struct Cleanup {
        QString path;
        bool organisation;
        // Runs on early returns and skips as well. The organisation's file has to be removed here
        // because init() clears only the store's file and those named after it; a FIFO left at the
        // store's path would block the QSettings in init().
        ~Cleanup()
        {
            if (QFileInfo::exists(path) && (!QFileInfo(path).isFile() || organisation))
                QFile::remove(path);
        }
    } cleanup{ path, organisation };
    QScopedPointer<zvoTest::Fifo> fifo;
    QByteArray content;
    if (size < 0) {
        QFile::remove(path);   // an earlier test's empty file
        fifo.reset(new zvoTest::Fifo(path));
        // A FIFO that could not be made is accepted only where the system has none; anywhere else
        // it fails the test instead of skipping it.
        QVERIFY(fifo->made() || !zvoTest::Fifo::available());
        if (!fifo->made())
            QSKIP("no FIFOs here");
    } else {
        content = "[WindowConfig]\nlanguage=en\n[Padding]\npad=";
        // Pads to the exact size: the text so far has 41 bytes and the newline takes one, so a
        // size of 1000 would need 958 times the letter x.
        content += QByteArray(int(size) - content.size() - 1, 'x') + '\n';
        QCOMPARE(qint64(content.size()), size);
        writeFile(path, content);
    }
    if (organisation) {
        QFile::remove(storeFile);
        // The language en differs from the default de, so finding it later proves that the tool's
        // own file was read although the organisation's was ignored.
        writeFile(storeFile, "[WindowConfig]\nlanguage=en\n");
    }

    applicationSettings store;
    store.load();
    if (fifo)
        QVERIFY2(!fifo->tripped(), "the settings file was waited on");
    QVERIFY(!store.damagedInPlace());
    if (organisation) {
        QVERIFY(store.setAsideFile().isEmpty());
        QCOMPARE(store.ignoredOrganisationFile(), path);
        QVERIFY(QFileInfo::exists(path));   // where it was
        // Opening a FIFO for reading waits for a writer, so the content is compared only for a
        // regular file.
        if (!fifo)
            QCOMPARE(readFile(path), content);
        QCOMPARE(store.language(), QStringLiteral("en"));   // the tool's own file was read
        store.setLanguage(QStringLiteral("de"));
        QVERIFY(store.save());
        // Checked a second time because saving goes through the settings file again and must not
        // touch the FIFO either.
        if (fifo)
            QVERIFY2(!fifo->tripped(), "the organisation's file was waited on");
        applicationSettings next;
        next.load();
        QCOMPARE(next.language(), QStringLiteral("de"));
        QVERIFY(QFileInfo::exists(path));
        return;
    }
    if (!damaged) {
        QVERIFY(store.setAsideFile().isEmpty());
        // The default would be de, so en shows that the file at the limit was really read.
        QCOMPARE(store.language(), QStringLiteral("en"));
        return;
    }
    const QString aside = store.setAsideFile();
    QVERIFY(!aside.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
    // The FIFO must have been moved as it is. Being still no regular file shows that it was not
    // replaced by a copy, and its content is not read because that would block.
    if (fifo)
        QVERIFY(QFileInfo::exists(aside) && !QFileInfo(aside).isFile());
    else
        QCOMPARE(readFile(aside), content);
    QCOMPARE(store.language(), QStringLiteral("de"));
    QCOMPARE(store.size(), QSize(1024, 768));

    store.setLanguage(QStringLiteral("en"));
    QVERIFY(store.save());
    applicationSettings next;
    next.load();
    QVERIFY(next.setAsideFile().isEmpty());
    QCOMPARE(next.language(), QStringLiteral("en"));
    // init() lists regular files only and the cleanup above looks only at the original path, so
    // neither would remove the moved FIFO.
    if (fifo)
        QFile::remove(aside);
}

// The largest car list the updater takes, kept as its Base64 text, fits the
// settings file: saved and read again, nothing is set aside.
void tst_settings::largestCarListFits()
{
    QByteArray list(int(onlineupdate::kMaxCarListBytes), '\0');
    // Gives 7, 138, 13 and so on. As 131 is odd, any 256 bytes in a row hold every byte value
    // once, so the list is not just one repeated character.
    for (int i = 0; i < list.size(); ++i)
        list[i] = char((i * 131 + 7) & 0xFF);
    const QString text = QString::fromLatin1(list.toBase64());
    {
        applicationSettings store;
        store.load();
        store.setListOfCars(text);
        QVERIFY(store.save());
    }
    // Base64 turns 3 bytes into 4 characters, so the file is about a third larger than the list.
    // Whoever raises kMaxCarListBytes has to keep maxFileSize() above that, or the store would set
    // aside a file it wrote itself.
    QVERIFY(QFileInfo(applicationSettings::fileName()).size() <= applicationSettings::maxFileSize());
    applicationSettings next;
    next.load();
    QVERIFY2(next.setAsideFile().isEmpty(), qPrintable(next.setAsideFile()));
    QCOMPARE(next.listOfCars(), text);
    next.setListOfCars(QString());
    QVERIFY(next.save());
}

int main(int argc, char *argv[])
{
    zvoTest::watchFromStart();
    // Before anything reads the locale or the settings location.
    qputenv("LC_ALL", "de_DE.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    // Lives until main() returns, so the folder outlasts the application and all tests and is then
    // deleted with everything in it.
    QTemporaryDir configDir;
    if (!configDir.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir.path()));
    QStandardPaths::setTestModeEnabled(true);
    // setPath() affects only QSettings objects created afterwards, so both calls must come before
    // the tests run.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir.path());

    QCoreApplication app(argc, argv);
    // The tests get the same folder, against which init() checks the store's path.
    return zvoTest::run<tst_settings>(argc, argv, configDir.path());
}

#include "tst_settings.moc"
