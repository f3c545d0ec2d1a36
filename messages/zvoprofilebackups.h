// Backups of the profiles read from a module, kept in the user's data
// location before anything that overwrites them on the module (a store,
// factory defaults, a firmware update).
//
// Layout, one folder per module (its article number) and per backup:
//
//   <root>/<article>/<yyyyMMdd-HHmmss-zzz>/
//       index.json          {"format": 1, "article": "64358",
//                            "created": "2026-12-15T21:03:04.123Z",
//                            "reason": "store", "toolVersion": "1.5.0",
//                            "profiles": [{"number": 1, "file": "profile-1.zvp",
//                                          "size": 87}, ...]}
//       profile-<n>.zvp     profile n (1..6) as a profile file (zvoprofilefile.h)
//
// A backup is written into a folder ending in ".partial" and renamed when
// complete, so a half-written one is never listed. Listing reads every
// index (regular files only: a FIFO or a link is never opened); a folder
// whose index is missing, does not parse or does not fit its files, or that
// is a link, is listed with an error and never used or removed. Backups are
// ordered by their folder names, which the tool's clock gave them when it
// wrote them. Of the plain backups of a module (a real folder holding
// nothing but its index and the profile files it lists) the newest
// kKeepPerModule are kept; removing one removes exactly those files and the
// then empty folder, never follows a link and never anything else. The
// backup just written and backups dated after it are never removed.
//
// Qt Core only: the dialog that lists and restores them is the view's.
#ifndef ZVO_PROFILEBACKUPS_H
#define ZVO_PROFILEBACKUPS_H

#include "zvodeviceidentity.h"
#include "zvoprofilefile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

struct zvoBackupEntry {
    QString folder;        // absolute path of the backup's folder
    QString article;       // the module's article number
    zvoDeviceIdentity module;   // the module's identity as the index records it (empty: not recorded)
    QDateTime created;     // UTC, as the index says (for a damaged one, the folder name's)
    QString reason;        // one of the zvoProfileBackups::reason* keys
    QList<int> profiles;   // profile numbers (1..6) held, ascending
    QString error;         // why the folder cannot be used; empty when it can

    bool isValid() const { return error.isEmpty(); }
    // The file of profile `number` in this backup.
    QString profileFile(int number) const;
};

class zvoProfileBackups
{
public:
    static const int kKeepPerModule = 50;
    static const int kIndexFormat = 1;
    static const int kMaxIndexSize = 64 * 1024;

    // Why a backup was taken (the index's "reason").
    static QString reasonStore() { return QStringLiteral("store"); }
    static QString reasonFactoryDefaults() { return QStringLiteral("factory-defaults"); }
    static QString reasonProfileDefaults() { return QStringLiteral("profile-factory-defaults"); }
    static QString reasonFirmwareUpdate() { return QStringLiteral("firmware-update"); }

    // `root` empty: defaultRoot().
    explicit zvoProfileBackups(const QString &root = QString());

    // QStandardPaths::AppDataLocation + "/backups".
    static QString defaultRoot();
    QString root() const { return m_root; }

    // The folder name of a module: its article number with every character
    // other than letters, digits, '-', '_' and '.' replaced by '_'; never
    // empty, never "." or "..".
    static QString moduleFolderName(const QString &article);

    // Writes the chains (profile number 1..6 -> record chain as the module
    // sent it) as a new backup of `article`, then removes the oldest good
    // backups beyond kKeepPerModule. False, with `error`, when nothing or
    // not all could be written (nothing is left behind then).
    bool write(const QString &article, const QMap<int, QByteArray> &chains, const QString &reason,
               zvoBackupEntry *written = nullptr, QString *error = nullptr,
               const QDateTime &when = QDateTime::currentDateTimeUtc());

    // The backups of one module (`article`), or of all when empty; newest first.
    QList<zvoBackupEntry> list(const QString &article = QString()) const;

    // Removes the oldest plain backups of `article` beyond `keep`; returns
    // how many went. Backups whose folder time is after `now` are neither
    // counted nor removed, nor is the backup in `keepFolder`.
    int prune(const QString &article, int keep = kKeepPerModule,
              const QDateTime &now = QDateTime::currentDateTimeUtc(), const QString &keepFolder = QString());

    // A good entry in a real folder of a backup's name that holds its index
    // and the profile files it lists, as regular files, and nothing else:
    // one this tool wrote and may remove.
    static bool isPlainBackup(const zvoBackupEntry &entry);

    // Reads one entry's folder (used by list()).
    static zvoBackupEntry readEntry(const QString &folder);

private:
    QString m_root;
};

#endif
