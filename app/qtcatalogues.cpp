#include "qtcatalogues.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace zvoQtCatalogues {

namespace {

// The translators live as children of the application object, found again
// by this name at the next change of language.
const char kTranslatorName[] = "zvoQtCatalogue";

// Qt Base holds the dialogs and standard buttons, Qt Serial Port the port's
// errors. windeployqt joins the catalogues of the deployed modules into one
// "qt_<language>.qm"; that one is used where the separate files are missing.
const char *const kModules[] = { "qtbase", "qtserialport" };
const char kJoined[] = "qt";

QTranslator *loaded(const QString &name, const QString &language)
{
    for (const QString &folder : folders()) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(name + QLatin1Char('_') + language, folder)) {
            translator->setObjectName(QLatin1String(kTranslatorName));
            return translator;
        }
        delete translator;
    }
    return nullptr;
}

} // namespace

QStringList folders()
{
    QStringList list;
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (!programFolder.isEmpty())
        list << QDir(programFolder).filePath(QStringLiteral("translations")) << programFolder;
    list << QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    list.removeDuplicates();
    return list;
}

QStringList install(const QString &language)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return QStringList();
    for (QTranslator *old : app->findChildren<QTranslator *>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    QStringList files;
    if (language.isEmpty() || language == QLatin1String("en"))
        return files;
    QList<QTranslator *> found;
    for (const char *module : kModules)
        if (QTranslator *t = loaded(QLatin1String(module), language))
            found << t;
    if (found.isEmpty()) {
        if (QTranslator *t = loaded(QLatin1String(kJoined), language))
            found << t;
    }
    for (QTranslator *t : found) {
        QCoreApplication::installTranslator(t);
        files << t->filePath();
    }
    return files;
}

} // namespace zvoQtCatalogues
