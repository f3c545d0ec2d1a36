#ifndef ZVO_REMOTEMESSAGE_H
#define ZVO_REMOTEMESSAGE_H

#include "profilecapabilities.h"
#include "zvoconfiguration.h"
#include "zvodeviceidentity.h"
#include "zvocontrolpanel.h"
#include "zvomoduleidentity.h"
#include "zvoobjectcodec.h"
#include "zvoprofilecodec.h"
#include "zvolinksession.h"
#include "zvomodulesession.h"
#include "onlineupdate.h"
#include "zvodiagnostics.h"
#include "zvoupdatecoordinator.h"
#include "zvowriteresults.h"
#include "zvoprofilebackups.h"
#include "zvoprofiledocument.h"
#include "zvoprofiletransfers.h"
#include "zvokeptprofiles.h"

#include "serial_object.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

class QMainWindow;
class QSerialPort;
class QSignalMapper;
class Ui_MainWindow;
class zvoConnectionController;

Q_DECLARE_METATYPE(zvoProfile)

// The message layer between the module session and the user interface:
// drives the window's zvoModuleSession (which owns the link session, the
// connection controller, the module's profiles, the pump and the poll),
// routes every complete module message to its handler by object id and
// hands each read answer on to the session's start-up exchange, whose end
// zvoModuleIdentity shows. The handlers are thin: they hand the
// decoded data to the part that keeps it (zvoModuleIdentity: who the module
// is and what it offers; zvoControlPanel: status, cars, ESM, drive select,
// options; zvoProfileTransfers: profiles to and from the module and files,
// the test speed, the backups before a write; zvoModuleProfiles: the
// profiles as documents), show a write's confirmation through
// zvoWriteResults, and pass what the parts report on as this layer's
// signals. The terminal and stream log are zvoDiagnostics', the
// updates zvoUpdateCoordinator's; the connection's state is
// zvoConnectionController's, asked through the close requests below. It uses
// no widget: the views (the main window, the profile pages) show what its
// signals report and open the boxes it asks for.
class zvoRemoteMessage : public QObject
{
    Q_OBJECT

public:
    static const int kMessageBufferSize = zvoLinkSession::kMessageBufferSize;

    enum BoxKind {
        InformationBox = zvoResultBox::Information,
        WarningBox = zvoResultBox::Warning,
        CriticalBox = zvoResultBox::Critical
    };
    enum IncompatibleChoice {
        IncompatibleOk = zvoModuleIdentity::IncompatibleOk,
        IncompatibleUpdateMode = zvoModuleIdentity::IncompatibleUpdateMode,
        IncompatibleOnlineUpdate = zvoModuleIdentity::IncompatibleOnlineUpdate
    };

    // The window and its widget tree are kept as the parent for dialogs of
    // the views; the layer itself never reaches into them. The caller reads
    // the configuration, builds the updater (zvoUpdateCoordinator::
    // createUpdater, which takes it as its child) and chooses the car list
    // (zvoUpdateCoordinator::startCarList); the layer reads no file and
    // starts no request.
    zvoRemoteMessage(QMainWindow *window, Ui_MainWindow *ui, const zvoConfiguration &config,
                     const QJsonObject &carList, onlineupdate *updater);
    ~zvoRemoteMessage() override;

    zvoLinkSession *session() { return m_session; }
    // The module session under the layer: the connection, the link, the
    // pump and the system-state poll.
    zvoModuleSession *moduleSession() const { return m_module; }
    void setSerialPort(QSerialPort *port);
    QSerialPort *serialPort() const { return m_port; }

    // Receive entry: feeds a chunk from the port through the link and
    // dispatches every message it completed. The chunk is overwritten
    // (completed frames are zeroed).
    int receive(QByteArray &chunk) { return m_session->receive(chunk); }

    // Routes one complete message to its handler; ids without one are ignored.
    void dispatch(int objectId, uint8_t *buffer);

    // The transmit pair, for the pump and the tests.
    _zvo_serial_queue_t *transmitPair() { return m_session->transmitPair(); }
    // Before a message that overwrites what the module holds (a store,
    // factory defaults, update mode) the profiles read from it are backed up.
    int send(uint8_t flags, uint16_t objectId, uint8_t command, uint16_t length, const uint8_t *data,
             uint8_t queue = 0)
    {
        m_transfers->backupBeforeSending(objectId, command);
        return m_session->send(flags, objectId, command, length, data, queue);
    }
    // A message the object codec built, with its own frame flags.
    int send(const zvoObjectMessage &message)
    {
        return send(message.flags, message.object, message.command, message.length(), message.bytes());
    }

