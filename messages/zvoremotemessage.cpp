#include "zvoremotemessage.h"

#include "zvo_protocol.h"
#include "zvoconnectioncontroller.h"
#include "zvoobjectcodec.h"
#include "zvoprofilefile.h"

#include <QSerialPort>
#include <QSignalMapper>

#include <cstring>

QMap<int, zvoRemoteMessage::Handler> zvoRemoteMessage::handlerMap;

namespace {

// The data of a message in the buffer, without a copy: what the header
// announces, but never more than the buffer holds.
QByteArray messageData(const uint8_t *msg)
{
    const int length = qMin(int(serial_message_length(msg)),
                            zvoRemoteMessage::kMessageBufferSize - int(SERIAL_MSG_HEADER_SIZE));
    return QByteArray::fromRawData(reinterpret_cast<const char *>(msg + SERIAL_MSG_HEADER_SIZE), length);
}

} // namespace

zvoRemoteMessage::zvoRemoteMessage(QMainWindow *window, Ui_MainWindow *ui, const zvoConfiguration &config,
                                   const QJsonObject &carList, onlineupdate *updater)
    : QObject(nullptr)
    , m_window(window)
    , m_ui(ui)
{
    m_profiles = new zvoModuleProfiles(this);
    m_kept = new zvoKeptProfiles(m_profiles, this);
    qRegisterMetaType<ProfileCapabilities>();
    qRegisterMetaType<zvoProfile>();

    m_session.setParent(this);
    connect(&m_session, &zvoLinkSession::messageReceived, this, &zvoRemoteMessage::dispatch);
    connect(&m_session, &zvoLinkSession::messageFailed, this, &zvoRemoteMessage::onMessageFailed);
    connect(&m_session, &zvoLinkSession::textReceived, this, &zvoRemoteMessage::terminalText);
    connect(&m_session, &zvoLinkSession::streamChunk, this, &zvoRemoteMessage::recordStreamChunk);

    m_diagnostics = new zvoDiagnostics([this] { return m_session.device(); }, this);
    connect(m_diagnostics, &zvoDiagnostics::streamingChanged, this, &zvoRemoteMessage::streamingChanged);
    connect(m_diagnostics, &zvoDiagnostics::streamFileDialogRequested, this,
            &zvoRemoteMessage::streamFileDialogRequested);
    connect(m_diagnostics, &zvoDiagnostics::boxRequested, this, &zvoRemoteMessage::boxRequested);

    if (handlerMap.isEmpty()) {
        handlerMap.insert(ZVO_OBJ_ARTICLE, &zvoRemoteMessage::onArticleNumber);
        handlerMap.insert(ZVO_OBJ_SW_VERSION, &zvoRemoteMessage::onModuleVersion);
        handlerMap.insert(ZVO_OBJ_OBJECT_LIST, &zvoRemoteMessage::onObjectList);
        handlerMap.insert(ZVO_OBJ_UPDATE_MODE, &zvoRemoteMessage::ignoreMessage);
        handlerMap.insert(ZVO_OBJ_REQUIRED_APP, &zvoRemoteMessage::onRequiredAppVersion);
        handlerMap.insert(ZVO_OBJ_TEST_SPEED, &zvoRemoteMessage::ignoreMessage);
        handlerMap.insert(ZVO_OBJ_CAPABILITIES, &zvoRemoteMessage::onProfileCapabilities);
        handlerMap.insert(ZVO_OBJ_ACTIVE_PROFILE, &zvoRemoteMessage::onActiveProfile);
        handlerMap.insert(ZVO_OBJ_CARS, &zvoRemoteMessage::onSupportedCars);
        handlerMap.insert(ZVO_OBJ_SYSTEM_STATUS, &zvoRemoteMessage::onSystemStatus);
        handlerMap.insert(ZVO_OBJ_FACTORY_DEFAULTS, &zvoRemoteMessage::onFactoryDefaultsResult);
        handlerMap.insert(ZVO_OBJ_DRIVE_SELECT, &zvoRemoteMessage::onDriveSelectTable);
        handlerMap.insert(ZVO_OBJ_CC_LEVER, &zvoRemoteMessage::onCruiseControlLever);
        handlerMap.insert(ZVO_OBJ_ESM, &zvoRemoteMessage::onEsmTypes);
        handlerMap.insert(ZVO_OBJ_IGNORE_DS, &zvoRemoteMessage::onIgnoreDriveSelect);
        for (int object = ZVO_OBJ_PROFILE_FIRST; object <= int(ZVO_OBJ_PROFILE_LAST); ++object)
            handlerMap.insert(object, &zvoRemoteMessage::onProfileData);
    }

    struct MapperSlot {
        QSignalMapper **mapper;
        void (zvoRemoteMessage::*slot)(int);
    };
    const MapperSlot mappers[] = {
        { &m_dsMapper, &zvoRemoteMessage::DSProfileChanged },
        { &m_testMapper, &zvoRemoteMessage::testButton_pressed },
        { &m_uploadMapper, &zvoRemoteMessage::uploadButton_pressed },
        { &m_downloadMapper, &zvoRemoteMessage::downloadButton_pressed },
        { &m_defaultsMapper, &zvoRemoteMessage::factoryDefaultsButton_pressed },
        { &m_exportMapper, &zvoRemoteMessage::openExportFileDiag },
        { &m_importMapper, &zvoRemoteMessage::openImportFileDiag },
        { &m_sliderMapper, &zvoRemoteMessage::SlidervalueChanged },
    };
    for (const MapperSlot &m : mappers) {
        *m.mapper = new QSignalMapper(this);
        connect(*m.mapper, &QSignalMapper::mappedInt, this, m.slot);
    }

    m_config = config;
    m_update = new zvoUpdateCoordinator(updater, carList, this);
    m_updater = updater;
    connect(m_updater, &onlineupdate::gotFirmware, this, &zvoRemoteMessage::FirmwareDownloadStatus);
    connect(m_updater, &onlineupdate::MessageBroadcast, this, &zvoRemoteMessage::OnlineUpdaterNotifications);
    connect(m_updater, &onlineupdate::newListOfCarsavailable, this, &zvoRemoteMessage::processNewListOfCars);
    connect(m_updater, &onlineupdate::firmwareProgress, this, &zvoRemoteMessage::firmwareProgress);
    connect(m_updater, &onlineupdate::busyChanged, this, &zvoRemoteMessage::updateBusyChanged);
    connect(m_updater, &onlineupdate::firmwareFileWanted, this, &zvoRemoteMessage::firmwareFileRequested);
    connect(m_update, &zvoUpdateCoordinator::onlineFirmwareOffered, this, &zvoRemoteMessage::onlineFirmwareOffered);
    connect(m_update, &zvoUpdateCoordinator::onlineServiceProblem, this, &zvoRemoteMessage::onlineServiceProblem);
    connect(m_update, &zvoUpdateCoordinator::firmwareStatusStarted, this, &zvoRemoteMessage::firmwareStatusStarted);
    connect(m_update, &zvoUpdateCoordinator::firmwareStatusText, this, &zvoRemoteMessage::firmwareStatusText);
    connect(m_update, &zvoUpdateCoordinator::carListReplaced, this, &zvoRemoteMessage::carListReplaced);

    // The module's identity and the control panel's state; what they report
    // goes to the views as this layer's signals.
    m_identity = new zvoModuleIdentity(m_config, m_update, m_updater, m_profiles,
                                       [this](const zvoObjectMessage &message) { return send(message); }, this);
    connect(m_identity, &zvoModuleIdentity::articleNumberChanged, this, &zvoRemoteMessage::articleNumberChanged);
    connect(m_identity, &zvoModuleIdentity::moduleVersionChanged, this, &zvoRemoteMessage::moduleVersionChanged);
    connect(m_identity, &zvoModuleIdentity::moduleIncompatible, this, &zvoRemoteMessage::moduleIncompatible);
    connect(m_identity, &zvoModuleIdentity::updateModeOffered, this, &zvoRemoteMessage::updateModeOffered);
    connect(m_identity, &zvoModuleIdentity::factoryDefaultsOffered, this, &zvoRemoteMessage::factoryDefaultsOffered);
    connect(m_identity, &zvoModuleIdentity::debugPageOffered, this, &zvoRemoteMessage::buildDebugTab);
    connect(m_identity, &zvoModuleIdentity::capabilitiesChanged, this, [this](const ProfileCapabilities &c) {
        caps = c;
        emit capabilitiesChanged(caps);
    });
    connect(m_identity, &zvoModuleIdentity::activeProfileChanged, this, &zvoRemoteMessage::activeProfileChanged);
    connect(m_identity, &zvoModuleIdentity::boxRequested, this, &zvoRemoteMessage::boxRequested);
    connect(m_identity, &zvoModuleIdentity::closeRequested, this, [this] { requestClose(); });
    connect(m_identity, &zvoModuleIdentity::onlineUpdateRequested, this, &zvoRemoteMessage::startOnlineUpdate);

    m_panel = new zvoControlPanel(m_update, this);
    connect(m_panel, &zvoControlPanel::supportedCarsChanged, this, &zvoRemoteMessage::supportedCarsChanged);
    connect(m_panel, &zvoControlPanel::systemStatusChanged, this, &zvoRemoteMessage::systemStatusChanged);
    connect(m_panel, &zvoControlPanel::driveSelectTableChanged, this, &zvoRemoteMessage::driveSelectTableChanged);
    connect(m_panel, &zvoControlPanel::selectorValuesChanged, this, &zvoRemoteMessage::selectorValuesChanged);
    connect(m_panel, &zvoControlPanel::driveSelectEdited, this, &zvoRemoteMessage::driveSelectEdited);
    connect(m_panel, &zvoControlPanel::selectorRefused, this, &zvoRemoteMessage::selectorRefused);
    connect(m_panel, &zvoControlPanel::optionChanged, this, &zvoRemoteMessage::optionChanged);
    connect(m_panel, &zvoControlPanel::esmTypesChanged, this, &zvoRemoteMessage::esmTypesChanged);
    // the pages of the connection go: the drive-select table with them
    connect(this, &zvoRemoteMessage::moduleTabsRemoved, m_panel, &zvoControlPanel::clearDriveSelect);
}

