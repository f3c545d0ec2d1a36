// The program's command line: --version, --help, --lang and profile files
// to open, each on a page of its own.
#ifndef ZVO_COMMANDLINE_H
#define ZVO_COMMANDLINE_H

#include <QString>
#include <QStringList>

struct zvoCommandLine {
    enum Action { Run, ShowVersion, ShowHelp, Error };
    Action action = Run;
    // --lang: the language for this run, empty when not given.
    QString language;
    // Profile files to open (".zvp"), in the order given.
    QStringList files;
    // What to print for ShowVersion, ShowHelp (standard output) and Error
    // (standard error), ending with a line feed.
    QString text;
};

// Reads `arguments` (the program name first). The option texts are
// translated with the translators installed at the time of the call.
// `languages` are the codes --lang accepts. Needs no application object.
zvoCommandLine parseCommandLine(const QStringList &arguments, const QStringList &languages);

// Whether the arguments ask for --help or --version: those are answered
// before the graphical application object exists, so they need no display.
bool asksForHelpOrVersion(const QStringList &arguments);

#endif