    // The module's profiles as documents, with the one ledger of writes in
    // flight; the module's answers go there.
    zvoModuleProfiles *profiles() const { return m_profiles; }
    // The profiles whose pages outlived their module's connection.
    zvoKeptProfiles *keptProfiles() const { return m_kept; }
    // Profile backups: the record chains the module sent in this connection
    // (profile number 1..6, as sent; a confirmed store replaces one), and
    // where their backups go.
    QMap<int, QByteArray> moduleProfiles() const { return m_profiles->backupChains(); }
    zvoProfileBackups &backups() { return m_transfers->backups(); }
    // Backs the profiles up now, unless nothing was read or the last backup
    // of this connection holds the same; false when writing failed.
    bool backUpModuleProfiles(const QString &reason) { return m_transfers->backUpModuleProfiles(reason); }
    uint16_t queueCount(uint8_t queue) { return serial_queue_count(m_session->transmitPair(), queue); }
    void resetQueue(uint8_t queue) { serial_queue_reset(m_session->transmitPair(), queue); }

    // What the layer asks of the connection, which holds the state
    // (zvoConnectionController, through the signals below): to end once the
    // queue is empty, with `reconnectAfter` then to wait for the restarting
    // module; to end for a firmware update (the connection knows whether it
    // can find the restarted module again); to end and then quit the
    // program; to stay after all.
    // setConnection() joins these to the controller, and tells it when the
    // module has answered.
    void setConnection(zvoConnectionController *connection);
    void requestClose(bool reconnectAfter = false) { emit connectionCloseRequested(reconnectAfter); }
    void requestCloseForUpdate() { emit connectionCloseForUpdateRequested(); }
    void requestQuitAfterClose() { emit connectionQuitRequested(); }
    void cancelClose() { emit connectionCloseCancelled(); }
    // The stream log is recording (the system-state poll pauses meanwhile).
    bool isStreaming() const { return m_diagnostics->isStreaming(); }
    int testSpeed() const { return m_transfers->testSpeed(); }
    const ProfileCapabilities &capabilities() const { return caps; }
    QString articleNumber() const { return m_identity->articleNumber(); }
    // The connected module as the tool knows it: its port's serial number
    // and place (setPortIdentity) and the article number it reported.
    zvoDeviceIdentity moduleIdentity() const
    {
        zvoDeviceIdentity id = m_portIdentity;
        id.article = articleNumber();
        return id;
    }
    // Serial number and place of the port being connected (none for a
    // line without them).
    void setPortIdentity(const zvoDeviceIdentity &identity) { m_portIdentity = identity; }
    quint16 carId() const { return m_panel->carId(); }
    bool testSliderOffered() const { return m_identity->testSliderOffered(); }
    // The module's identity, the control panel's state and the profile
    // transfers, each its own class.
    zvoModuleIdentity *identity() const { return m_identity; }
    zvoControlPanel *controlPanel() const { return m_panel; }
    zvoProfileTransfers *transfers() const { return m_transfers; }
    const QJsonObject &dataset() const { return m_update->carList(); }
    QString datasetText();   // the list in use, encoded for the settings store
    // The label the interface shows for car `id` of the list in use.
    QString shownCarLabel(int id) const;
    // After a change of the language: says again, in the new one, what the
    // module reported in this connection (version label, active profile,
    // system status).
    void retranslateModuleTexts();
    const zvoConfiguration &configuration() const { return m_config; }
    QMainWindow *window() const { return m_window; }
    onlineupdate *updater() const { return m_updater; }

    // True while the tool waits for the module: requests queued or unanswered.
    bool isBusy() { return m_session->isBusy(); }

    // The start-up exchange of a connection begins (the session's
    // beginStartUp: article number with the link-reset flag, software
    // version).
    void startConnection();
    // The connection has ended: queues and link state cleared.
    void endConnection();