zvoRemoteMessage::~zvoRemoteMessage() = default;

void zvoRemoteMessage::setSerialPort(QSerialPort *port)
{
    m_port = port;
    m_session.setDevice(port);
}

void zvoRemoteMessage::setConnection(zvoConnectionController *connection)
{
    using Connection = zvoConnectionController;
    connect(this, &zvoRemoteMessage::connectionCloseRequested, connection, &Connection::requestClose);
    connect(this, &zvoRemoteMessage::connectionCloseForUpdateRequested, connection,
            &Connection::requestCloseForUpdate);
    connect(this, &zvoRemoteMessage::connectionQuitRequested, connection, &Connection::requestQuitAfterClose);
    connect(this, &zvoRemoteMessage::connectionCloseCancelled, connection, &Connection::cancelClose);
    // the module answered: after a restart it is back
    connect(this, &zvoRemoteMessage::articleNumberChanged, connection, &Connection::moduleAnswered);
}

void zvoRemoteMessage::startConnection()
{
    m_update->connectionStarted();   // the version is named again by this connection
    m_session.startConnection();
    zvoObjectMessage article = zvoEncodeRead(ZVO_OBJ_ARTICLE);
    article.flags = SERIAL_FRAME_RESET;
    send(article);
    send(zvoEncodeRead(ZVO_OBJ_SW_VERSION));
}

