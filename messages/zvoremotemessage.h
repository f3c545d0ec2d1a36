#ifndef ZVO_REMOTEMESSAGE_H
#define ZVO_REMOTEMESSAGE_H

#include "profilecapabilities.h"
#include "zvoconfiguration.h"

#include "serial_object.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QElapsedTimer>
#include <QHash>
#include <QString>

class QCheckBox;
class QFile;
class QMainWindow;
class QMessageBox;
class QSerialPort;
class QSignalMapper;
class QTextBrowser;
class QWidget;
class Ui_MainWindow;

// The message layer between the link and the main window: owns the link
// queues, routes every complete module message to its handler by object id,
// fills the control panel from the module's answers and queues the requests
// that follow from them.
class zvoRemoteMessage : public QObject
{
    Q_OBJECT

public:
    static const int kReceiveSlots = 64;
    static const int kDataSlots = 64;
    static const int kControlSlots = 15;
    static const int kMessageBufferSize = 2048;

    // Application version and release date this tool reports in its checks.
    static const int kAppMajor = 1;
    static const int kAppMinor = 5;
    static const int kAppPatch = 0;
    static const qint64 kAppReleaseKey = 750084;   // 2016-04-08
    static const int kMinModuleVersion = 0x0433;   // the module must report more than 4.51

    zvoRemoteMessage(QMainWindow *window, Ui_MainWindow *ui, const QString &storedCarList);
    ~zvoRemoteMessage() override;

    void setSerialPort(QSerialPort *port) { m_port = port; }
    QSerialPort *serialPort() const { return m_port; }

    // Receive entry: feeds a chunk from the port through the link receiver,
    // shows/logs the non-frame bytes and dispatches every completed message.
    // The chunk is overwritten (completed frames are zeroed).
    int receive(QByteArray &chunk);

    // Routes one complete message to its handler; ids without one are ignored.
    void dispatch(int objectId, uint8_t *buffer);

    // The transmit pair, for the main window's pump.
    _zvo_serial_queue_t *transmitPair() { return &m_tx; }
    _zvo_serial_queue_t *receivePair() { return &m_rx; }
    int send(uint8_t flags, uint16_t objectId, uint8_t command, uint16_t length, const uint8_t *data,
             uint8_t queue = 0);
    uint16_t queueCount(uint8_t queue) const { return serial_queue_count(&m_tx, queue); }
    _zvo_serial_data_t *takeForSend(uint8_t queue) { return serial_take_for_send(&m_tx, 0, queue); }
    void resetQueue(uint8_t queue) { serial_queue_reset(&m_tx, queue); }
    // Forgets everything of the link a previous connection left behind:
    // flags, a half-received frame, all queued frames.
    void resetLink();

    bool closeAfterSend() const { return m_closeAfterSend; }
    void setCloseAfterSend(bool on) { m_closeAfterSend = on; }
    bool reconnectAfterClose() const { return m_reconnectAfterClose; }
    void setReconnectAfterClose(bool on) { m_reconnectAfterClose = on; }
    bool isStreaming() const { return m_streaming; }
    int testSpeed() const { return m_testSpeed; }
    const ProfileCapabilities &capabilities() const { return caps; }
    QString articleNumber() const { return m_articleNumber; }
    quint16 carId() const { return m_carId; }
    const QJsonObject &dataset() const { return m_dataset; }
    QString datasetText();   // the list in use, encoded for the settings store
    const zvoConfiguration &configuration() const { return m_config; }

    // True while the tool waits for the module: requests queued or unanswered.
    // Answers that do not come within a few seconds no longer count.
    bool isBusy();

    void selectProfile(int profileNumber);
    void removeModuleTabs();
    void startOnlineUpdate();
    void enforceUniqueSelectors();
    int showTransferResult(const uint8_t *result, const QString &title, const QString &text3,
                           const QString &text5);

