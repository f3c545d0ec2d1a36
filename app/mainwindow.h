#ifndef ZVO_MAINWINDOW_H
#define ZVO_MAINWINDOW_H

#include "applicationsettings.h"
#include "serial_frame.h"

#include <QMainWindow>
#include <QString>
#include <QTranslator>

class QAction;
class QEvent;
class QSerialPort;
class Ui_MainWindow;
class zvoRemoteMessage;

// The one top-level window. Owns the generated widget tree, the serial port,
// the settings store, the translator and the two timers (transmit pump and
// system-state poll); stores language and geometry when it goes.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Language code currently loaded, e.g. "de".
    QString currentLanguage() const { return m_currLang; }

    // The message layer (for the tests and the tools that drive the window).
    zvoRemoteMessage *messageLayer() const { return m_messages; }

    // Profile number of a tab page named "TabMAP_<n>", 0 for any other page
    // or a number that does not fit the one-byte profile selection.
    static int profileNumberOfPage(const QString &objectName);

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
    void restoreGeometryFromSettings();
    // Ends the connection: controls back to their disconnected state, link
    // queues and flags cleared, port closed; reconnects when asked to.
    void disconnectModule();
    // Shows a busy cursor while the module has requests to answer.
    void updateBusyIndicator();
    void transmitPending();
    // "&Ja"/"&Nein" question: 1 yes, 0 no ("Funktion abgebrochen"), -1 closed.
    int askYesNo(const QString &title, const QString &text);

    QSerialPort *m_serial = nullptr;
    applicationSettings m_settings;
    Ui_MainWindow *ui = nullptr;
    zvoRemoteMessage *m_messages = nullptr;
    QTranslator m_translator;
    QString m_currLang;
    bool m_busyShown = false;
};

#endif