void zvoRemoteMessage::endConnection()
{
    m_session.endConnection();
    m_identity->connectionEnded();
    m_panel->connectionEnded();
    // Stores in flight count as not confirmed.
    m_profiles->connectionEnded();
    m_lastBackup.clear();
    // Results that will not come any more: nothing to combine.
    m_writeResults.clear();
}

void zvoRemoteMessage::dispatch(int objectId, uint8_t *buffer)
{
    const auto it = handlerMap.constFind(objectId);
    if (it == handlerMap.constEnd())
        return;
    (this->*(it.value()))(buffer);
}

QString zvoRemoteMessage::linkFailureText(int objectId)
{
    return tr("No acknowledgement from the module: message for object 0x%1 given up, link reset.")
        .arg(objectId, 3, 16, QLatin1Char('0'));
}

QString zvoRemoteMessage::linkFailureAdvice()
{
    return tr("The setting may not have reached the module. Please check the cable and try again.");
}

void zvoRemoteMessage::onMessageFailed(int objectId, int command)
{
    const bool write = command == SERIAL_CMD_WRITE || command == SERIAL_CMD_STORE || command == SERIAL_CMD_DEFAULTS;
    // A write of a group is reported in the group's box.
    if (write && collectCombinedFailure(objectId, linkFailureText(objectId) + QLatin1Char(' ') + linkFailureAdvice())) {
        emit linkFailed(linkFailureText(objectId), false);
        return;
    }
    emit linkFailed(linkFailureText(objectId), write);
}

