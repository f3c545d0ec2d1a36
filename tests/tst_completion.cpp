// zvotonwerk-cli's bash completion (packaging/completion/zvotonwerk-cli.bash):
// each row is a command line being typed, the last word the one completed,
// and what the completion offers there. The script is sourced into a plain
// `bash --norc`, as the package check does, in a folder of a few files.
#include "zvocli.h"
#include "zvotestmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// initTestCase() finds bash and lays out one folder; each row of completes() then starts a fresh
// bash in it, so no shell state passes from row to row.
class tst_completion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void completes_data();
    void completes();

private:
    QString m_bash;
    // Working directory and HOME of every bash started here. The rows share it, so none may change
    // its contents.
    QTemporaryDir m_dir;
};

namespace {

// --version is missing on purpose: it is expected only while no other option has been given.
const QStringList kGlobal{ "--json", "--lang", "--quiet", "--verbose", "--progress", "--help" };
const QStringList kModule{ "--port", "--all", "--timeout", "--deadline" };
// Without help, which is offered as a first word but not after help itself; the first row adds it.
const QStringList kCommands{ "list", "info", "read", "write", "set", "apply", "backup", "restore",
                             "factory-defaults", "update" };

// Splits at every single space, so a word in a row cannot contain one. "info --lang = " becomes
// zvotonwerk-cli, info, --lang, = and an empty last word.
QStringList line(const QString &text)
{
    // the word being completed may be empty: "a b " is a, b and ""
    QStringList words = text.split(QLatin1Char(' '));
    words.prepend(QStringLiteral("zvotonwerk-cli"));
    return words;
}

// Works on its own copy of the list, so the shared constants stay as they are.
QStringList without(QStringList list, const QStringList &gone)
{
    for (const QString &g : gone)
        list.removeAll(g);
    return list;
}

QStringList startingWith(const QStringList &list, const QString &prefix)
{
    QStringList out;
    for (const QString &s : list)
        if (s.startsWith(prefix))
            out << s;
    return out;
}

} // namespace

