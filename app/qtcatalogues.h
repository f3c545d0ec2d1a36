// Qt's own texts (file dialogs, the buttons of message boxes, serial-port
// errors) in the interface's language, from Qt's translation catalogues.
#ifndef ZVO_QTCATALOGUES_H
#define ZVO_QTCATALOGUES_H

#include <QString>
#include <QStringList>

namespace zvoQtCatalogues {

// Folders searched, in this order: "translations" beside the program and the
// program's folder (a Windows installation, where windeployqt puts them), then
// Qt's own translations folder (QLibraryInfo::TranslationsPath; on Debian
// /usr/share/qt5/translations from the package qttranslations5-l10n).
QStringList folders();

// Makes Qt's texts follow `language` (a code such as "de"): the catalogues
// of the earlier language are removed from the application and those of
// `language` installed, where found. English needs none: Qt's texts are
// English. Returns the files installed (empty for English or when none was
// found, then Qt's texts stay English).
QStringList install(const QString &language);

} // namespace zvoQtCatalogues

#endif
