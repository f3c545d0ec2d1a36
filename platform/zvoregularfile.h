// Opening a file the user names, or that lies in a folder the user can
// change, only when it is a regular file. A FIFO blocks the open until a
// writer comes (and the read until it writes), a device never ends; neither
// may hang the window. The path is looked at before it is opened, and it is
// opened without waiting, then looked at again through the open handle, so
// a file swapped in between is caught as well.
#ifndef ZVOREGULARFILE_H
#define ZVOREGULARFILE_H

#include <QFile>
#include <QString>

namespace zvoFiles {

enum class OpenResult {
    Opened,       // a regular file (links followed), open for reading
    NotRegular,   // a FIFO, a device or a socket: not opened
    Failed,       // the system refused it (missing, no permission, a folder)
};

// Opens `path` into `file` for reading (with the extra `flags`, e.g.
// QIODevice::Unbuffered). On Failed `error` gets the system's text, on
// NotRegular a description of ours; `file` is closed then.
OpenResult openRegularFile(QFile &file, const QString &path, QString *error,
                           QIODevice::OpenMode flags = QIODevice::NotOpen);

// Whether `path` names something that exists but is not a regular file
// (nor a folder): a FIFO, a device, a socket. Links are followed.
bool isSpecialFile(const QString &path);

// The text NotRegular gives (English): for callers that refuse a special
// file before they open it for writing, where an open would wait as well.
QString notRegularText();

// Whether `path` is a FIFO or a socket (links followed): opening one for
// writing waits for a reader. Devices are not: a writer may mean /dev/null.
bool isPipe(const QString &path);
// The text for a refused pipe (English).
QString pipeText();

} // namespace zvoFiles

#endif
