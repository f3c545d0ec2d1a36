#ifndef ZVO_DIAGNOSTICS_H
#define ZVO_DIAGNOSTICS_H

#include "zvostreamlog.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QIODevice;

// The module's console: terminal lines to the module and the stream log, the
// received chunks (completed frames zeroed) recorded into a file while it
// runs. No widgets: the view asks the user for a file name when
// streamFileDialogRequested comes and shows the boxes of boxRequested. The
// texts keep the message layer's catalogue context.
class zvoDiagnostics : public QObject
{
    Q_OBJECT

public:
    // `device` names the device terminal lines go to (the link's, or none).
    explicit zvoDiagnostics(std::function<QIODevice *()> device, QObject *parent = nullptr);
    ~zvoDiagnostics() override;

    // A terminal line to the module: the text and one line feed in the local
    // 8-bit code page, written straight to the device, outside the frames
    // and queues. Nothing is written while the device is closed (false).
    bool sendTerminalLine(const QString &line);

    bool isStreaming() const { return m_streamLog.isRecording(); }
    const zvoStreamLog &streamLog() const { return m_streamLog; }
    // Asks the view for a file name, starting at the last one.
    void requestStreamFile();
    // The "stream" check box: checked starts a recording (asking for the
    // file) unless one runs; unchecked ends it.
    void setStreamChecked(bool checked);
    // Takes the user's choice with the ".zvs" rule and starts or moves the
    // recording there; a file that cannot be opened is reported in a warning
    // box and ends nothing that worked before.
    bool openStreamFile(const QString &chosen);
    void closeStreamFile();
    // One received chunk; a failed write ends the recording and its box
    // comes from the event loop, not from inside the receive path.
    void recordChunk(const QByteArray &chunk);

    // Caption of the stream file dialog; the caption and text of its boxes.
    static QString streamFileTitle();
    static QString streamFileBoxTitle();
    static QString streamFileErrorText(const QString &fileName, const QString &reason);

signals:
    void streamingChanged(bool on);
    void streamFileDialogRequested(const QString &startName);
    // A warning box (kind as zvoResultBox::Kind).
    void boxRequested(int kind, const QString &title, const QString &text);

private:
    std::function<QIODevice *()> m_device;
    zvoStreamLog m_streamLog;
};

#endif
