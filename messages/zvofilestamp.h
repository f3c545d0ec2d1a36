// What a file held when the tool last read or wrote it, to notice before
// writing that another program has changed it since (a page must not
// overwrite such a file without asking).
//
// A stamp keeps the file's size and modification time and the SHA-256 of
// its bytes. A file counts as changed when its bytes differ: a different
// size says so at once; with the same size the bytes are read (only small
// files are stamped) and their hash compared, so a change within the same
// second or of the same size is caught, and a file only touched (same
// bytes, new time) is not taken for a change. Anything but a regular file
// is never opened (it counts as changed).
//
// Qt Core only.
#ifndef ZVO_FILESTAMP_H
#define ZVO_FILESTAMP_H

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct zvoFileStamp {
    enum Change {
        Unchanged,   // the same bytes as when stamped
        Changed,     // other bytes, or no longer a regular file or readable
        Gone,        // no file at the path any more
    };

    bool valid = false;   // false: never stamped (compare() says Unchanged)
    qint64 size = -1;
    QDateTime modified;
    QByteArray sha256;

    // The stamp of `path` that was just read or written as `bytes`: the hash
    // of `bytes`, the size and time the file system gives now.
    static zvoFileStamp of(const QString &path, const QByteArray &bytes);
    // Whether `path` still holds what was stamped. At most `maxBytes` are
    // read; a larger file counts as changed.
    Change compare(const QString &path, qint64 maxBytes = 1 << 20) const;
};

#endif