    void selectProfile(int profileNumber);
    // Asks the view to remove the pages of the connection (moduleTabsRemoved)
    // and ends a recording of the stream log.
    void removeModuleTabs();
    // Starts the online update (refused, with a line in the status window,
    // while an update runs).
    void startOnlineUpdate();
    // The manual update ("SW-Update"): asks the module into update mode and
    // lets the updater wait for its drive, ask for a firmware file
    // (firmwareFileRequested), copy it and check the module's version.
    void startManualUpdate();
    // A firmware update runs (from its download until its installation has
    // ended) for the module `updateTarget()`: connecting to another module
    // is refused meanwhile (mayConnectTo), and the update mode is asked of
    // no other module.
    bool isUpdating() const;
    zvoDeviceIdentity updateTarget() const { return m_updateTarget; }
    // False while an update of another module runs (`port` is the identity
    // of the port about to be opened).
    bool mayConnectTo(const zvoDeviceIdentity &port) const;
    // The module's software version as shown in the confirmation ("4.60"),
    // empty before it was read; the version the service offers for it
    // ("4.61"), empty when none.
    QString moduleVersionText() const;
    QString offeredVersionText() const;
    void answerIncompatibleModule(IncompatibleChoice choice);

    // The drive-select table as the user has set it: one mode id per row.
    QVector<int> selectorValues() const { return m_panel->selectorValues(); }
    void setSelectorValue(int row, int modeId) { m_panel->setSelectorValue(row, modeId); }
    // Within the table, a mode may be assigned to one row only: later rows
    // that repeat a mode get the table's first mode (unassigned).
    void enforceUniqueSelectors() { m_panel->enforceUniqueSelectors(); }
    QSignalMapper *driveSelectMapper() const { return m_dsMapper; }
    // The mappers the profile pages register their buttons and test slider
    // with, each widget mapped to its profile index.
    QSignalMapper *testMapper() const { return m_testMapper; }
    QSignalMapper *uploadMapper() const { return m_uploadMapper; }
    QSignalMapper *downloadMapper() const { return m_downloadMapper; }
    QSignalMapper *factoryDefaultsMapper() const { return m_defaultsMapper; }
    QSignalMapper *importMapper() const { return m_importMapper; }
    QSignalMapper *exportMapper() const { return m_exportMapper; }
    QSignalMapper *sliderMapper() const { return m_sliderMapper; }

    int showTransferResult(const uint8_t *result, const QString &title, const QString &text3,
                           const QString &text5);

    // One click that sends several writes gets one box: the confirmations
    // of `objectIds` (sent just before) are collected and shown together
    // once all have come, one line per write with its text, as a critical
    // box when one of them failed. A group still open is shown as it stands.
    void beginCombinedResults(const QList<int> &objectIds);
    bool combinedResultsPending() const { return m_writeResults.isPending(); }

    // Handlers, one per object id; each takes the whole message buffer.
    int onArticleNumber(uint8_t *msg);
    int onModuleVersion(uint8_t *msg);
    int onObjectList(uint8_t *msg);
    int onProfileCapabilities(uint8_t *msg);
    int onProfileData(uint8_t *msg);

    // The profile pages: the view tells the layer how to read a page (profile
    // index 0..5) into a profile; false when there is no such page.
    typedef zvoProfileTransfers::ProfileSource ProfileSource;
    void setProfileSource(const ProfileSource &source) { m_transfers->setProfileSource(source); }
    // Where the profile of the current profileReceived came from.
    enum ProfileOrigin { FromModule = zvoProfileTransfers::FromModule, FromFile = zvoProfileTransfers::FromFile };
    ProfileOrigin profileOrigin() const { return ProfileOrigin(m_transfers->profileOrigin()); }
    // Asked before a read of page `index` from the module or before a file
    // is chosen to import into it: false keeps the page and does nothing.
    typedef zvoProfileTransfers::ReplaceGuard ReplaceGuard;
    void setReplaceGuard(const ReplaceGuard &guard) { m_transfers->setReplaceGuard(guard); }
    // Asked before the factory defaults of profile index `index` are sent:
    // false sends nothing. Without a question they are sent at once.
    typedef zvoProfileTransfers::DefaultsQuestion DefaultsQuestion;
    void setProfileDefaultsQuestion(const DefaultsQuestion &question) { m_transfers->setDefaultsQuestion(question); }
    // Asks the guard whether page `index` may be replaced now (a restore).
    bool mayReplacePage(int index) const { return m_transfers->mayReplacePage(index); }
    // A profile record chain into its maps and option bits, handed to the
    // view (profileReceived). Profile number n = 1..6.
    void parseProfilePayload(int profileNumber, const uint8_t *data, int length);
    // Builds the page of profile index i titled `title`, or refreshes it: the
    // views do it on profileReceived (profile number i + 1).
    void buildProfileTab(int index, const QString &title, const zvoProfile &profile);
    // The page of profile index i as a record chain in `buffer` (8192
    // bytes); returns the length, 0 when the page has no point or does not fit.
    int buildProfilePayload(int index, uint8_t *buffer);
    int profileOptionBits(int index);
    // The test slider of page `index` moved to `value`: values 1..599 become
    // 601, and a speed other than the last one sent goes to the module.
    // Returns the speed taken.
    int applyTestSpeed(int index, int value);

