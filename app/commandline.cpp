/*
 * Turns the argument list into a zvoCommandLine: an action, the language, the files and the text
 * to print. It prints nothing and does not exit itself; the caller acts on the result.
 * parseCommandLine() settles help and version first, then errors, and what remains is a normal
 * run. asksForHelpOrVersion() uses the same parser, so both judge a line alike.
 */
#include "commandline.h"

#include "zvo_version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

// A free function has no class to supply a translation context, so the context is named here.
QString tr(const char *text)
{
    return QCoreApplication::translate("zvoCommandLine", text);
}

QString helpText(const QString &program, const QStringList &languages)
{
    QString text = tr("Usage: %1 [options] [profile files]").arg(program) + QLatin1Char('\n');
    text += tr("Configuration tool for the Tonwerk sound-generator module.") + QStringLiteral("\n\n");
    text += tr("Options:") + QLatin1Char('\n');
    const QList<QPair<QString, QString>> rows = {
        { QStringLiteral("-h, --help"), tr("Shows this help and exits.") },
        { QStringLiteral("-v, --version"), tr("Shows the program's version and exits.") },
        { QStringLiteral("--lang <%1>").arg(languages.join(QLatin1Char('|'))),
          tr("Starts in this language without changing the stored choice.") },
    };
    // The longest first column sets the width. With "de" and "en", "--lang <de|en>" has 14
    // characters, so each option is padded to 16 and the descriptions line up.
    int width = 0;
    for (const auto &row : rows)
        width = qMax(width, row.first.size());
    for (const auto &row : rows)
        text += QStringLiteral("  ") + row.first.leftJustified(width + 2) + row.second + QLatin1Char('\n');
    return text;
}

} // namespace

zvoCommandLine parseCommandLine(const QStringList &arguments, const QStringList &languages)
{
    zvoCommandLine result;
    const QCommandLineOption help(QStringList{ QStringLiteral("h"), QStringLiteral("help") });
    const QCommandLineOption version(QStringList{ QStringLiteral("v"), QStringLiteral("version") });
    // The value name makes the option take a value; without one, the code after --lang would count
    // as a file.
    const QCommandLineOption lang(QStringLiteral("lang"), QString(), QStringLiteral("code"));
    QCommandLineParser parser;
    // Lets "-lang de" work like "--lang de" instead of being split into the letters l, a, n and g.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(lang);

    const QString program =
        arguments.isEmpty() ? QStringLiteral("zvoTonwerk") : QFileInfo(arguments.first()).fileName();
    const QString hint = tr("Try \"%1 --help\".").arg(program) + QLatin1Char('\n');
    // parse() skips the first entry as the program's name, so an empty list gets one. It reports
    // errors by its return value and leaves the program running.
    const bool parsed = parser.parse(arguments.isEmpty() ? QStringList(program) : arguments);
    // When --lang is repeated, the last value counts.
    const QString language = parser.isSet(lang) ? parser.value(lang) : QString();
    if (languages.contains(language))
        result.language = language;

    // Help and version win over anything else on the line.
    if (parser.isSet(help)) {
        // Checked before the parse result, so an unknown option beside --help still shows the
        // help; help also goes before version.
        result.action = zvoCommandLine::ShowHelp;
        result.text = helpText(program, languages);
        return result;
    }
    if (parser.isSet(version)) {
        result.action = zvoCommandLine::ShowVersion;
        result.text = QStringLiteral("zvoTonwerk %1\n").arg(QStringLiteral(ZVO_VERSION_STRING));
        return result;
    }
    // Assumed until the last branch below finds nothing wrong.
    result.action = zvoCommandLine::Error;
    // Goes first because "--lang" without a value fails here with the parser's own message, not as
    // an unknown language "".
    if (!parsed) {
        result.text = parser.errorText() + QLatin1Char('\n') + hint;
    } else if (parser.isSet(lang) && result.language.isEmpty()) {
        result.text = tr("Unknown language \"%1\"; choose one of: %2.")
                          .arg(language, languages.join(QStringLiteral(", ")))
                      + QLatin1Char('\n') + hint;
    } else {
        result.action = zvoCommandLine::Run;
        // File names are passed on in their order, without a look at whether they exist.
        result.files = parser.positionalArguments();
    }
    return result;
}

bool asksForHelpOrVersion(const QStringList &arguments)
{
    // With no languages given, any --lang value counts as unknown, but that error ranks below help
    // and version and does not change the answer.
    const zvoCommandLine line = parseCommandLine(arguments, QStringList());
    return line.action == zvoCommandLine::ShowHelp || line.action == zvoCommandLine::ShowVersion;
}