void zvoRemoteMessage::backupBeforeSending(uint16_t objectId, uint8_t command)
{
    QString reason;
    if (command == SERIAL_CMD_STORE)
        reason = zvoProfileBackups::reasonStore();
    else if (command == SERIAL_CMD_DEFAULTS)
        reason = zvoProfileBackups::reasonProfileDefaults();
    else if (command == SERIAL_CMD_WRITE && objectId == ZVO_OBJ_FACTORY_DEFAULTS)
        reason = zvoProfileBackups::reasonFactoryDefaults();
    else if (command == SERIAL_CMD_WRITE && objectId == ZVO_OBJ_UPDATE_MODE)
        reason = zvoProfileBackups::reasonFirmwareUpdate();
    else
        return;
    backUpModuleProfiles(reason);
}

bool zvoRemoteMessage::backUpModuleProfiles(const QString &reason)
{
    const QMap<int, QByteArray> chains = m_profiles->backupChains();
    if (chains.isEmpty() || chains == m_lastBackup)
        return true;
    zvoBackupEntry entry;
    QString error;
    if (!m_backups.write(articleNumber(), chains, reason, &entry, &error)) {
        // The action goes on (the user asked for it); the user learns that
        // there is no backup of it.
        emit statusMessage(tr("The profiles could not be backed up: %1").arg(error), kBackupFailedStatusMs);
        return false;
    }
    m_lastBackup = chains;
    emit backupWritten(entry.folder);
    return true;
}

void zvoRemoteMessage::showBox(const zvoResultBox &box)
{
    if (box.shown)
        emit boxRequested(box.kind, box.title, box.text);
}

void zvoRemoteMessage::beginCombinedResults(const QList<int> &objectIds)
{
    showBox(m_writeResults.begin(objectIds));
}

bool zvoRemoteMessage::collectCombinedResult(int objectId, const uint8_t *result, const QString &text3,
                                             const QString &text5)
{
    zvoResultBox box;
    const bool taken = m_writeResults.collectResult(objectId, result, text3, text5, &box);
    showBox(box);
    return taken;
}

bool zvoRemoteMessage::collectCombinedFailure(int objectId, const QString &text)
{
    zvoResultBox box;
    const bool taken = m_writeResults.collectFailure(objectId, text, &box);
    showBox(box);
    return taken;
}

void zvoRemoteMessage::requestRead(uint16_t objectId)
{
    send(zvoEncodeRead(objectId));
}

