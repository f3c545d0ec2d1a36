#include "zvoremotemessage.h"

#include "zvo_protocol.h"
#include "zvoconnectioncontroller.h"
#include "zvoobjectcodec.h"

#include <QSerialPort>
#include <QSignalMapper>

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
    qRegisterMetaType<ProfileCapabilities>();
    qRegisterMetaType<zvoProfile>();
    // The module session owns the link, the connection and the profiles.
    m_module = new zvoModuleSession(this);
    m_session = m_module->session();
    m_profiles = m_module->profiles();
    m_kept = new zvoKeptProfiles(m_profiles, this);
    // The profiles to and from the module and files; what they report goes
    // to the views as this layer's signals.
    m_transfers = new zvoProfileTransfers(
        m_profiles, m_kept, [this](const zvoObjectMessage &message) { return send(message); },
        [this] { return serial_queue_free(m_session->transmitPair(), 0); }, [this] { return moduleIdentity(); },
        this);
    m_transfers->setDetailsSource([this] {
        zvoBackupDetails details;
        details.carId = carId();
        if (details.carId)
            details.carName = shownCarLabel(details.carId);
        const zvoListEntry esm = m_panel->esm();
        if (esm.id >= 0) {
            details.esm = esm.id;
            details.esmName = esm.label;
        }
        return details;
    });
    using Transfers = zvoProfileTransfers;
    connect(m_transfers, &Transfers::profileReceived, this, &zvoRemoteMessage::profileReceived);
    connect(m_transfers, &Transfers::profileSent, this, &zvoRemoteMessage::profileSent);
    connect(m_transfers, &Transfers::profileWriteConfirmed, this, &zvoRemoteMessage::profileWriteConfirmed);
    connect(m_transfers, &Transfers::profileExported, this, &zvoRemoteMessage::profileExported);
    connect(m_transfers, &Transfers::fileDialogRequested, this, &zvoRemoteMessage::fileDialogRequested);
    connect(m_transfers, &Transfers::statusMessage, this, &zvoRemoteMessage::statusMessage);
    connect(m_transfers, &Transfers::boxRequested, this, &zvoRemoteMessage::boxRequested);
    connect(m_transfers, &Transfers::backupWritten, this, &zvoRemoteMessage::backupWritten);
    connect(m_transfers, &Transfers::moduleRestarting, this, [this] { requestClose(true); });

    connect(m_session, &zvoLinkSession::messageReceived, this, &zvoRemoteMessage::dispatch);
    connect(m_session, &zvoLinkSession::messageFailed, this, &zvoRemoteMessage::onMessageFailed);
    connect(m_session, &zvoLinkSession::textReceived, this, &zvoRemoteMessage::terminalText);
    connect(m_session, &zvoLinkSession::streamChunk, this, &zvoRemoteMessage::recordStreamChunk);

    m_diagnostics = new zvoDiagnostics([this] { return m_session->device(); }, this);
    connect(m_diagnostics, &zvoDiagnostics::streamingChanged, this, &zvoRemoteMessage::streamingChanged);
    connect(m_diagnostics, &zvoDiagnostics::streamFileDialogRequested, this,
            &zvoRemoteMessage::streamFileDialogRequested);
    connect(m_diagnostics, &zvoDiagnostics::boxRequested, this, &zvoRemoteMessage::boxRequested);

    if (handlerMap.isEmpty()) {
        handlerMap.insert(ZVO_OBJ_ARTICLE, &zvoRemoteMessage::onArticleNumber);
        handlerMap.insert(ZVO_OBJ_SW_VERSION, &zvoRemoteMessage::onModuleVersion);
        handlerMap.insert(ZVO_OBJ_OBJECT_LIST, &zvoRemoteMessage::onObjectList);
        handlerMap.insert(ZVO_OBJ_UPDATE_MODE, &zvoRemoteMessage::ignoreMessage);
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
    // the module session runs the start-up exchange; a failed check is shown
    connect(m_module, &zvoModuleSession::startUpEnded, m_identity, &zvoModuleIdentity::followStartUp);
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
    m_session->setDevice(port);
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
    ++m_connectionNumber;
    m_connectionOpen = true;
    m_module->beginStartUp();
}

void zvoRemoteMessage::endConnection()
{
    m_connectionOpen = false;
    m_session->endConnection();
    m_identity->connectionEnded();
    m_panel->connectionEnded();
    // Stores in flight count as not confirmed.
    m_profiles->connectionEnded();
    m_transfers->connectionEnded();
    // Results that will not come any more: nothing to combine.
    m_writeResults.clear();
}

