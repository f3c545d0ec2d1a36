#include "applicationsettings.h"
#include "commandline.h"
#include "mainwindow.h"
#include "zvoconsole.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// --help and --version: a plain application object, so that they answer
// without a display. The help is in the --lang language, else the system's.
int answerWithoutWindow(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList languages = MainWindow::languages();
    const QStringList arguments = argumentsOf(argc, argv);
    QString language = parseCommandLine(arguments, languages).language;
    if (language.isEmpty())
        language = languageOfLocaleName(QLocale::system().name());
    QTranslator translator;
    if (languages.contains(language)
        && translator.load(QStringLiteral(":/myBin/languages/zvoTonwerk_%1.qm").arg(language)))
        QCoreApplication::installTranslator(&translator);
    print(stdout, parseCommandLine(arguments, languages).text);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (asksForHelpOrVersion(argumentsOf(argc, argv))) {
        zvoConsole::attachToParentConsole();
        return answerWithoutWindow(argc, argv);
    }

    // Plain raster windows: nothing here draws with OpenGL, and leaving the
    // GL surface out spares loading the system's OpenGL driver at start.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    // The toolkit has taken its own options (-platform, -style, ...) out.
    const zvoCommandLine line = parseCommandLine(QCoreApplication::arguments(), MainWindow::languages());
    if (line.action == zvoCommandLine::Error) {
        zvoConsole::attachToParentConsole();
        print(stderr, line.text);
        return 2;
    }
    app.setWindowIcon(QIcon(QStringLiteral(":/myBin/icons/zvoTonwerk.png")));
    // The installed desktop entry, so that the desktop matches the window to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.zelvano.zvoTonwerk"));
    MainWindow window(nullptr, line.language);
    window.show();
    window.openProfileFiles(line.files);
    return app.exec();
}