void zvoRemoteMessage::selectProfile(int profileNumber)
{
    send(zvoEncodeSelectProfile(profileNumber));
}

int zvoRemoteMessage::showTransferResult(const uint8_t *result, const QString &title, const QString &text3,
                                         const QString &text5)
{
    showBox(zvoWriteResults::transferResult(result, title, text3, text5));
    return result[0];
}

// Who the module is and what it offers.
int zvoRemoteMessage::onArticleNumber(uint8_t *msg)
{
    m_identity->takeArticleNumber(messageData(msg));
    return 0;
}

int zvoRemoteMessage::onModuleVersion(uint8_t *msg)
{
    m_identity->takeSoftwareVersion(messageData(msg));
    return 0;
}

void zvoRemoteMessage::answerIncompatibleModule(IncompatibleChoice choice)
{
    m_identity->answerIncompatible(zvoModuleIdentity::IncompatibleChoice(choice));
}

int zvoRemoteMessage::onRequiredAppVersion(uint8_t *msg)
{
    m_identity->takeRequiredAppVersion(messageData(msg));
    return 0;
}

int zvoRemoteMessage::onObjectList(uint8_t *msg)
{
    m_identity->takeObjectList(messageData(msg));
    return 0;
}

int zvoRemoteMessage::onProfileCapabilities(uint8_t *msg)
{
    m_identity->takeCapabilities(messageData(msg));
    return 0;
}

int zvoRemoteMessage::onActiveProfile(uint8_t *msg)
{
    m_identity->takeActiveProfile(messageData(msg));
    return 0;
}

void zvoRemoteMessage::retranslateModuleTexts()
{
    m_identity->retranslate();
    m_panel->retranslate();
}

// The control panel's values. A
// write's confirmation is shown as its transfer result here; a read answer
// goes to the panel.
int zvoRemoteMessage::onSupportedCars(uint8_t *msg)
{
    if (isResponse(msg, tr("All settings were stored temporarily.")))
        m_panel->takeSupportedCars(messageData(msg));
    return 0;
}

int zvoRemoteMessage::onSystemStatus(uint8_t *msg)
{
    m_panel->takeSystemStatus(messageData(msg));
    return 0;
}

int zvoRemoteMessage::onDriveSelectTable(uint8_t *msg)
{
    if (isResponse(msg, tr("All settings were stored temporarily.")))
        m_panel->takeDriveSelectTable(messageData(msg));
    return 0;
}

int zvoRemoteMessage::onCruiseControlLever(uint8_t *msg)
{
    if (isResponse(msg, tr("Profilesettings stored temporarily in ECU.")))
        m_panel->takeOption(serial_message_object(msg), messageData(msg));
    return 0;
}

int zvoRemoteMessage::onIgnoreDriveSelect(uint8_t *msg)
{
    if (isResponse(msg, tr("Profilesettings stored temporarily in ECU.")))
        m_panel->takeOption(serial_message_object(msg), messageData(msg));
    return 0;
}

int zvoRemoteMessage::onEsmTypes(uint8_t *msg)
{
    if (isResponse(msg, tr("All settings were stored temporarily.")))
        m_panel->takeEsmTypes(messageData(msg));
    return 0;
}

void zvoRemoteMessage::DSProfileChanged(int)
{
    m_panel->selectorEdited();
}

// ZVO_OBJ_FACTORY_DEFAULTS: the answer to the module's factory defaults. Applied, the
// module restarts with them and is connected again.
int zvoRemoteMessage::onFactoryDefaultsResult(uint8_t *msg)
{
    if (serial_message_command(msg) != SERIAL_CMD_CONFIRM)
        return 0;
    const zvoTransferResult transfer = zvoDecodeTransferResult(messageData(msg));
    const uint8_t result[3] = { transfer.code, transfer.detail1, transfer.detail2 };
    m_profiles->moduleReset();   // the module's profiles are its factory ones now
    if (showTransferResult(result, tr("Factory Defaults"), tr("Factory defaults loaded."),
                           tr("All settings were stored permanently."))
        == int(ZVO_RESULT_APPLIED))
        requestClose(true);
    return 0;
}