void tst_completion::initTestCase()
{
    // A skip in initTestCase() skips all the rows too, so a machine without bash reports no
    // failures.
    m_bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (m_bash.isEmpty())
        QSKIP("no bash here");
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("golden")));
    // The write and update rows list these names in full, so a file added here has to be added
    // there. The set covers a suffix in capitals, a name with a space, files that are no profiles,
    // and a file inside a folder.
    for (const char *name : { "sport.zvp", "OLD.ZVP", "with space.zvp", "notes.txt", "firmware.zvo", "golden/profile-1.zvp" }) {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

void tst_completion::completes_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("offered");

    QTest::newRow("command names") << line("") << kCommands + QStringList{ "help" };
    QTest::newRow("command by its start") << line("re") << QStringList{ "read", "restore" };
    QTest::newRow("options before a command") << line("--") << kGlobal + QStringList{ "--version" };
    QTest::newRow("--version only alone") << line("--json --") << without(kGlobal, { "--json" });
    QTest::newRow("nothing after --version") << line("--version ") << QStringList();
    QTest::newRow("command after an option's value") << line("--lang de f") << QStringList{ "factory-defaults" };
    QTest::newRow("help: commands") << line("help ") << kCommands;

    // each command's own options with the global ones, and no other
    // command's: the program's own table, so the two cannot drift apart
    for (const QString &command : zvoCli::commands()) {
        // help is followed by command names, not options, and has its own row above.
        if (command == QLatin1String("help"))
            continue;
        QTest::newRow(qPrintable(command + QStringLiteral(" --"))) << line(command + QStringLiteral(" --"))
                                                                << zvoCli::globalOptions() + zvoCli::optionsOf(command);
    }
    // The 5 has to be taken as the value of --timeout, not as the firmware file. What remains is
    // the global options and the four of update not yet typed.
    QTest::newRow("options given are not offered again")
        << line("update --yes --online --timeout 5 --") << kGlobal + QStringList{ "--force", "--port", "--all", "--deadline" };
    QTest::newRow("options, also before the command") << line("--json restore --p") << QStringList{ "--progress", "--port" };
    QTest::newRow("options where no argument is due") << line("backup ") << kGlobal + kModule;

    QTest::newRow("--lang") << line("info --lang ") << QStringList{ "de", "en" };
    // Bash by default breaks words at =, so a typed --lang= arrives as three words and only the
    // value is offered. In the next row it is one word, and the offer must repeat the --lang=
    // part.
    QTest::newRow("--lang=") << line("info --lang = ") << QStringList{ "de", "en" };
    QTest::newRow("--lang=, one word") << line("info --lang=d") << QStringList{ "--lang=de" };
    QTest::newRow("--profile") << line("factory-defaults --profile ") << QStringList{ "1", "2", "3", "4", "5", "6" };
    QStringList ports;
    // The expected ports are those of the machine running the test, possibly none. QDir::System is
    // needed because device nodes are not regular files.
    for (const QString &p : QDir(QStringLiteral("/dev")).entryList({ "ttyACM*", "ttyUSB*" }, QDir::System))
        ports << QStringLiteral("/dev/") + p;
    QTest::newRow("--port: the serial ports") << line("info --port ") << ports;
    // sport.zvp starts with s and would show up if the completion fell back to file names.
    QTest::newRow("--port: not files") << line("info --port s") << startingWith(ports, "s");
    QTest::newRow("--timeout: no guess") << line("info --timeout ") << QStringList();

    QTest::newRow("set: settings") << line("set ")
                                   << QStringList{ "car", "esm", "selector", "cruise-lever", "ignore-drive-select" };
    QTest::newRow("set cruise-lever") << line("set cruise-lever ") << QStringList{ "on", "off" };
    // The option and its value stand between set and the setting; both must be skipped for
    // ignore-drive-select to count as the first argument.
    QTest::newRow("set ignore-drive-select") << line("set --port /dev/ttyACM0 ignore-drive-select o")
                                             << QStringList{ "on", "off" };
    QTest::newRow("set car: a number") << line("set car ") << QStringList();
    QTest::newRow("set: after the value") << line("set car 4102 --a") << QStringList{ "--all" };

    // notes.txt and firmware.zvo are left out, OLD.ZVP is kept whatever the case of its suffix,
    // and golden is offered because profiles may lie inside it.
    QTest::newRow("write: profile files and folders")
        << line("write --profile 2 ") << QStringList{ "OLD.ZVP", "golden", "sport.zvp", "with space.zvp" };
    QTest::newRow("write: in a folder") << line("write golden/") << QStringList{ "golden/profile-1.zvp" };
    QTest::newRow("write: one file only") << line("write sport.zvp ") << kGlobal + QStringList{ "--profile", "--test", "--yes" } + kModule;
    QTest::newRow("read --out: folders") << line("read --out ") << QStringList{ "golden" };
    QTest::newRow("read --out=: folders") << line("read --out = g") << QStringList{ "golden" };
    QTest::newRow("apply: folders") << line("apply ") << QStringList{ "golden" };
    QTest::newRow("restore: folders") << line("restore ") << QStringList{ "golden" };
    QTest::newRow("update: any file")
        << line("update ") << QStringList{ "OLD.ZVP", "firmware.zvo", "golden", "notes.txt", "sport.zvp", "with space.zvp" };
    // With --online no firmware file is due, so the remaining options are offered in its place.
    QTest::newRow("update --online: no file") << line("update --online --yes ")
                                              << kGlobal + QStringList{ "--force", "--port", "--all", "--timeout", "--deadline" };
}

void tst_completion::completes()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, offered);

    QProcess bash;
    bash.setWorkingDirectory(m_dir.path());
    // Starts empty instead of from the system environment, so the caller's shell settings cannot
    // change what is offered.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), m_dir.path());
    bash.setProcessEnvironment(env);
    // $1 the script, then the words; the last word is the one completed
    const QString script = QStringLiteral(
        "source \"$1\" || exit 3\n"
        "complete -p zvotonwerk-cli >/dev/null || exit 4\n"
        "shift\n"
        "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1))\n"
        "_zvotonwerk_cli\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
    // The word after the script text becomes $0, which makes the completion file $1. After the
    // shift only the typed words remain: for "re" they are zvotonwerk-cli and re, so COMP_CWORD is
    // 1 and points at re.
    bash.start(m_bash, QStringList{ "--norc", "--noprofile", "-c", script, "bash", QStringLiteral(ZVO_BASH_COMPLETION) } + words);
    QVERIFY(bash.waitForFinished(60000));
    const QByteArray err = bash.readAllStandardError();
    QVERIFY2(bash.exitStatus() == QProcess::NormalExit && bash.exitCode() == 0, err.constData());
    // The exit code is that of the final printf, so an error inside the completion function may
    // show up only here.
    QVERIFY2(err.isEmpty(), err.constData());

    QStringList got = QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'));
    // printf writes one bare newline for an empty COMPREPLY, and the output ends with a newline
    // anyway; both leave empty strings that are no offers.
    got.removeAll(QString());
    got.sort();
    // Both sides are sorted, so the order of the offers is not checked, but a word offered twice
    // still fails.
    offered.sort();
    QCOMPARE(got, offered);
}

ZVO_TEST_MAIN(tst_completion)
#include "tst_completion.moc"
