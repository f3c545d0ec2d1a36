#include "zvoprofilefile.h"

#include "serial_frame.h"
#include "zvoregularfile.h"

#include <QFile>
#include <QSaveFile>

static_assert(kProfileFileCrcSeed == SERIAL_CRC_SEED, "profile files use the link's CRC start value");

namespace {

zvoProfileFileStatus status(zvoProfileFileStatus::Code code, const QString &text)
{
    zvoProfileFileStatus s;
    s.code = code;
    s.errorString = text;
    return s;
}

quint32 readBigEndian32(const char *p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8)
           | quint32(quint8(p[3]));
}

} // namespace

quint32 zvoProfileFileCrc(const QByteArray &data)
{
    return serial_crc32(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()),
                        kProfileFileCrcSeed);
}

QByteArray zvoProfileFileBytes(const QByteArray &chain)
{
    const quint32 crc = zvoProfileFileCrc(chain);
    QByteArray out;
    out.reserve(chain.size() + kProfileFileCrcSize);
    out.append(chain);
    out.append(char(crc >> 24));
    out.append(char(crc >> 16));
    out.append(char(crc >> 8));
    out.append(char(crc));
    return out;
}

zvoProfileFileStatus zvoCheckProfileFileBytes(const QByteArray &file, QByteArray *chain)
{
    if (file.size() > kMaxProfileFileSize)
        return status(zvoProfileFileStatus::TooLong,
                      QStringLiteral("The file is longer than the %1 bytes of the largest profile file.")
                          .arg(kMaxProfileFileSize));
    if (file.size() < kProfileFileCrcSize)
        return status(zvoProfileFileStatus::TooShort,
                      QStringLiteral("The file holds %1 bytes, fewer than the %2 bytes of its checksum.")
                          .arg(file.size())
                          .arg(kProfileFileCrcSize));
    const int length = file.size() - kProfileFileCrcSize;
    const QByteArray body = file.left(length);
    const quint32 stored = readBigEndian32(file.constData() + length);
    const quint32 computed = zvoProfileFileCrc(body);
    if (stored != computed)
        return status(zvoProfileFileStatus::ChecksumMismatch,
                      QStringLiteral("The file's checksum is %1, its content gives %2: the file is damaged "
                                     "or not a profile file.")
                          .arg(stored, 8, 16, QLatin1Char('0'))
                          .arg(computed, 8, 16, QLatin1Char('0')));
    // A file without records is a profile without points; any other content
    // must be a chain as the tool and the module make it. The number of
    // points is the module's business: a file holds as many as fit.
    if (!body.isEmpty()) {
        const zvoProfileChainCheck check = zvoCheckProfileChain(body, kMaxProfileChain);
        if (!check.ok())
            return status(zvoProfileFileStatus::InvalidChain,
                          QStringLiteral("The file's checksum is right, but its record %1 is not a record of "
                                         "a profile: the file is damaged or not a profile file.")
                              .arg(check.record + 1));
    }
    if (chain)
        *chain = body;
    return zvoProfileFileStatus();
}

zvoProfileFileStatus zvoWriteProfileFile(const QString &path, const QByteArray &chain)
{
    if (chain.size() > kMaxProfileChain)
        return status(zvoProfileFileStatus::ChainTooLong,
                      QStringLiteral("The profile needs %1 bytes, more than the %2 bytes a profile file holds.")
                          .arg(chain.size())
                          .arg(kMaxProfileChain));

    // The new content goes to a temporary file beside the target, which
    // replaces the target only when all of it is written; whatever fails
    // before, the temporary file is removed (QSaveFile's destructor) and an
    // existing file keeps its content.
    //
    // Unbuffered, and every write checked: QSaveFile::commit() does not
    // notice a failed flush of its buffer, and a write the system takes only
    // in part (a full disk) sets no error at all, so buffered it would commit
    // a file cut short and report success. Writing the rest again makes the
    // system say why it stopped.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return status(zvoProfileFileStatus::OpenFailed, file.errorString());
    const QByteArray bytes = zvoProfileFileBytes(chain);
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            QString error = file.errorString();
            if (file.error() == QFileDevice::NoError || error.isEmpty())
                error = QStringLiteral("Only %1 of %2 bytes could be written.").arg(done).arg(bytes.size());
            file.cancelWriting();
            return status(zvoProfileFileStatus::WriteFailed, error);
        }
        done += n;
    }
    if (!file.commit())
        return status(zvoProfileFileStatus::WriteFailed, file.errorString());
    return zvoProfileFileStatus();
}

zvoProfileFileStatus zvoWriteProfileFile(const QString &path, const zvoProfile &profile)
{
    QByteArray chain;
    QString error;
    if (!zvoBuildProfileChain(profile, chain, &error))
        return status(zvoProfileFileStatus::ChainTooLong, error);
    return zvoWriteProfileFile(path, chain);
}

zvoProfileFileStatus zvoReadProfileFile(const QString &path, QByteArray *chain)
{
    QFile file;
    QString error;
    switch (zvoFiles::openRegularFile(file, path, &error, QIODevice::Unbuffered)) {
    case zvoFiles::OpenResult::Opened:
        break;
    case zvoFiles::OpenResult::NotRegular:
        return status(zvoProfileFileStatus::NotRegularFile, error);
    case zvoFiles::OpenResult::Failed:
        return status(zvoProfileFileStatus::OpenFailed, error);
    }

    // One byte more than the largest file tells a file that is too long from
    // one of the largest size, without reading more of it.
    QByteArray data(kMaxProfileFileSize + 1, Qt::Uninitialized);
    qint64 total = 0;
    while (total < data.size()) {
        const qint64 n = file.read(data.data() + total, data.size() - total);
        if (n < 0)
            return status(zvoProfileFileStatus::ReadFailed, file.errorString());
        if (n == 0)
            break;
        total += n;
    }
    data.resize(int(total));
    return zvoCheckProfileFileBytes(data, chain);
}

zvoProfileFileStatus zvoReadProfileFile(const QString &path, zvoProfile *profile)
{
    QByteArray chain;
    const zvoProfileFileStatus s = zvoReadProfileFile(path, &chain);
    if (s.ok() && profile)
        *profile = zvoParseProfileChain(chain);
    return s;
}

QString zvoProfileFileName(const QString &answer)
{
    const int nameStart = answer.lastIndexOf(QLatin1Char('/')) + 1;
    const int dot = answer.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= nameStart ? answer.left(dot) : answer;
    return stem + QStringLiteral(".zvp");
}
