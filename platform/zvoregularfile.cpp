#include "zvoregularfile.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zvoFiles {

QString notRegularText()
{
    return QStringLiteral("This is not a regular file (a pipe, a device or a socket).");
}

bool isSpecialFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

bool isPipe(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
#else
    // Named pipes live outside the file system's folders here.
    Q_UNUSED(path)
    return false;
#endif
}

QString pipeText()
{
    return QStringLiteral("This is not a regular file but a pipe or a socket.");
}

OpenResult openRegularFile(QFile &file, const QString &path, QString *error, QIODevice::OpenMode flags)
{
    if (file.isOpen())
        file.close();
    if (isSpecialFile(path)) {
        if (error)
            *error = notRegularText();
        return OpenResult::NotRegular;
    }
#ifdef Q_OS_UNIX
    // A file built into the program (":/...") is no file of the system and
    // never anything but a regular file.
    if (path.startsWith(QLatin1Char(':'))) {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly | flags)) {
            if (error)
                *error = file.errorString();
            return OpenResult::Failed;
        }
        return OpenResult::Opened;
    }
    // O_NONBLOCK: opening a FIFO without a writer (or a device that waits
    // for its line) returns at once instead of waiting.
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int code = errno;
        if (error)
            *error = qt_error_string(code);
        return OpenResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        if (error)
            *error = qt_error_string(code);
        return OpenResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        if (error)
            *error = folder ? qt_error_string(EISDIR) : notRegularText();
        return folder ? OpenResult::Failed : OpenResult::NotRegular;
    }
    // A regular file: reads never wait, blocking mode is what QFile expects.
    const int mode = ::fcntl(fd, F_GETFL);
    if (mode != -1)
        ::fcntl(fd, F_SETFL, mode & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly | flags, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return OpenResult::Failed;
    }
    return OpenResult::Opened;
#else
    // Opening a named pipe or a device by a path of the file system does
    // not wait here; what is not a file was refused above.
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly | flags)) {
        if (error)
            *error = file.errorString();
        return OpenResult::Failed;
    }
    return OpenResult::Opened;
#endif
}

} // namespace zvoFiles
