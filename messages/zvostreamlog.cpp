#include "zvostreamlog.h"

#include "zvoregularfile.h"

#include <memory>

QString zvoStreamLog::streamFileName(const QString &chosen)
{
    // Only the last path component may carry the extension; both separators
    // count, as the dialog may answer either on Windows.
    const int slash = qMax(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\')));
    const int nameStart = slash + 1;
    const int dot = chosen.lastIndexOf(QLatin1Char('.'));
    QString base = chosen;
    if (dot > nameStart)
        base.truncate(dot);
    return base + QStringLiteral(".zvs");
}

bool zvoStreamLog::open(const QString &path)
{
    // The new file is opened on its own, so that a failed switch leaves the
    // running recording alone.
    m_name = path;
    // Opening a FIFO for writing waits for a reader: never a pipe. A
    // device (/dev/null) is a place to record into like a file.
    if (zvoFiles::isPipe(path)) {
        m_error = zvoFiles::pipeText();
        return false;
    }
    auto next = std::make_unique<QFile>(path);
    if (!next->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_error = next->errorString();
        return false;
    }
    close();
    m_file = std::move(next);
    m_error.clear();
    return true;
}

bool zvoStreamLog::write(const QByteArray &chunk)
{
    if (!isRecording())
        return false;
    if (chunk.isEmpty())
        return true;
    const qint64 n = m_file->write(chunk);
    if (n == chunk.size())
        return true;
    m_error = m_file->error() != QFileDevice::NoError
                  ? m_file->errorString()
                  : QStringLiteral("%1 of %2 bytes written").arg(qMax<qint64>(n, 0)).arg(chunk.size());
    close();
    return false;
}

void zvoStreamLog::close()
{
    if (m_file)
        m_file->close();
    m_file.reset();
}