    // Profile files (".zvp"). Export writes page `index` (0..5, read through
    // the profile source) to `path`; import reads `path` into the page of
    // profile index + 1 like a module's answer (profileReceived), sending
    // nothing to the module. Success is shown in the status bar
    // (statusMessage), a failure in a warning box; a damaged file changes
    // nothing. Both return true on success.
    bool exportProfileFile(int index, const QString &path);
    bool importProfileFile(int index, const QString &path);
    // Caption of the file dialogs and of their boxes.
    static QString profileFileTitle(bool exportFile) { return zvoProfileTransfers::profileFileTitle(exportFile); }
    // Filter of the file dialogs (never translated).
    static QString profileFileFilter() { return QStringLiteral("*.zvp"); }
    // How long the status bar shows that a file was written or read.
    static const int kProfileFileStatusMs = zvoProfileTransfers::kProfileFileStatusMs;
    static const int kBackupFailedStatusMs = zvoProfileTransfers::kBackupFailedStatusMs;
    int onActiveProfile(uint8_t *msg);
    int onSupportedCars(uint8_t *msg);
    int onSystemStatus(uint8_t *msg);
    int onFactoryDefaultsResult(uint8_t *msg);
    int onDriveSelectTable(uint8_t *msg);
    int onCruiseControlLever(uint8_t *msg);
    int onEsmTypes(uint8_t *msg);
    int onIgnoreDriveSelect(uint8_t *msg);
    int ignoreMessage(uint8_t *msg);

    // The diagnostics page: offered to the view (debugPageOffered) when the
    // module lists its console; the view builds it once per connection.
    void buildDebugTab();
    // A terminal line to the module: the text and one line feed in the local
    // 8-bit code page, written straight to the device, outside the frames
    // and queues. Nothing is written while the device is closed (false).
    bool sendTerminalLine(const QString &line);

    // The stream log: the received chunks, completed frames zeroed, recorded
    // into a file while it runs. openStreamFile() takes the user's choice
    // with the ".zvs" rule (zvoStreamLog::streamFileName) and starts or moves
    // the recording there; a file that cannot be opened or written is
    // reported in a warning box (boxRequested) and ends nothing that worked
    // before, except that a failed write ends the recording.
    bool openStreamFile(const QString &chosen);
    void closeStreamFile();
    QString streamFileName() const { return m_diagnostics->streamLog().fileName(); }
    const zvoStreamLog &streamLog() const { return m_diagnostics->streamLog(); }
    // Caption and filter of the stream file dialog; the text of its boxes.
    static QString streamFileTitle() { return zvoDiagnostics::streamFileTitle(); }
    static QString streamFileFilter() { return QStringLiteral("*.zvs"); }
    static QString streamFileBoxTitle() { return zvoDiagnostics::streamFileBoxTitle(); }
    static QString streamFileErrorText(const QString &fileName, const QString &reason)
    {
        return zvoDiagnostics::streamFileErrorText(fileName, reason);
    }

    // Replaces the car list in use with a downloaded container, unless it
    // fails to decode. Returns true when it was taken.
    bool takeNewListOfCars(const QByteArray &container);

