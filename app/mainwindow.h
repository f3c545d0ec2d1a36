#ifndef ZVO_MAINWINDOW_H
#define ZVO_MAINWINDOW_H

#include "applicationsettings.h"
#include "serial_frame.h"
#include "zvoconnectioncontroller.h"
#include "zvoremotemessage.h"
#include "setupsheet.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTranslator>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QEvent;
class QIODevice;
class QSerialPort;
class QTextBrowser;
class QTimer;
class zvoClock;
class zvoTimer;
class Ui_MainWindow;
struct MainWindowDeviceFollowing;
namespace zvoDevices {
struct PortAccess;
}

// The one top-level window. Owns the generated widget tree, the serial port,
// the settings store, the translator and the two timers (transmit pump and
// system-state poll); stores language and geometry when it goes.
class QMessageBox;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // `runLanguage` (a code of languages(), the command line's --lang) starts
    // the window in that language for this run only: the stored language
    // stays unless the user chooses one from the menu.
    explicit MainWindow(QWidget *parent = nullptr, const QString &runLanguage = QString());
    ~MainWindow() override;

    // Language code currently loaded, e.g. "de".
    QString currentLanguage() const { return m_currLang; }
    // Codes of the languages with a catalogue ("de", "en").
    static QStringList languages();

    // The window size to start with: the stored one (the default for an
    // invalid one), no larger than the screen's available area and no
    // smaller than the window's minimum.
    static QSize startSize(const QSize &stored, const QSize &available, const QSize &minimum);

    // The status-bar text when the port `portName` does not open: the group
    // to join and how, when the device file's permissions are the cause.
    static QString connectFailureText(const QString &portName, const zvoDevices::PortAccess &access,
                                      const QString &reason = QString());

    // The bundled help page of `language` (the English one when it has none).
    static QString helpPageFile(const QString &language);

    // Opens profile files, each on a page of its own, and shows the first;
    // a file that is not taken is named in a warning box. Returns how many
    // were opened.
    int openProfileFiles(const QStringList &paths);

    // The set-up sheet of the page in front (a page without a module) or of
    // the connected module, and that sheet as a PDF file ("Print / PDF...").
    zvoSetupSheet setupSheet() const;
    bool writeSetupSheet(const QString &path, QString *error = nullptr) const;

    // The message layer (for the tests and the tools that drive the window).
    zvoRemoteMessage *messageLayer() const { return m_messages; }
    // The connection to the module: its state, device and reconnect.
    zvoConnectionController *connection() const { return m_connection; }

    // Connects to `device` instead of the serial port from now on (an
    // in-memory line to the module emulator, for tests). Null: the port again.
    // The line stands for a port of `identity` (serial number, place); the
    // form without it keeps the identity given last.
    void useDevice(QIODevice *device, const zvoDeviceIdentity &identity);
    void useDevice(QIODevice *device);
    QIODevice *device() const;

    // Where the window and everything under it take their time from: the
    // transmit pump and the system-state poll, the link session's and the
    // connection's time-outs, the updater and the device watch. Null: the
    // wall clock (the default). A test steps a zvoSteppedClock instead of
    // waiting; the clock must outlive the window.
    void setClock(zvoClock *clock);

    // Profile number of a tab page named "TabMAP_<n>", 0 for any other page
    // or a number that does not fit the one-byte profile selection.
    static int profileNumberOfPage(const QString &objectName);

    // Asks for the name of a file to write (the stream file): parent,
    // caption, start name, filter; empty when cancelled. A save-file dialog
    // unless replaced (tests answer it themselves); null restores the dialog.
    typedef std::function<QString(QWidget *parent, const QString &caption, const QString &start,
                                  const QString &filter)>
        SaveFileQuestion;
    void setSaveFileQuestion(const SaveFileQuestion &question);

    // Manual update: asks for the firmware file to copy onto the module's
    // update drive (its root, the file name it gets there). Null (the
    // default) opens a file dialog that does not block the window; tests
    // answer themselves (empty: cancelled).
    typedef std::function<QString(const QString &driveRoot, const QString &fileName)> FirmwareFileQuestion;
    void setFirmwareFileQuestion(const FirmwareFileQuestion &question) { m_firmwareFileQuestion = question; }

    // Lines the terminal output holds at most; beyond, the oldest
    // kTerminalTrimLines go.
    static const int kTerminalMaxLines = 10000;
    static const int kTerminalTrimLines = 1000;

    // How long the status bar says why a drive mode was refused.
    static const int kSelectorRefusedStatusMs = 10000;
    // Longest hold of the control panel's repaints after "connect" (a slow
    // module: the panel then fills in view).
    static const int kPaintHoldMs = 200;
    void setReconnectTimeout(int ms) { m_connection->setReconnectTimeout(ms); }
    bool waitingForModule() const;

public slots:
    void slotLanguageChanged(QAction *action);
    void on_actionExit_triggered();
    void on_Rescan_Button_clicked();
    void on_Connect_Button_clicked();
    void serialhasData();
    void ApplicationHasDataToSend();
    void CheckSysState();
    void TransferData(_zvo_serial_data_t *sendData);
    void on_Update_Button_clicked();
    void on_actionAbout_triggered();
    void tabSelected();
    void on_FactoryDefault_Button_pressed();
    void on_ManualSet_Button_pressed();
    void on_comboBox_manual_supportedCars_currentIndexChanged(int index);
    void on_DSStore_Button_pressed();
    void on_cb_CControl_clicked(bool checked);
    void on_ESM_Button_pressed();
    void on_comboBox_ESM_activated(int index);
    void on_cb_IgnoreDriveSelect_clicked(bool checked);
    void on_OnlineUpdate_Button_pressed();