bool zvoRemoteMessage::isResponse(uint8_t *msg, const QString &textTemporarily)
{
    const int command = serial_message_command(msg);
    if (command == SERIAL_CMD_CONFIRM) {
        const zvoTransferResult transfer = zvoDecodeTransferResult(messageData(msg));
        const uint8_t result[3] = { transfer.code, transfer.detail1, transfer.detail2 };
        const QString stored = tr("All settings were stored permanently.");
        if (!collectCombinedResult(serial_message_object(msg), result, textTemporarily, stored))
            showTransferResult(result, zvoWriteResults::transferTitle(), textTemporarily, stored);
    }
    return command == SERIAL_CMD_RESPONSE;
}

int zvoRemoteMessage::ignoreMessage(uint8_t *)
{
    return 0;
}

void zvoRemoteMessage::removeModuleTabs()
{
    closeStreamFile();
    emit moduleTabsRemoved();
}

QString zvoRemoteMessage::moduleVersionText() const
{
    return m_update->moduleVersionText();
}

QString zvoRemoteMessage::offeredVersionText() const
{
    return m_update->offeredVersionText(articleNumber());
}

void zvoRemoteMessage::startManualUpdate()
{
    if (!m_update->mayStartManualUpdate())
        return;
    send(zvoEncodeUpdateMode());
    requestCloseForUpdate();
    m_update->beginManualInstallation();
}

void zvoRemoteMessage::startOnlineUpdate()
{
    if (!m_update->startOnlineUpdate(articleNumber()))
        return;
    // A failed compatibility check no longer ends the connection.
    cancelClose();
}

void zvoRemoteMessage::OnlineUpdaterNotifications(const QString &txt)
{
    m_update->notify(txt);
}

void zvoRemoteMessage::FirmwareDownloadStatus(downloadState_t state, const QString &notifyTxt)
{
    const bool install = m_update->downloadStatus(state, notifyTxt);
    if (state == DownloadFailed) {
        requestClose();
        emit closeRequested();
    } else if (install) {
        // The module restarts as its update drive; the updater takes over.
        send(zvoEncodeUpdateMode());
        // the module comes back as a serial port once it has installed the file
        requestClose(true);
        m_update->beginInstallation();
    }
}

QString zvoRemoteMessage::shownCarLabel(int id) const
{
    return m_update->shownCarLabel(id);
}

QString zvoRemoteMessage::datasetText()
{
    return m_update->carListText();
}

bool zvoRemoteMessage::takeNewListOfCars(const QByteArray &container)
{
    return m_update->takeNewListOfCars(container);
}

void zvoRemoteMessage::processNewListOfCars()
{
    m_update->processNewListOfCars();
}

// Objects 0x201 to 0x206: a profile's record chain, or the answer to a test,
// store or factory defaults of it.
int zvoRemoteMessage::onProfileData(uint8_t *msg)
{
    const int number = zvoProfileNumber(serial_message_object(msg));
    if (serial_message_command(msg) == SERIAL_CMD_CONFIRM) {
        // What the module holds now: the chain stored, or (factory defaults,
        // a refusal) unknown until it is read again.
        const zvoTransferResult transfer = zvoDecodeTransferResult(messageData(msg));
        const zvoStoreLedger::Answer answer = m_profiles->writeAnswered(number, transfer.code);
        // Factory defaults the module took: the page shows what it holds now.
        if (answer.matched && answer.write.command == SERIAL_CMD_DEFAULTS
            && (transfer.code == ZVO_RESULT_APPLIED || transfer.code == ZVO_RESULT_STORED))
            requestRead(zvoProfileObject(number));
        emit profileWriteConfirmed(number, transfer.code);
    }
    if (!isResponse(msg, tr("All settings were stored temporarily.")))
        return 0;
    const QByteArray chain = messageData(msg);
    const zvoModuleProfiles::Contents contents = m_kept->contentsFor(number);
    zvoProfileDocument *document = m_profiles->moduleSent(number, QByteArray(chain.constData(), chain.size()), contents);
    if (contents == zvoModuleProfiles::KeepEdits && document) {
        // A page kept from before keeps its edits; it shows its document.
        m_profileOrigin = FromModule;
        emit profileReceived(number, document->profile());
    } else {
        parseProfilePayload(number, msg + SERIAL_MSG_HEADER_SIZE, chain.size());
    }
    m_kept->profileRead(number);
    return 0;
}