    // Status-bar text for a message the link gave up on, and the advice
    // that the box of a write adds to it.
    static QString linkFailureText(int objectId);
    static QString linkFailureAdvice();

public slots:
    void testButton_pressed(int index);
    void uploadButton_pressed(int index);
    void downloadButton_pressed(int index);
    void factoryDefaultsButton_pressed(int index);
    void openImportFileDiag(int index);
    void openExportFileDiag(int index);
    void SlidervalueChanged(int index);
    void DSProfileChanged(int index);
    void FirmwareDownloadStatus(downloadState_t state, const QString &notifyTxt);
    void OnlineUpdaterNotifications(const QString &txt);
    void processNewListOfCars();
    // The diagnostics page's controls. The page belongs to the view: these
    // ask it for what they need through signals.
    // Return in the input line: the view hands the line to sendTerminalLine().
    void SendTerminalInput();
    // The file button: the view asks for a name and calls openStreamFile().
    void openStreamFileDiag();
    // The "stream" check box: checked starts a recording (asking for the
    // file) unless one runs; unchecked ends it.
    void cb_streamFile(bool checked);
    // The clear button: empties the terminal output, the stream file stays.
    void clearStreamLog();

signals:
    void articleNumberChanged(const QString &text);
    void moduleVersionChanged(const QString &labelText);
    // The module's software is too old for this tool. The view shows the box
    // and answers with answerIncompatibleModule().
    void moduleIncompatible(const QString &informativeText, bool onlineUpdateOffered);
    void updateModeOffered();
    void factoryDefaultsOffered();
    // A valid capability record arrived (copied into caps).
    void capabilitiesChanged(const ProfileCapabilities &caps);
    // A profile arrived from the module: build or refresh its page.
    void profileReceived(int profileNumber, const zvoProfile &profile);
    // Page `index` went to the module with `command` (test or store), as
    // `profile`.
    void profileSent(int index, int command, const zvoProfile &profile);
    // The module confirmed a write of profile `profileNumber` with the
    // result code of its answer (emitted before the result is shown).
    void profileWriteConfirmed(int profileNumber, int resultCode);
    // Page `index` was written to a file as `profile`.
    void profileExported(int index, const zvoProfile &profile);
    // The test slider of a page moved (the slider mapper): the view reads it
    // and calls applyTestSpeed().
    void testSliderMoved(int index);
    // The file buttons of page `index`: the view asks for a file name (a
    // name to save to when `exportFile`, one to open otherwise) and calls
    // exportProfileFile() or importProfileFile() with the answer.
    void fileDialogRequested(int index, bool exportFile);
    // A text for the status bar, shown for `timeoutMs` milliseconds.
    void statusMessage(const QString &text, int timeoutMs);
    void activeProfileChanged(const QString &labelText);
    void supportedCarsChanged(const QList<zvoListEntry> &cars);
    void systemStatusChanged(const zvoSystemStatus &status);
    // A new drive-select table: the mode of every row and the modes to choose from.
    void driveSelectTableChanged(const QVector<int> &values, const QList<zvoListEntry> &modes);
    // The table was changed by the user (or made unique): the view shows the values.
    void selectorValuesChanged(const QVector<int> &values);
    void driveSelectEdited();
    // Row `row` asked for mode `modeId`, which row `heldByRow` has already:
    // the row went back to the first mode (unassigned).
    void selectorRefused(int row, int heldByRow, int modeId);
    void optionChanged(int objectId, bool on);
    void esmTypesChanged(const QList<zvoListEntry> &types, int currentId);
    // A box to show, modal, over the first page.
    void boxRequested(int kind, const QString &title, const QString &text);
    // The link gave up a message: `text` for the status bar and, for a
    // write, a warning box.
    void linkFailed(const QString &text, bool wasWrite);
    // Text the module wrote between frames, in order, for the terminal.
    void terminalText(const QString &text);
    // The update service offers a firmware for this module: the view shows
    // "Online: " and the text, and enables the online update.
    // `upToDate`: the module runs the offered version or a newer one.
    void onlineFirmwareOffered(const QString &text, bool upToDate);
    // The update service could not be used: a certificate problem or a
    // time-out, in words, for the place where the offer would be.
    void onlineServiceProblem(const QString &text);
    // An update started or ended: the online update stays off meanwhile.
    void updateBusyChanged(bool busy);
    // Manual update: the module's drive at `driveRoot` waits for a firmware
    // file (at most `capacity` bytes); the view asks the user and answers
    // with updater()->installFile() or updater()->cancelInstallation().
    void firmwareFileRequested(const QString &driveRoot, const QString &fileName, qint64 capacity);
    // An online update starts: the view opens (or reuses) its status window
    // and shows `firstLine` in it.
    void firmwareStatusStarted(const QString &firstLine);
    // One more line for the status window (dropped when there is none).
    void firmwareStatusText(const QString &text);
    // The profiles read from the module were backed up into `folder`.
    void backupWritten(const QString &folder);
    // The connection is to end once the queue is empty, asked for outside a
    // module message (a failed download): the transmitter should look now.
    void closeRequested();
    // The connection is to end once the queue is empty; with
    // `reconnectAfter`, the module restarts and is waited for.
    void connectionCloseRequested(bool reconnectAfter);
    // The connection is to end for a firmware update of the module.
    void connectionCloseForUpdateRequested();
    // The connection is to end once the queue is empty, and the program then.
    void connectionQuitRequested();
    // The connection is to stay after all (an online update starts).
    void connectionCloseCancelled();
    // Progress of the firmware download (total -1 when unknown).
    void firmwareProgress(qint64 received, qint64 total);
    // A newer car list from the update service replaced the one in use; the
    // view stores `encoded` in the settings at once.
    void carListReplaced(const QString &encoded);
    void moduleTabsRemoved();
    // The module has a console: build the diagnostics page unless it exists.
    void debugPageOffered();
    // The terminal's input line was confirmed: the view passes its text to
    // sendTerminalLine() and clears it.
    void terminalInputRequested();
    void terminalCleared();
    // The view asks for a stream file name, starting at `startName`, and
    // calls openStreamFile() with the answer unless it was cancelled.
    void streamFileDialogRequested(const QString &startName);
    // The stream log started or stopped recording.
    void streamingChanged(bool on);

private:
    typedef int (zvoRemoteMessage::*Handler)(uint8_t *);
    static QMap<int, Handler> handlerMap;

