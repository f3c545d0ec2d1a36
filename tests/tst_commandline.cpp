/*
 * Feeds whole argument lists, program name first, to parseCommandLine() and compares the action,
 * language, files and text that come back. parse_data() holds the command lines and parse() runs
 * once for each row, so a new case usually needs just a row. What can be worked out from the
 * arguments and the expected action, such as the file list, the closing newline and the answer of
 * asksForHelpOrVersion(), is checked in parse() and has no column. The languages on offer are
 * passed in as de and en.
 */
#include "commandline.h"
#include "zvo_version.h"
#include "zvotestmain.h"

#include <QtTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void helpNamesTheOptionsAndLanguages();
};

// Lets QTest store the enum as a column value and parse() fetch it.
Q_DECLARE_METATYPE(zvoCommandLine::Action)

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<zvoCommandLine::Action>("action");
    QTest::addColumn<QString>("language");
    // A fragment looked for with contains(), not the whole text. For Run rows parse() demands that
    // there is no text.
    QTest::addColumn<QString>("textContains");

    const QString version = QStringLiteral("zvoTonwerk " ZVO_VERSION_STRING "\n");
    QTest::newRow("nothing") << QStringList{ "zvoTonwerk" } << zvoCommandLine::Run << "" << "";
    QTest::newRow("no program name") << QStringList() << zvoCommandLine::Run << "" << "";
    QTest::newRow("--version") << QStringList{ "zvoTonwerk", "--version" } << zvoCommandLine::ShowVersion << ""
                               << version;
    QTest::newRow("-v") << QStringList{ "zvoTonwerk", "-v" } << zvoCommandLine::ShowVersion << "" << version;
    QTest::newRow("--help") << QStringList{ "zvoTonwerk", "--help" } << zvoCommandLine::ShowHelp << "" << "--lang";
    QTest::newRow("-h") << QStringList{ "/usr/bin/zvoTonwerk", "-h" } << zvoCommandLine::ShowHelp << ""
                        << "Usage: zvoTonwerk ";
    QTest::newRow("help wins over a bad option")
        << QStringList{ "zvoTonwerk", "--bogus", "--help" } << zvoCommandLine::ShowHelp << "" << "--version";
    // --lang stands behind --help, so parsing has to go on after --help is seen.
    QTest::newRow("help keeps the language for its texts")
        << QStringList{ "zvoTonwerk", "--help", "--lang", "de" } << zvoCommandLine::ShowHelp << "de" << "--lang";
    QTest::newRow("--lang de") << QStringList{ "zvoTonwerk", "--lang", "de" } << zvoCommandLine::Run << "de" << "";
    QTest::newRow("--lang=en") << QStringList{ "zvoTonwerk", "--lang=en" } << zvoCommandLine::Run << "en" << "";
    QTest::newRow("-lang en") << QStringList{ "zvoTonwerk", "-lang", "en" } << zvoCommandLine::Run << "en" << "";
    QTest::newRow("language without catalogue")
        << QStringList{ "zvoTonwerk", "--lang", "fr" } << zvoCommandLine::Error << "" << "\"fr\"";
    // Matching is case-sensitive: DE is refused although de is on offer, and the message lists the
    // choices.
    QTest::newRow("language in capitals")
        << QStringList{ "zvoTonwerk", "--lang", "DE" } << zvoCommandLine::Error << "" << "de, en";
    QTest::newRow("--lang without value") << QStringList{ "zvoTonwerk", "--lang" } << zvoCommandLine::Error << ""
                                          << "--help";
    QTest::newRow("unknown option") << QStringList{ "zvoTonwerk", "--bogus" } << zvoCommandLine::Error << ""
                                    << "bogus";
    // Files stand on both sides of the option; its value en must not be taken for one.
    QTest::newRow("profile files") << QStringList{ "zvoTonwerk", "a.zvp", "--lang", "en", "b.zvp" }
                                   << zvoCommandLine::Run << "en" << "";
    QTest::newRow("a file and a bad option") << QStringList{ "zvoTonwerk", "a.zvp", "--bogus" }
                                             << zvoCommandLine::Error << "" << "bogus";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(zvoCommandLine::Action, action);
    QFETCH(QString, language);
    QFETCH(QString, textContains);

    const zvoCommandLine line = parseCommandLine(arguments, QStringList{ "de", "en" });
    QCOMPARE(line.action, action);
    QCOMPARE(line.language, language);
    QVERIFY2(line.text.contains(textContains), qPrintable(line.text));
    // Every other argument is a profile file, in the order given.
    QStringList files;
    // mid(1) leaves out the program name and gives an empty list for the row without one.
    for (const QString &a : arguments.mid(1))
        if (a.endsWith(QLatin1String(".zvp")))
            files << a;
    // Files count for Run alone: a.zvp before --bogus is expected to be dropped with the error.
    QCOMPARE(line.files, action == zvoCommandLine::Run ? files : QStringList());
    if (action == zvoCommandLine::Run)
        QVERIFY(line.text.isEmpty());
    else
        QVERIFY(line.text.endsWith(QLatin1Char('\n')));
    // This function gets the raw arguments, so it could disagree with the parser: --bogus --help
    // must give true, --lang fr false.
    QCOMPARE(asksForHelpOrVersion(arguments),
             action == zvoCommandLine::ShowHelp || action == zvoCommandLine::ShowVersion);
}

void TestCommandLine::helpNamesTheOptionsAndLanguages()
{
    const QString help = parseCommandLine(QStringList{ "zvoTonwerk", "--help" }, QStringList{ "de", "en" }).text;
    for (const char *option : { "-h, --help", "-v, --version", "--lang <de|en>" })
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

ZVO_ISOLATED_TEST_MAIN(TestCommandLine, )
#include "tst_commandline.moc"