void zvoRemoteMessage::parseProfilePayload(int profileNumber, const uint8_t *data, int length)
{
    const QByteArray chain(reinterpret_cast<const char *>(data), qMax(0, length));
    m_profileOrigin = FromModule;
    buildProfileTab(profileNumber - 1, QStringLiteral("Map &%1").arg(profileNumber), zvoDecodeProfile(chain));
}

void zvoRemoteMessage::buildProfileTab(int index, const QString &, const zvoProfile &profile)
{
    // The page's title is "Map &%1" with the profile number; the view names it.
    emit profileReceived(index + 1, profile);
}

int zvoRemoteMessage::buildProfilePayload(int index, uint8_t *buffer)
{
    zvoProfile profile;
    if (!buffer || !m_profileSource || !m_profileSource(index, &profile))
        return 0;
    QByteArray chain;
    if (!zvoBuildProfileChain(profile, chain) || chain.size() > kMaxProfileChain)
        return 0;
    std::memcpy(buffer, chain.constData(), size_t(chain.size()));
    return chain.size();
}

int zvoRemoteMessage::profileOptionBits(int index)
{
    zvoProfile profile;
    if (!m_profileSource || !m_profileSource(index, &profile))
        return 0;
    return profile.optionBits;
}

void zvoRemoteMessage::sendProfile(int index, uint8_t command)
{
    zvoProfile profile;
    if (index < 0 || index >= ZVO_PROFILE_COUNT || !m_profileSource || !m_profileSource(index, &profile))
        return;
    QByteArray chain;
    const bool built = zvoBuildProfileChain(profile, chain);
    if (built && chain.isEmpty())
        return;   // a page without any point sends nothing
    // Never truncated, never dropped without a word: a chain larger than the
    // payload buffer or than the transmit queue can take is refused here.
    const uint16_t free = serial_queue_free(m_session.transmitPair(), 0);
    if (!built || serial_frames_needed(uint16_t(chain.size())) > free) {
        emit boxRequested(WarningBox, tr("Datatransfer to ECU"),
                          tr("The profile has too many points to be sent to the module. Please remove points "
                             "and try again."));
        return;
    }
    if (send(zvoEncodeProfileWrite(index, command, chain))) {
        m_profiles->sent(index + 1, command, chain);
        emit profileSent(index, command, profile);
    }
}

void zvoRemoteMessage::testButton_pressed(int index)
{
    sendProfile(index, SERIAL_CMD_WRITE);
}

void zvoRemoteMessage::uploadButton_pressed(int index)
{
    sendProfile(index, SERIAL_CMD_STORE);
}

void zvoRemoteMessage::downloadButton_pressed(int index)
{
    if (index >= 0 && index < ZVO_PROFILE_COUNT && (!m_replaceGuard || m_replaceGuard(index)))
        requestRead(zvoProfileObject(index + 1));
}

void zvoRemoteMessage::factoryDefaultsButton_pressed(int index)
{
    if (index < 0 || index >= ZVO_PROFILE_COUNT)
        return;
    if (m_defaultsQuestion && !m_defaultsQuestion(index))
        return;
    if (send(zvoEncodeProfileDefaults(index)))
        m_profiles->sent(index + 1, SERIAL_CMD_DEFAULTS);
}