    // A write confirmation is shown as a transfer result ("Datatransfer to
    // ECU", the given text for an applied write); true for a read response.
    bool isResponse(uint8_t *msg, const QString &textTemporarily);
    void onMessageFailed(int objectId, int command);
    // Takes a write confirmation into the open group; false when the object
    // is not waited for there.
    bool collectCombinedResult(int objectId, const uint8_t *result, const QString &text3, const QString &text5);
    bool collectCombinedFailure(int objectId, const QString &text);
    void showBox(const zvoResultBox &box);
    void recordStreamChunk(const QByteArray &chunk);

    ProfileCapabilities caps;   // the identity's last valid record, as the views got it
    zvoWriteResults m_writeResults;
    zvoModuleProfiles *m_profiles = nullptr;
    zvoKeptProfiles *m_kept = nullptr;
    QSerialPort *m_port = nullptr;
    QMainWindow *m_window = nullptr;
    Ui_MainWindow *m_ui = nullptr;
    QSignalMapper *m_dsMapper = nullptr;
    QSignalMapper *m_testMapper = nullptr;
    QSignalMapper *m_uploadMapper = nullptr;
    QSignalMapper *m_downloadMapper = nullptr;
    QSignalMapper *m_defaultsMapper = nullptr;
    QSignalMapper *m_exportMapper = nullptr;
    QSignalMapper *m_importMapper = nullptr;
    QSignalMapper *m_sliderMapper = nullptr;
    // The module session the layer drives: it owns the link and the
    // connection, and runs the pump and the poll for the window.
    zvoModuleSession *m_module = nullptr;
    zvoLinkSession *m_session = nullptr;
    zvoProfileTransfers *m_transfers = nullptr;
    zvoModuleIdentity *m_identity = nullptr;
    zvoControlPanel *m_panel = nullptr;
    zvoDiagnostics *m_diagnostics = nullptr;

    zvoConfiguration m_config;
    onlineupdate *m_updater = nullptr;
    zvoUpdateCoordinator *m_update = nullptr;
    zvoDeviceIdentity m_portIdentity;
    // Connections counted, so that an update knows whether the one it
    // started on is still up.
    int m_connectionNumber = 0;
    bool m_connectionOpen = false;
    zvoDeviceIdentity m_updateTarget;
    int m_updateConnection = -1;
    // Whether the connection now is to the module the update is for.
    bool updateTargetConnected() const;
    void bindUpdateToModule();
};

#endif