protected:
    void changeEvent(QEvent *event) override;

private:
    void createLanguageMenu();
    void loadLanguage(const QString &language);
    void switchTranslator(QTranslator &translator, const QString &fileName);
    void retranslateKeepingModuleState();
    void retranslateDriveSelectTable();
    void retranslateDebugPage();
    void restoreGeometryFromSettings();
    // The connection's changes, shown: controls, status bar, boxes.
    void showConnection(const zvoConnectionController::Report &report);
    // The device opened: controls of a connection, the link's first request.
    void connectionOpened();
    // The controls back to their disconnected state.
    void resetControls();
    // Shows a busy cursor while the module has requests to answer.
    void updateBusyIndicator();
    void transmitPending();
    // The pump runs only while frames wait, answers are owed or a request to
    // close is pending; otherwise its timer stands still.
    void schedulePump();
    // From "connect" until the module answered the control panel's requests
    // (at most kPaintHoldMs) the panel is not repainted between answers; it
    // is painted once, filled.
    void holdRepaints();
    void releaseRepaints();

    // Views of what the message layer reports.
    void connectModuleViews();
    // The boxes the message layer asks for, opened in their order once no
    // answer's handler is running (moduleview.cpp).
    void showModuleBox(int kind, const QString &title, const QString &text);
    void showPendingModuleBoxes();
    void openModuleBox(int kind, const QString &title, const QString &text);
    void showIncompatibleModule(const QString &informativeText, bool onlineUpdateOffered);
    void showSupportedCars(const QList<zvoListEntry> &cars);
    void showSystemStatus(const zvoSystemStatus &status);
    void showEsmTypes(const QList<zvoListEntry> &types, int currentId);
    void showDriveSelectTable(const QVector<int> &values, const QList<zvoListEntry> &modes);
    void showSelectorValues(const QVector<int> &values);
    void showSelectorRefused(int row, int heldByRow, int modeId);
    static QString selectorToolTip();
    void showFirmwareStatus(const QString &firstLine);
    void askFirmwareFile(const QString &driveRoot, const QString &fileName, qint64 capacity);
    // The online-update button as the offer for the connected module has it.
    void showOnlineUpdateButton(bool upToDate);
    // The diagnostics page: built when the layer offers it (once per
    // connection), text appended at its end as it arrives.
    void connectDiagnosticsView();
    void buildDebugPage();
    void appendTerminalText(const QString &text);
    // "&Ja"/"&Nein" question: 1 yes, 0 no ("Funktion abgebrochen"), -1 closed.
    int askYesNo(const QString &title, const QString &text);

    // The device list follows the hardware (devicefollow.cpp). Backups (backupsview.cpp).
    void setUpDeviceFollowing();
    void followDevices();
    void showPortList(const QStringList &modulePorts);
    void addPortEntry(const QString &port);
    void followUpdateDrives();
    void cancelReconnectWait();
    void setUpBackups();
    void retranslateBackups();
    // F1: the help page of the language in use (helpview.cpp).
    void setUpHelp();
    void showHelp();
    void retranslateHelp();
    void setUpPrinting();
    void retranslatePrinting();
    void printSetupSheet();

    QSerialPort *m_serial = nullptr;
    QPointer<QIODevice> m_testDevice;   // cleared when the device goes first
    zvoDeviceIdentity m_testIdentity;   // what the test line stands for
    QTimer *m_paintHold = nullptr;
    applicationSettings m_settings;
    Ui_MainWindow *ui = nullptr;
    zvoRemoteMessage *m_messages = nullptr;
    QTranslator m_translator;
    QString m_currLang;
    // The language was given for this run only and is not stored at exit.
    bool m_runLanguageOnly = false;
    bool m_busyShown = false;
    // Folder of the last profile file chosen in this run; the file dialogs start there.
    QString m_profileFileFolder;
    zvoSheetFacts *m_sheetFacts = nullptr;
    // The online update's status window, created at the first update.
    QMessageBox *m_firmwareBox = nullptr;
    // The last line of the update's status window: once the update is over
    // it stays in the status bar, for a status window closed meanwhile.
    QString m_lastFirmwareText;
    SaveFileQuestion m_saveFileQuestion;
    FirmwareFileQuestion m_firmwareFileQuestion;
    bool m_firmwareUpToDate = false;
    // The diagnostics page's output and "stream" box; null without the page.
    QPointer<QTextBrowser> m_termOutput;
    QPointer<QCheckBox> m_streamBox;
    std::unique_ptr<MainWindowDeviceFollowing> m_follow;
    // The module session under the message layer, and its connection.
    zvoModuleSession *m_module = nullptr;
    zvoConnectionController *m_connection = nullptr;
    // The drive-select row the user changed last.
    int m_selectorEditedRow = -1;
    // Boxes of the message layer not opened yet, and how often it is tried
    // again while a handler still runs.
    struct PendingBox {
        int kind;
        QString title;
        QString text;
    };
    QList<PendingBox> m_pendingBoxes;
    static const int kPendingBoxRetryMs = 20;
};

#endif