    // Handlers, one per object id; each takes the whole message buffer.
    int onArticleNumber(uint8_t *msg);
    int onModuleVersion(uint8_t *msg);
    int onObjectList(uint8_t *msg);
    int onRequiredAppVersion(uint8_t *msg);
    int onActiveProfile(uint8_t *msg);
    int onSupportedCars(uint8_t *msg);
    int onSystemStatus(uint8_t *msg);
    int onFactoryDefaultsResult(uint8_t *msg);
    int onDriveSelectTable(uint8_t *msg);
    int onCruiseControlLever(uint8_t *msg);
    int onEsmTypes(uint8_t *msg);
    int onIgnoreDriveSelect(uint8_t *msg);
    int ignoreMessage(uint8_t *msg);

    // Replaces the car list in use with a downloaded container, unless it
    // fails to decode. Returns true when it was taken.
    bool takeNewListOfCars(const QByteArray &container);

public slots:
    void testButton_pressed(int index);
    void uploadButton_pressed(int index);
    void downloadButton_pressed(int index);
    void factoryDefaultsButton_pressed(int index);
    void openImportFileDiag(int index);
    void openExportFileDiag(int index);
    void SlidervalueChanged(int index);
    void DSProfileChanged(int index);
    void processNewListOfCars();

private:
    typedef int (zvoRemoteMessage::*Handler)(uint8_t *);
    static QMap<int, Handler> handlerMap;

    void requestRead(uint16_t objectId);
    // A write confirmation is shown as a transfer result ("Datatransfer to
    // ECU", the given text for an applied write); true for a read response.
    bool isResponse(uint8_t *msg, const QString &textTemporarily);
    int optionAnswer(uint8_t *msg, QCheckBox *box);
    void showActionBoxForIncompatibleModule(int major, int minor);
    QWidget *firstPage() const;
    // Data byte k of the current message; 0 beyond what arrived.
    quint8 dataByte(const uint8_t *msg, int k) const;
    int dataLength(const uint8_t *msg) const;
    // Entries of a counted list (32-bit count in data bytes 0..3) whose
    // entries of entrySize bytes start at data byte firstEntry: the count,
    // cut at the end of the data.
    int countedEntries(const uint8_t *msg, int firstEntry, int entrySize) const;

    ProfileCapabilities caps;
    QSerialPort *m_port = nullptr;
    bool m_closeAfterSend = false;
    bool m_reconnectAfterClose = false;
    int m_testSpeed = 0;
    QString m_storedCarList;
    QMainWindow *m_window = nullptr;
    Ui_MainWindow *m_ui = nullptr;
    QMessageBox *m_firmwareBox = nullptr;
    QSignalMapper *m_dsMapper = nullptr;
    QSignalMapper *m_testMapper = nullptr;
    QSignalMapper *m_uploadMapper = nullptr;
    QSignalMapper *m_downloadMapper = nullptr;
    QSignalMapper *m_defaultsMapper = nullptr;
    QSignalMapper *m_exportMapper = nullptr;
    QSignalMapper *m_importMapper = nullptr;
    QSignalMapper *m_sliderMapper = nullptr;
    _zvo_serial_data_t m_rxStorage[kReceiveSlots];
    _zvo_serial_queue_t m_rx;
    _zvo_serial_data_t m_txStorage0[kDataSlots];
    _zvo_serial_data_t m_txStorage1[kControlSlots];
    _zvo_serial_queue_t m_tx;
    int m_lastTestSpeedSent = 0;
    bool m_testSliderOffered = false;
    quint16 m_carId = 0;
    QCheckBox *m_streamCheckBox = nullptr;
    QFile *m_streamFile = nullptr;
    QString m_streamFileName;
    bool m_streaming = false;
    QTextBrowser *m_terminalOutput = nullptr;
    QString m_articleNumber;
    QJsonObject m_dataset;

    zvoConfiguration m_config;
    QHash<int, qint64> m_awaiting; // objects asked for and not yet answered, with the time asked
    QElapsedTimer m_clock;
    bool m_dispatching = false;    // a handler is running (maybe inside a modal box)
    uint8_t m_buffer[kMessageBufferSize];
};

#endif
