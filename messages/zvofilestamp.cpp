/*
 * Stamps a file's bytes and later checks the file against them, going from the cheap tests of kind
 * and size to reading and hashing; the stored time plays no part in the result.
 */
#include "zvofilestamp.h"

#include "zvoregularfile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

zvoFileStamp zvoFileStamp::of(const QString &path, const QByteArray &bytes)
{
    zvoFileStamp s;
    const QFileInfo info(path);
    s.valid = true;
    s.size = bytes.size();
    s.modified = info.exists() ? info.lastModified() : QDateTime();
    s.sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return s;
}

zvoFileStamp::Change zvoFileStamp::compare(const QString &path, qint64 maxBytes) const
{
    if (!valid)
        return Unchanged;
    const QFileInfo info(path);
    // exists() follows links, so a link without a target comes here as not existing; it counts as
    // Changed, not Gone.
    if (!info.exists() && !info.isSymLink())
        return Gone;
    if (!info.isFile() || info.size() != size || size > maxBytes)
        return Changed;
    QFile file;
    QString error;
    if (zvoFiles::openRegularFile(file, path, &error) != zvoFiles::OpenResult::Opened)
        return Changed;
    // The extra byte reveals growth since the size check, even for a file stamped at exactly
    // maxBytes.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() != size)
        return Changed;
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) == sha256 ? Unchanged : Changed;
}
