#ifndef ZVO_STREAMLOG_H
#define ZVO_STREAMLOG_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// The recording of the received byte stream into a file: every chunk is
// written as given (the receive path has zeroed its completed frames), one
// after the other, nothing added. Writes are unbuffered and checked; the
// first one that fails closes the file and ends the recording, and its
// reason stays in errorString().
//
// Qt Core only: no widgets, no dialogs. Whoever owns it asks the user.
class zvoStreamLog
{
public:
    zvoStreamLog() = default;
    zvoStreamLog(const zvoStreamLog &) = delete;
    zvoStreamLog &operator=(const zvoStreamLog &) = delete;
    ~zvoStreamLog() { close(); }

    // The name offered before the user chose one; it ends in ".zvs" like
    // every chosen name, so that it matches the dialog's filter.
    static QString defaultFileName() { return QStringLiteral("stream.zvs"); }
    // The user's choice as a stream file: the file name's extension (from its
    // last '.', a leading dot does not count) is replaced by ".zvs", or
    // ".zvs" is appended when there is none. Dots in folder names stay.
    static QString streamFileName(const QString &chosen);

    // The name last given to open(), whether or not it opened: the start of
    // the next choice.
    QString fileName() const { return m_name; }
    // The file being recorded into; empty when nothing records.
    QString recordingFileName() const { return m_file ? m_file->fileName() : QString(); }
    bool isRecording() const { return m_file && m_file->isOpen(); }
    // The reason of the last failed open or write.
    QString errorString() const { return m_error; }

    // Starts recording into `path` (exactly that name), replacing what the
    // file held. While a recording runs, the new file is opened first: on
    // success the old one is closed and the recording goes on in the new
    // file; on failure the recording stays where it was. False, with
    // errorString(), when the file cannot be opened.
    bool open(const QString &path);
    // Appends one chunk. False when nothing is recording or the write failed;
    // a failure closes the file and ends the recording.
    bool write(const QByteArray &chunk);
    // Ends the recording; the file keeps what was written.
    void close();

private:
    std::unique_ptr<QFile> m_file;   // set while recording
    QString m_name = defaultFileName();
    QString m_error;
};

#endif