void zvoRemoteMessage::SlidervalueChanged(int index)
{
    emit testSliderMoved(index);
}

int zvoRemoteMessage::applyTestSpeed(int index, int value)
{
    int v = value;
    if (v >= 1 && v <= 599)
        v = 601;
    m_testSpeed = v;
    if (v != m_lastTestSpeedSent) {
        send(zvoEncodeTestSpeed(index, v));
        m_lastTestSpeedSent = v;
    }
    return v;
}

void zvoRemoteMessage::openImportFileDiag(int index)
{
    if (index >= 0 && index < ZVO_PROFILE_COUNT && (!m_replaceGuard || m_replaceGuard(index)))
        emit fileDialogRequested(index, false);
}

void zvoRemoteMessage::openExportFileDiag(int index)
{
    if (index >= 0 && index < ZVO_PROFILE_COUNT)
        emit fileDialogRequested(index, true);
}

QString zvoRemoteMessage::profileFileTitle(bool exportFile)
{
    return exportFile ? tr("Profildaten exportieren") : tr("Profildaten importieren");
}

bool zvoRemoteMessage::exportProfileFile(int index, const QString &path)
{
    zvoProfile profile;
    if (index < 0 || index >= ZVO_PROFILE_COUNT || !m_profileSource || !m_profileSource(index, &profile))
        return false;   // no page to write
    // A profile too large for a file is refused like a file that cannot be
    // written: with a box, and an existing file keeps its content.
    const zvoProfileFileStatus s = zvoWriteProfileFile(path, profile);
    if (!s.ok()) {
        emit boxRequested(WarningBox, profileFileTitle(true),
                          tr("Fehler beim schreiben von %1:\n%2.").arg(path, s.errorString));
        return false;
    }
    emit profileExported(index, profile);
    emit statusMessage(tr("Profil %1 exportiert").arg(index + 1), kProfileFileStatusMs);
    return true;
}

bool zvoRemoteMessage::importProfileFile(int index, const QString &path)
{
    if (index < 0 || index >= ZVO_PROFILE_COUNT)
        return false;
    zvoProfile profile;
    const zvoProfileFileStatus s = zvoReadProfileFile(path, &profile);
    if (s.isFileSystemError()) {
        emit boxRequested(WarningBox, profileFileTitle(false),
                          tr("Fehler beim lesen von %1:\n%2.").arg(path, s.errorString));
        return false;
    }
    if (!s.ok()) {
        emit boxRequested(WarningBox, profileFileTitle(false), tr("Fehlerhafte oder inkompatible Datei!"));
        return false;
    }
    m_profiles->ensureDocument(index + 1)->load(profile, zvoProfileDocument::FromFile);
    m_profileOrigin = FromFile;
    emit profileReceived(index + 1, profile);
    m_profileOrigin = FromModule;
    emit statusMessage(tr("Profil %1 importiert").arg(index + 1), kProfileFileStatusMs);
    return true;
}

void zvoRemoteMessage::buildDebugTab()
{
    emit debugPageOffered();
}

bool zvoRemoteMessage::sendTerminalLine(const QString &line)
{
    return m_diagnostics->sendTerminalLine(line);
}

void zvoRemoteMessage::SendTerminalInput()
{
    emit terminalInputRequested();
}

void zvoRemoteMessage::clearStreamLog()
{
    emit terminalCleared();
}

void zvoRemoteMessage::openStreamFileDiag()
{
    m_diagnostics->requestStreamFile();
}

void zvoRemoteMessage::cb_streamFile(bool checked)
{
    m_diagnostics->setStreamChecked(checked);
}

bool zvoRemoteMessage::openStreamFile(const QString &chosen)
{
    return m_diagnostics->openStreamFile(chosen);
}

void zvoRemoteMessage::closeStreamFile()
{
    m_diagnostics->closeStreamFile();
}

void zvoRemoteMessage::recordStreamChunk(const QByteArray &chunk)
{
    m_diagnostics->recordChunk(chunk);
}