void zvoRemoteMessage::dispatch(int objectId, uint8_t *buffer)
{
    // A read answer goes on to the module session's start-up exchange once
    // its handler has shown it (a copy: a handler's modal box lets the link
    // reuse the buffer).
    const bool answer = serial_message_command(buffer) == SERIAL_CMD_RESPONSE;
    const QByteArray data = answer ? QByteArray(messageData(buffer).constData(), messageData(buffer).size())
                                   : QByteArray();
    const auto it = handlerMap.constFind(objectId);
    if (it != handlerMap.constEnd())
        (this->*(it.value()))(buffer);
    if (answer)
        m_module->takeStartUpAnswer(quint16(objectId), data);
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

// ZVO_OBJ_FACTORY_DEFAULTS: the answer to the module's factory defaults.
int zvoRemoteMessage::onFactoryDefaultsResult(uint8_t *msg)
{
    if (serial_message_command(msg) == SERIAL_CMD_CONFIRM)
        m_transfers->takeFactoryDefaultsResult(messageData(msg));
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

bool zvoRemoteMessage::isUpdating() const
{
    return m_updater->isBusy();
}

bool zvoRemoteMessage::mayConnectTo(const zvoDeviceIdentity &port) const
{
    if (!isUpdating())
        return true;
    // the port's own identity knows no article yet: place and serial decide
    zvoDeviceIdentity target = m_updateTarget;
    target.article.clear();
    return zvoIdentity::isSame(port, target);
}

void zvoRemoteMessage::bindUpdateToModule()
{
    m_updateTarget = moduleIdentity();
    m_updateConnection = m_connectionNumber;
    // its drive, and its port when it is back, are known by the same identity
    m_updater->setTargetModule(m_updateTarget);
}

bool zvoRemoteMessage::updateTargetConnected() const
{
    if (!m_connectionOpen || articleNumber().isEmpty())
        return false;
    // The connection it started on, or the same module connected again.
    return m_connectionNumber == m_updateConnection || zvoIdentity::isSame(moduleIdentity(), m_updateTarget);
}

void zvoRemoteMessage::startManualUpdate()
{
    if (!m_update->mayStartManualUpdate())
        return;
    bindUpdateToModule();
    m_updater->excludeDrivesPresent();   // other modules' drives, never this one's
    send(zvoEncodeUpdateMode());
    requestCloseForUpdate();
    m_update->beginManualInstallation();
}

void zvoRemoteMessage::startOnlineUpdate()
{
    if (!m_update->startOnlineUpdate(articleNumber()))
        return;
    bindUpdateToModule();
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
    } else if (install && !updateTargetConnected()) {
        // The module the firmware was fetched for went meanwhile: nothing
        // goes to whatever is connected now.
        m_updater->discardDownload();
        m_update->notify(tr("The update was cancelled: module %1, for which the firmware was downloaded, is "
                            "not connected any more. Nothing was written to a module.")
                             .arg(m_updateTarget.displayText()));
    } else if (install) {
        // The module restarts as its update drive; the updater takes over.
        m_updater->excludeDrivesPresent();   // other modules' drives, never this one's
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
    if (serial_message_command(msg) == SERIAL_CMD_CONFIRM)
        m_transfers->takeWriteConfirmation(number, messageData(msg));
    if (isResponse(msg, tr("All settings were stored temporarily.")))
        m_transfers->takeProfile(number, messageData(msg));
    return 0;
}

void zvoRemoteMessage::parseProfilePayload(int profileNumber, const uint8_t *data, int length)
{
    m_transfers->parseProfilePayload(profileNumber, data, length);
}

void zvoRemoteMessage::buildProfileTab(int index, const QString &title, const zvoProfile &profile)
{
    m_transfers->buildProfileTab(index, title, profile);
}

int zvoRemoteMessage::buildProfilePayload(int index, uint8_t *buffer)
{
    return m_transfers->buildProfilePayload(index, buffer);
}

int zvoRemoteMessage::profileOptionBits(int index)
{
    return m_transfers->profileOptionBits(index);
}

// The page buttons and the test slider, through their mappers.
void zvoRemoteMessage::testButton_pressed(int index)
{
    m_transfers->sendProfile(index, SERIAL_CMD_WRITE);
}

void zvoRemoteMessage::uploadButton_pressed(int index)
{
    m_transfers->sendProfile(index, SERIAL_CMD_STORE);
}

void zvoRemoteMessage::downloadButton_pressed(int index)
{
    m_transfers->readProfile(index);
}

void zvoRemoteMessage::factoryDefaultsButton_pressed(int index)
{
    m_transfers->sendFactoryDefaults(index);
}

void zvoRemoteMessage::SlidervalueChanged(int index)
{
    emit testSliderMoved(index);
}

int zvoRemoteMessage::applyTestSpeed(int index, int value)
{
    return m_transfers->applyTestSpeed(index, value);
}

void zvoRemoteMessage::openImportFileDiag(int index)
{
    m_transfers->requestFileDialog(index, false);
}

void zvoRemoteMessage::openExportFileDiag(int index)
{
    m_transfers->requestFileDialog(index, true);
}

bool zvoRemoteMessage::exportProfileFile(int index, const QString &path)
{
    return m_transfers->exportProfileFile(index, path);
}

bool zvoRemoteMessage::importProfileFile(int index, const QString &path)
{
    return m_transfers->importProfileFile(index, path);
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
