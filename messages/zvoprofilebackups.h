// Backups of the profiles read from a module, kept in the user's data
// location before anything that overwrites them on the module (a store,
// factory defaults, a firmware update), or when the user asks for one.
//
// Layout, one folder per article number, in it one per module (its
// identity, zvoDeviceIdentity::folderName()) and in that one per backup:
//
//   <root>/<article>/<identity>/<yyyyMMdd-HHmmss-zzz>/
//       index.json          {"format": 1, "article": "64358",
//                            "module": {"serialNumber": "A1B2", "location": "usb:1-1.2",
//                                       "article": "64358"},
//                            "car": {"id": 4101, "name": "..."},      (when known)
//                            "esm": {"id": 2, "name": "..."},         (when known)
//                            "created": "2026-12-15T21:03:04.123Z",
//                            "reason": "store", "toolVersion": "1.5.0",
//                            "profiles": [{"number": 1, "file": "profile-1.zvp",
//                                          "size": 87}, ...]}
//       profile-<n>.zvp     profile n (1..6) as a profile file (zvoprofilefile.h)
//
// The identity folder is "sn-<serial>", else "at-<place>", else "unknown":
// the modules of one article whose port reports neither serial number nor
// place share the folder "unknown" (and so its count of backups kept).
// Backups of earlier versions lie directly in the article's folder
// (<root>/<article>/<stamp>/, an index without "module", "car" and "esm"):
// they are listed and restored like the others (their module is what the
// index records, else unknown) and pruned only among themselves, never
// counted against a module's own backups.
//
// A backup is written into a folder ending in ".partial" and renamed when
// complete, so a half-written one is never listed. Listing reads every
// index (regular files only: a FIFO or a link is never opened); a folder
// whose index is missing, does not parse or does not fit its files, or that
// is a link, is listed with an error and never used or removed. An article
// or identity folder that is a link is neither entered (its backups are not
// listed), nor written into, nor pruned through: write() refuses with an
// error naming it. The root itself may be a link (backups put on another
// disk): it is resolved once per operation (canonical path) and nothing
// below it is reached through a link; entries' folders are given under the
// resolved root. "Link" includes a Windows junction. Backups are ordered by
// their folder names, which the tool's clock gave them when it wrote them.
// Of the plain automatic backups of one module (a real folder holding
// nothing but its index and the profile files it lists) the newest
// kKeepPerModule are kept; removing one removes exactly those files and the
// then empty folder, never follows a link and never anything else. The
// backup just written, backups dated after it, the folders set with
// setSpared() (a backup being restored) and backups the user asked for
// (reasonUser()) are never removed.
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
#include <QStringList>

// What the index records of the module's settings when the backup was
// taken, when the writer knew them.
struct zvoBackupDetails {
    int carId = 0;         // the car the module was set to; 0: not known
    QString carName;
    int esm = -1;          // the ESM selected; -1: not known
    QString esmName;
};

struct zvoBackupEntry {
    QString folder;        // absolute path of the backup's folder
    QString article;       // the module's article number
    zvoDeviceIdentity module;   // the module's identity as the index records it (empty: not recorded)
    // The identity folder the backup lies in ("sn-...", "at-...",
    // "unknown"); empty for a backup of the earlier layout.
    QString moduleFolder;
    zvoBackupDetails details;
    QDateTime created;     // UTC, as the index says (for a damaged one, the folder name's)
    QString reason;        // one of the zvoProfileBackups::reason* keys
    QList<int> profiles;   // profile numbers (1..6) held, ascending
    QString error;         // why the folder cannot be used; empty when it can

    bool isValid() const { return error.isEmpty(); }
    // The module with the backup's article number (an index of before
    // names no module: then only the article is known).
    zvoDeviceIdentity moduleIdentity() const
    {
        zvoDeviceIdentity id = module;
        id.article = article;
        return id;
    }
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
    // Asked for by the user ("Back up now", the command line's backup):
    // never removed by pruning, never counted against the module's others.
    static QString reasonUser() { return QStringLiteral("user"); }
    // The reason of the backup taken before the message `command` on
    // `object` goes to the module (a store, a profile's or the module's
    // factory defaults, the update mode), empty for a message that
    // overwrites nothing. The window and the command line back up by it.
    static QString reasonBeforeSending(quint16 object, quint8 command);
    // reasonUser(), or "manual" of earlier command line versions.
    static bool isUserReason(const QString &reason);

    // `root` empty: defaultRoot().
    explicit zvoProfileBackups(const QString &root = QString());

    // QStandardPaths::AppDataLocation + "/backups".
    static QString defaultRoot();
    QString root() const { return m_root; }

    // The folder name of an article: its article number with every
    // character other than letters, digits, '-', '_' and '.' replaced by
    // '_'; never empty, never "." or "..".
    static QString moduleFolderName(const QString &article);

    // Backups being read elsewhere (a restore): never pruned.
    void setSpared(const QStringList &folders) { m_spared = folders; }
    QStringList spared() const { return m_spared; }

    // Writes the chains (profile number 1..6 -> record chain as the module
    // sent it) as a new backup of `module` (its identity with the article
    // number), then removes the oldest automatic backups of that module
    // beyond kKeepPerModule (and of the article's earlier-layout backups,
    // among themselves). False, with `error`, when nothing or not all could
    // be written (nothing is left behind then).
    bool write(const zvoDeviceIdentity &module, const QMap<int, QByteArray> &chains, const QString &reason,
               zvoBackupEntry *written = nullptr, QString *error = nullptr,
               const QDateTime &when = QDateTime::currentDateTimeUtc(),
               const zvoBackupDetails &details = zvoBackupDetails());

    // The backups of one article (every module's and the earlier layout's),
    // or of all when empty; newest first.
    QList<zvoBackupEntry> list(const QString &article = QString()) const;
    // The backups in the folder of one module (its article and identity
    // folder); newest first.
    QList<zvoBackupEntry> list(const zvoDeviceIdentity &module) const;
    // The backups whose folder is named `id` ("20261215-210304-123"), over
    // every article and module: none, one, or (two modules backed up in the
    // same millisecond) several.
    QList<zvoBackupEntry> find(const QString &id) const;

    // Removes the oldest plain automatic backups of `module` beyond `keep`;
    // returns how many went. Backups whose folder time is after `now` are
    // neither counted nor removed, nor is the backup in `keepFolder` or a
    // spared one.
    int prune(const zvoDeviceIdentity &module, int keep = kKeepPerModule,
              const QDateTime &now = QDateTime::currentDateTimeUtc(), const QString &keepFolder = QString());
    // The same for the backups of `article` in the earlier layout.
    int pruneOldLayout(const QString &article, int keep = kKeepPerModule,
                       const QDateTime &now = QDateTime::currentDateTimeUtc());

    // A good entry in a real folder of a backup's name that holds its index
    // and the profile files it lists, as regular files, and nothing else:
    // one this tool wrote and may remove.
    static bool isPlainBackup(const zvoBackupEntry &entry);

    // Reads one entry's folder (used by list()).
    static zvoBackupEntry readEntry(const QString &folder);

private:
    QString resolvedRoot(bool create, QString *error = nullptr) const;
    QList<zvoBackupEntry> listIn(const QString &root, const zvoDeviceIdentity &module) const;
    QList<zvoBackupEntry> oldLayoutIn(const QString &root, const QString &article) const;
    bool isSpared(const QString &folder) const;
    int pruneEntries(const QString &root, const QList<zvoBackupEntry> &entries, int keep, const QDateTime &now,
                     const QString &keepFolder);

    QString m_root;
    QStringList m_spared;
};

#endif
