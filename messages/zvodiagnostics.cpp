/*
 * Sends terminal lines straight to the link's device and records received chunks into a file.
 * Starting a recording takes two steps: setStreamChecked() only asks the view for a name, and the
 * view's call of openStreamFile() begins it. streamingChanged follows the stream log's state,
 * whether the user or a failed write ends the recording.
 */
#include "zvodiagnostics.h"

#include "zvowriteresults.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QSerialPort>

namespace {

// The texts are the message layer's.
QString layerText(const char *source, const char *comment = nullptr)
{
    return QCoreApplication::translate("zvoRemoteMessage", source, comment);
}

} // namespace

zvoDiagnostics::zvoDiagnostics(std::function<QIODevice *()> device, QObject *parent)
    : QObject(parent)
    , m_device(std::move(device))
{
}

zvoDiagnostics::~zvoDiagnostics()
{
    m_streamLog.close();
}

bool zvoDiagnostics::sendTerminalLine(const QString &line)
{
    // Asked for on each call, so a device exchanged in the meantime is picked up; an empty
    // function would throw if called.
    QIODevice *device = m_device ? m_device() : nullptr;
    if (!device || !device->isOpen())
        return false;
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    // One write: the frames go out whole, so the line lands between two of them.
    const bool written = device->write(bytes) == bytes.size();
    if (auto *port = qobject_cast<QSerialPort *>(device))
        port->flush();
    return written;
}

void zvoDiagnostics::requestStreamFile()
{
    emit streamFileDialogRequested(m_streamLog.fileName());
}

void zvoDiagnostics::setStreamChecked(bool checked)
{
    if (checked) {
        if (!isStreaming())
            requestStreamFile();
        return;
    }
    closeStreamFile();
}

bool zvoDiagnostics::openStreamFile(const QString &chosen)
{
    // Taken before open(), so that moving a running recording to another file does not report a
    // start again.
    const bool was = isStreaming();
    if (!m_streamLog.open(zvoStreamLog::streamFileName(chosen))) {
        emit boxRequested(zvoResultBox::Warning, streamFileBoxTitle(),
                          streamFileErrorText(m_streamLog.fileName(), m_streamLog.errorString()));
        return false;
    }
    if (!was)
        emit streamingChanged(true);
    return true;
}

void zvoDiagnostics::closeStreamFile()
{
    if (!isStreaming())
        return;
    m_streamLog.close();
    emit streamingChanged(false);
}

void zvoDiagnostics::recordChunk(const QByteArray &chunk)
{
    if (!isStreaming())
        return;
    // Fetched before the write, because a failed write ends the recording the name belongs to.
    const QString file = m_streamLog.recordingFileName();
    if (m_streamLog.write(chunk))
        return;
    // The write failed and the recording has ended.
    const QString text = streamFileErrorText(file, m_streamLog.errorString());
    emit streamingChanged(false);
    // The lambda holds its own copy of the text, and Qt drops the queued call if this object is
    // destroyed first.
    QMetaObject::invokeMethod(
        this, [this, text] { emit boxRequested(zvoResultBox::Warning, streamFileBoxTitle(), text); },
        Qt::QueuedConnection);
}

QString zvoDiagnostics::streamFileTitle()
{
    return layerText("Daten export");
}

QString zvoDiagnostics::streamFileBoxTitle()
{
    return layerText("logfile");
}

// Both values go in with one arg() call, so a "%2" inside the file name is not taken for a place
// marker.
QString zvoDiagnostics::streamFileErrorText(const QString &fileName, const QString &reason)
{
    // Its own entry in the catalogues: the profile files word the same
    // source text differently in English.
    return layerText("Fehler beim schreiben von %1:\n%2.", "stream file").arg(fileName, reason);
}
