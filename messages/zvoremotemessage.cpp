#include "zvoremotemessage.h"

#include "listofcarsdataset.h"
#include "zvo_protocol.h"
#include "zvo_version.h"
#include "zvoobjectcodec.h"
#include "zvoprofilefile.h"

#include <QSerialPort>
#include <QSignalMapper>

#include <cstring>

QMap<int, zvoRemoteMessage::Handler> zvoRemoteMessage::handlerMap;

namespace {

const char kBuiltInCarList[] = ":/myBin/dataset/tonwerklistofcars_174.zvo";

// The data of a message in the buffer, without a copy: what the header
// announces, but never more than the buffer holds.
QByteArray messageData(const uint8_t *msg)
{
    const int length = qMin(int(serial_message_length(msg)),
                            zvoRemoteMessage::kMessageBufferSize - int(SERIAL_MSG_HEADER_SIZE));
    return QByteArray::fromRawData(reinterpret_cast<const char *>(msg + SERIAL_MSG_HEADER_SIZE), length);
}

// This tool's release date as the module's compatibility check compares it.
qint64 ownReleaseKey()
{
    return serial_date_key(ZVO_RELEASE_YEAR - 2000, ZVO_RELEASE_MONTH, ZVO_RELEASE_DAY);
}

QString siteLink(const zvoConfiguration &config)
{
    const QString site = config.makerWebSite.toHtmlEscaped();
    return QStringLiteral("<a href=\"%1\">%1</a></p>").arg(site);
}

} // namespace

zvoRemoteMessage::zvoRemoteMessage(QMainWindow *window, Ui_MainWindow *ui, const QString &storedCarList)
    : QObject(nullptr)
    , m_storedCarList(storedCarList)
    , m_window(window)
    , m_ui(ui)
{
    qRegisterMetaType<zvoListEntry>();
    qRegisterMetaType<zvoSystemStatus>();
    qRegisterMetaType<QList<zvoListEntry>>();
    qRegisterMetaType<ProfileCapabilities>();
    qRegisterMetaType<zvoProfile>();

    m_session.setParent(this);
    connect(&m_session, &zvoLinkSession::messageReceived, this, &zvoRemoteMessage::dispatch);
    connect(&m_session, &zvoLinkSession::messageFailed, this, &zvoRemoteMessage::onMessageFailed);
    connect(&m_session, &zvoLinkSession::textReceived, this, &zvoRemoteMessage::terminalText);
    connect(&m_session, &zvoLinkSession::streamChunk, this, &zvoRemoteMessage::recordStreamChunk);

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

    m_config = zvoConfiguration::load();

    // The updater asks for its index right away; the reply comes later
    // through the event loop, after the version of the list in use is set.
    m_updater = new onlineupdate;
    m_updater->setParent(this);
    m_updater->setServerUrl(m_config.serviceUrl);
    m_updater->setCredentials(m_config.serviceUser, m_config.servicePassword);
    if (!m_config.caCertificates.isEmpty()) {
        QString error;
        if (!m_updater->addCaCertificatesFromFile(m_config.caCertificates, &error))
            qWarning("update service: the certificates in %s cannot be used: %s",
                     qPrintable(m_config.caCertificates), qPrintable(error));
    }
    // An installation without a service address makes no request.
    if (!m_config.serviceUrl.isEmpty())
        m_updater->requestUpdateIndex();
    connect(m_updater, &onlineupdate::gotFirmware, this, &zvoRemoteMessage::FirmwareDownloadStatus);
    connect(m_updater, &onlineupdate::MessageBroadcast, this, &zvoRemoteMessage::OnlineUpdaterNotifications);
    connect(m_updater, &onlineupdate::newListOfCarsavailable, this, &zvoRemoteMessage::processNewListOfCars);
    connect(m_updater, &onlineupdate::firmwareProgress, this, &zvoRemoteMessage::firmwareProgress);
    connect(m_updater, &onlineupdate::busyChanged, this, &zvoRemoteMessage::updateBusyChanged);
    connect(m_updater, &onlineupdate::firmwareFileWanted, this, &zvoRemoteMessage::firmwareFileRequested);
    connect(m_updater, &onlineupdate::indexFinished, this, [this](bool received) {
        if (!received && !m_updater->indexProblem().isEmpty())
            emit onlineServiceProblem(m_updater->indexProblem());
    });

    // The stored list wins over the built-in one, unless it does not decode
    // or lacks what the panel needs: such a list would leave every car and
    // ESM unnamed and would be stored again at exit, for good.
    listOfCarsDataset dataset;
    if (!m_storedCarList.isEmpty()) {
        m_dataset = decodeDatasetText(dataset, m_storedCarList);
        if (!isUsableCarList(m_dataset))
            m_dataset = QJsonObject();
    }
    if (m_dataset.isEmpty()) {
        listOfCarsDataset builtIn;
        m_dataset = decodeDatasetFile(builtIn, QString::fromLatin1(kBuiltInCarList));
    }
    m_updater->setDatasetVersion(qint64(m_dataset.value(QStringLiteral("DatasetVersion")).toDouble()));
}

zvoRemoteMessage::~zvoRemoteMessage()
{
    m_streamLog.close();
}

void zvoRemoteMessage::setSerialPort(QSerialPort *port)
{
    m_port = port;
    m_session.setDevice(port);
}

void zvoRemoteMessage::setCloseAfterSend(bool on)
{
    m_closeAfterSend = on;
    if (on)
        emit connectionCloseRequested(m_reconnectAfterClose);
    else
        emit connectionCloseCancelled();
}

void zvoRemoteMessage::setReconnectAfterClose(bool on)
{
    m_reconnectAfterClose = on;
    // a close asked for already takes the reconnect with it
    if (on && m_closeAfterSend)
        emit connectionCloseRequested(true);
}

void zvoRemoteMessage::clearCloseRequest()
{
    m_closeAfterSend = false;
    m_reconnectAfterClose = false;
}

void zvoRemoteMessage::startConnection()
{
    m_moduleMajor = -1;   // named again by this connection
    m_session.startConnection();
    zvoObjectMessage article = zvoEncodeRead(ZVO_OBJ_ARTICLE);
    article.flags = SERIAL_FRAME_RESET;
    send(article);
    send(zvoEncodeRead(ZVO_OBJ_SW_VERSION));
}

void zvoRemoteMessage::endConnection()
{
    m_session.endConnection();
    m_moduleChains.clear();
    m_pendingStores.clear();
    m_pendingDefaults.clear();
    m_lastBackup.clear();
    // Results that will not come any more: nothing to combine.
    m_combined.clear();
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
    if (m_moduleChains.isEmpty() || m_moduleChains == m_lastBackup)
        return true;
    zvoBackupEntry entry;
    QString error;
    if (!m_backups.write(m_articleNumber, m_moduleChains, reason, &entry, &error)) {
        // The action goes on (the user asked for it); the user learns that
        // there is no backup of it.
        emit statusMessage(tr("The profiles could not be backed up: %1").arg(error), kBackupFailedStatusMs);
        return false;
    }
    m_lastBackup = m_moduleChains;
    emit backupWritten(entry.folder);
    return true;
}

void zvoRemoteMessage::beginCombinedResults(const QList<int> &objectIds)
{
    finishCombinedResults(false);
    for (int id : objectIds) {
        CombinedResult r;
        r.objectId = id;
        m_combined.append(r);
    }
}

QString zvoRemoteMessage::combinedResultLabel(int objectId)
{
    switch (objectId) {
    case ZVO_OBJ_DRIVE_SELECT:
        return tr("Comfort profile selector");
    case ZVO_OBJ_CC_LEVER:
        return tr("Cruise control stalk");
    case ZVO_OBJ_IGNORE_DS:
        return tr("Ignore drive select");
    default:
        return tr("Object 0x%1").arg(objectId, 3, 16, QLatin1Char('0'));
    }
}

bool zvoRemoteMessage::collectCombinedResult(int objectId, const uint8_t *result, const QString &text3,
                                             const QString &text5)
{
    for (CombinedResult &r : m_combined) {
        if (r.objectId != objectId)
            continue;
        // A message the module handled twice (a repeated frame) has one result here.
        if (r.done)
            return true;
        r.done = true;
        switch (result[0]) {
        case ZVO_RESULT_APPLIED:
            r.text = text3;
            break;
        case ZVO_RESULT_STORED:
            r.text = text5;
            break;
        default:
            r.failed = true;
            r.text = tr("Error on transfer! Errorcode:")
                     + QStringLiteral("%1 %2 %3").arg(result[0]).arg(result[1]).arg(result[2]);
            break;
        }
        finishCombinedResults(true);
        return true;
    }
    return false;
}

bool zvoRemoteMessage::collectCombinedFailure(int objectId, const QString &text)
{
    for (CombinedResult &r : m_combined) {
        if (r.objectId != objectId || r.done)
            continue;
        r.done = true;
        r.failed = true;
        r.text = text;
        finishCombinedResults(true);
        return true;
    }
    return false;
}

void zvoRemoteMessage::finishCombinedResults(bool whenComplete)
{
    if (m_combined.isEmpty())
        return;
    bool failed = false;
    bool complete = true;
    bool any = false;
    for (const CombinedResult &r : m_combined) {
        complete = complete && r.done;
        any = any || r.done;
        failed = failed || r.failed;
    }
    if (whenComplete && !complete)
        return;
    const QList<CombinedResult> results = m_combined;
    m_combined.clear();
    if (!any)
        return;
    QStringList lines;
    for (const CombinedResult &r : results) {
        if (!r.done)
            continue;
        lines << (results.size() == 1 ? r.text : tr("%1: %2").arg(combinedResultLabel(r.objectId), r.text));
    }
    emit boxRequested(failed ? CriticalBox : InformationBox, tr("Datatransfer to ECU"), lines.join(QLatin1Char('\n')));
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
    const int code = result[0];
    switch (code) {
    case ZVO_RESULT_APPLIED:
        emit boxRequested(InformationBox, title, text3);
        break;
    case ZVO_RESULT_STORED:
        emit boxRequested(InformationBox, title, text5);
        break;
    case ZVO_RESULT_FAILED:
    case ZVO_RESULT_STORE_FAILED:
        emit boxRequested(CriticalBox, title,
                          tr("Error on transfer! Errorcode:")
                              + QStringLiteral("%1 %2 %3").arg(code).arg(result[1]).arg(result[2]));
        break;
    default:
        break;
    }
    return code;
}

// Object 1: the article number, an 8-bit text up to the first zero byte.
int zvoRemoteMessage::onArticleNumber(uint8_t *msg)
{
    m_articleNumber = zvoDecodeArticleNumber(messageData(msg)).text;
    emit articleNumberChanged(m_articleNumber);
    return 0;
}

// Object 2: software version and date; the first compatibility check.
int zvoRemoteMessage::onModuleVersion(uint8_t *msg)
{
    const zvoSoftwareVersion version = zvoDecodeSoftwareVersion(messageData(msg));
    const int major = version.major, minor = version.minor;
    const int year = version.year, month = version.month, day = version.day;
    m_moduleMajor = major;
    m_moduleMinor = minor;
    emit moduleVersionChanged(
        tr("Module: %1").arg(QString::asprintf("%d.%d / %02d-%02d-%04d", major, minor, day, month, year + 2000)));
    // After an installation only the version that was installed is a success.
    m_updater->moduleVersionReported(major, minor);
    if (version.compatible()) {
        requestRead(ZVO_OBJ_REQUIRED_APP);
        const QString offered = m_updater->availableFirmwareText(m_articleNumber);
        if (!offered.isEmpty()) {
            const qint64 offeredNumber = m_updater->offeredVersionNumber(m_articleNumber);
            emit onlineFirmwareOffered(offered, offeredNumber >= 0 && qint64(major) * 100 + minor >= offeredNumber);
        } else if (!m_updater->indexReceived() && !m_updater->indexProblem().isEmpty()) {
            emit onlineServiceProblem(m_updater->indexProblem());
        }
        return 0;
    }
    const int required = ZVO_MIN_MODULE_VERSION + 1;
    const QString text =
        tr("<p><center><b>Incompatible ECU Software</b></center></p><p>In order to use this application a newer "
           "software needs to be installed on the Zelvano ECU..</p><p>Current Software: <b>%1.%2</b><br/>Required "
           "Software: <b>%3.%4</b></p><p>Updates are only available under this URL:</p>")
            .arg(major)
            .arg(minor)
            .arg(required >> 8)
            .arg(required & 0xFF)
        + siteLink(m_config);
    emit moduleIncompatible(text, m_updater->indexReceived());
    return 0;
}

void zvoRemoteMessage::answerIncompatibleModule(IncompatibleChoice choice)
{
    if (choice == IncompatibleUpdateMode)
        send(zvoEncodeUpdateMode());
    setCloseAfterSend(true);
    if (choice == IncompatibleOnlineUpdate)
        startOnlineUpdate();
}

// Object 5: the application version the module requires; the second check.
int zvoRemoteMessage::onRequiredAppVersion(uint8_t *msg)
{
    const zvoRequiredAppVersion required = zvoDecodeRequiredAppVersion(messageData(msg));
    if (required.dateKey() > ownReleaseKey()) {
        emit boxRequested(
            WarningBox, QStringLiteral("zvoTonwerk Software"),
            tr("<p><center><b>Application too old</b></center></p><p>A newer version of this application is "
               "required in order to be able to connect to this ECU.</p><p>Current Software: "
               "<b>%1.%2.%3</b><br/>Required Software: <b>%4.%5.%6</b></p><p>Updates are only available under "
               "this URL:</p>")
                    .arg(ZVO_VERSION_MAJOR)
                    .arg(ZVO_VERSION_MINOR)
                    .arg(ZVO_VERSION_PATCH)
                    .arg(required.major)
                    .arg(required.minor)
                    .arg(required.patch)
                + siteLink(m_config));
        setCloseAfterSend(true);
        return 0;
    }
    requestRead(ZVO_OBJ_OBJECT_LIST);
    return 0;
}

// Object 3: the module's object list; asks for every listed value.
int zvoRemoteMessage::onObjectList(uint8_t *msg)
{
    for (const quint16 id : zvoDecodeObjectList(messageData(msg)).ids) {
        switch (id) {
        case ZVO_OBJ_UPDATE_MODE:
            emit updateModeOffered();
            break;
        case ZVO_OBJ_CONSOLE:
            buildDebugTab();
            break;
        case ZVO_OBJ_TEST_SPEED:
            m_testSliderOffered = true;
            break;
        case ZVO_OBJ_CAPABILITIES: case ZVO_OBJ_ACTIVE_PROFILE: case ZVO_OBJ_CARS: case ZVO_OBJ_SYSTEM_STATUS:
        case ZVO_OBJ_DRIVE_SELECT: case ZVO_OBJ_CC_LEVER: case ZVO_OBJ_ESM: case ZVO_OBJ_IGNORE_DS:
            requestRead(id);
            break;
        case ZVO_OBJ_FACTORY_DEFAULTS:
            emit factoryDefaultsOffered();
            break;
        default:
            if (zvoIsProfileObject(id))
                requestRead(id);
            break;
        }
    }
    return 0;
}

// Object 0x101: which maps and option switches the profiles offer. Only a
// record marked valid (byte 0 = 1) is taken; further bytes are ignored.
int zvoRemoteMessage::onProfileCapabilities(uint8_t *msg)
{
    const zvoCapabilityRecord record = zvoDecodeCapabilities(messageData(msg));
    if (!record.caps.valid())
        return 0;
    caps = record.caps;
    emit capabilitiesChanged(caps);
    return 0;
}

// Object 0x102: the active profile, 0 = module passive.
int zvoRemoteMessage::onActiveProfile(uint8_t *msg)
{
    const int profile = zvoDecodeActiveProfile(messageData(msg)).profile;
    const QString text = profile ? QString::number(profile) : tr("<font color=red>%1</font> - Modul passiv!").arg(0);
    emit activeProfileChanged(QStringLiteral("<b>%1</b>").arg(text));
    return 0;
}

// Object 0x103: the cars the module supports, or the answer to a car selection.
int zvoRemoteMessage::onSupportedCars(uint8_t *msg)
{
    if (!isResponse(msg, tr("All settings were stored temporarily.")))
        return 0;
    QList<zvoListEntry> cars;
    cars.append({ int(ZVO_CAR_CHOOSE), shownCarLabel(ZVO_CAR_CHOOSE) });
    for (const quint16 id : zvoDecodeSupportedCars(messageData(msg)).carIds)
        cars.append({ id, shownCarLabel(id) });
    emit supportedCarsChanged(cars);
    return 0;
}

// Object 0x104: detected car, connections and vehicle signals.
int zvoRemoteMessage::onSystemStatus(uint8_t *msg)
{
    zvoSystemStatus s;
    const zvoStatusRecord record = zvoDecodeStatus(messageData(msg));
    m_carId = record.carId;
    s.carId = m_carId;
    s.carDetected = m_carId != 0;
    s.carText = s.carDetected ? shownCarLabel(m_carId) : tr("No car detected!");
    s.connections = record.connections;
    s.signalBits = record.signalBits;

    const struct {
        quint8 bit;
        const char *warning;
    } links[] = {
        { ZVO_CONN_CAN1, QT_TR_NOOP("Please check connection to CAN 1<br>") },
        { ZVO_CONN_CAN2, QT_TR_NOOP("Please check connection to CAN 2<br>") },
        { ZVO_CONN_ESM, QT_TR_NOOP("Please check connection to ESM<br>") },
    };
    for (const auto &l : links)
        if (!record.connected(l.bit))
            s.statusText += tr(l.warning);
    s.connectionsOk = s.statusText.isEmpty();
    if (s.connectionsOk)
        s.statusText = tr("Connections ok");
    emit systemStatusChanged(s);
    return 0;
}

// Object 0x105: the answer to the module's factory defaults.
int zvoRemoteMessage::onFactoryDefaultsResult(uint8_t *msg)
{
    if (serial_message_command(msg) != SERIAL_CMD_CONFIRM)
        return 0;
    const zvoTransferResult transfer = zvoDecodeTransferResult(messageData(msg));
    const uint8_t result[3] = { transfer.code, transfer.detail1, transfer.detail2 };
    m_moduleChains.clear();   // the module's profiles are its factory ones now
    if (showTransferResult(result, tr("Factory Defaults"), tr("Factory defaults loaded."),
                           tr("All settings were stored permanently."))
        == int(ZVO_RESULT_APPLIED)) {
        setReconnectAfterClose(true);
        setCloseAfterSend(true);
    }
    return 0;
}

// Object 0x106: the drive-select assignment table.
int zvoRemoteMessage::onDriveSelectTable(uint8_t *msg)
{
    if (!isResponse(msg, tr("All settings were stored temporarily.")))
        return 0;
    const QJsonArray modes = selectorModes(m_dataset, m_carId);
    if (modes.isEmpty())
        return 0;
    m_selectorModes.clear();
    for (const QJsonValue &v : modes) {
        const QJsonObject mode = v.toObject();
        m_selectorModes.append({ mode.value(QStringLiteral("ID")).toInt(), mode.value(QStringLiteral("Label")).toString() });
    }
    m_selectors.clear();
    for (const quint8 mode : zvoDecodeDriveSelectTable(messageData(msg)).rows)
        m_selectors.append(mode);
    emit driveSelectTableChanged(m_selectors, m_selectorModes);
    return 0;
}

void zvoRemoteMessage::setSelectorValue(int row, int modeId)
{
    if (row >= 0 && row < m_selectors.size())
        m_selectors[row] = modeId;
}

void zvoRemoteMessage::DSProfileChanged(int)
{
    enforceUniqueSelectors();
    emit driveSelectEdited();
}

void zvoRemoteMessage::enforceUniqueSelectors()
{
    const int unassigned = m_selectorModes.isEmpty() ? 0 : m_selectorModes.first().id;
    QMap<int, int> takenBy;   // mode -> the row that holds it
    QList<QPair<int, int>> refused;   // row, the row holding its mode
    QList<int> refusedModes;
    for (int row = 0; row < m_selectors.size(); ++row) {
        int &value = m_selectors[row];
        if (value == 0)
            continue;
        const auto held = takenBy.constFind(value);
        if (held != takenBy.constEnd()) {
            refused.append({ row, held.value() });
            refusedModes.append(value);
            value = unassigned;
        } else {
            takenBy.insert(value, row);
        }
    }
    if (refused.isEmpty())
        return;
    emit selectorValuesChanged(m_selectors);
    for (int i = 0; i < refused.size(); ++i)
        emit selectorRefused(refused.at(i).first, refused.at(i).second, refusedModes.at(i));
}

// Objects 0x107 and 0x109: the two driving options.
int zvoRemoteMessage::onCruiseControlLever(uint8_t *msg)
{
    return optionAnswer(msg);
}

int zvoRemoteMessage::onIgnoreDriveSelect(uint8_t *msg)
{
    return optionAnswer(msg);
}

int zvoRemoteMessage::optionAnswer(uint8_t *msg)
{
    if (!isResponse(msg, tr("Profilesettings stored temporarily in ECU.")))
        return 0;
    emit optionChanged(serial_message_object(msg), zvoDecodeOption(messageData(msg)).on);
    return 0;
}

// Object 0x108: the ESM types the module knows and the one selected.
int zvoRemoteMessage::onEsmTypes(uint8_t *msg)
{
    if (!isResponse(msg, tr("All settings were stored temporarily.")))
        return 0;
    QList<zvoListEntry> types;
    const zvoEsmTypes esm = zvoDecodeEsmTypes(messageData(msg));
    for (const quint8 id : esm.types)
        types.append({ id, esmLabel(m_dataset, id) });
    emit esmTypesChanged(types, esm.current);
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
            showTransferResult(result, tr("Datatransfer to ECU"), textTemporarily, stored);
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
    m_selectors.clear();
    m_selectorModes.clear();
    emit moduleTabsRemoved();
}

QString zvoRemoteMessage::moduleVersionText() const
{
    return m_moduleMajor < 0 ? QString() : QString::asprintf("%d.%02d", m_moduleMajor, m_moduleMinor);
}

QString zvoRemoteMessage::offeredVersionText() const
{
    return m_updater->offeredVersionText(m_articleNumber);
}

void zvoRemoteMessage::startManualUpdate()
{
    if (m_updater->isBusy()) {
        OnlineUpdaterNotifications(tr("An update is already running."));
        return;
    }
    send(zvoEncodeUpdateMode());
    setCloseAfterSend(true);
    emit firmwareStatusStarted(tr("Waiting for Bootloader"));
    m_updater->startManualInstallation(m_moduleMajor, m_moduleMinor);
}

void zvoRemoteMessage::startOnlineUpdate()
{
    if (m_updater->isBusy()) {
        // The status window keeps what the running update said.
        m_updater->downloadFirmware(m_articleNumber);
        return;
    }
    emit firmwareStatusStarted(tr("trying to download firmware..."));
    m_updater->downloadFirmware(m_articleNumber);
    // A failed compatibility check no longer ends the connection.
    setCloseAfterSend(false);
}

void zvoRemoteMessage::OnlineUpdaterNotifications(const QString &txt)
{
    emit firmwareStatusText(txt);
}

void zvoRemoteMessage::FirmwareDownloadStatus(downloadState_t state, const QString &notifyTxt)
{
    OnlineUpdaterNotifications(notifyTxt);
    if (state == DownloadFailed) {
        setCloseAfterSend(true);
        emit closeRequested();
    } else if (state == DownloadFinished) {
        // The module restarts as its update drive; the updater takes over.
        send(zvoEncodeUpdateMode());
        OnlineUpdaterNotifications(tr("Waiting for Bootloader"));
        // the module comes back as a serial port once it has installed the file
        setReconnectAfterClose(true);
        setCloseAfterSend(true);
        m_updater->startInstallation();
    }
}

// The car list's labels are the data's own; the label of the entry "no car
// chosen" of the built-in list is a text of the interface and is shown in
// the interface's language.
QString zvoRemoteMessage::shownCarLabel(int id) const
{
    static const char *const kChooseCar = QT_TR_NOOP("-- Bitte Fahrzeug wählen --");
    const QString label = carLabel(m_dataset, id);
    if (id == ZVO_CAR_CHOOSE && label == QString::fromUtf8(kChooseCar))
        return tr(kChooseCar);
    return label;
}

QString zvoRemoteMessage::datasetText()
{
    listOfCarsDataset dataset;
    return encodeDatasetText(dataset, m_dataset);
}

bool zvoRemoteMessage::takeNewListOfCars(const QByteArray &container)
{
    listOfCarsDataset dataset;
    const QJsonObject list = decodeDatasetBytes(dataset, container);
    if (dataset.errorCode != 0 || !isUsableCarList(list))
        return false;   // a damaged download never replaces the list in use
    m_dataset = list;
    return true;
}

// The updater downloaded a newer list. Lists and labels already shown stay
// as they are; the new list serves the next lookups and is stored at once.
void zvoRemoteMessage::processNewListOfCars()
{
    if (takeNewListOfCars(m_updater->listOfCarsData()))
        emit carListReplaced(datasetText());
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
        const QByteArray stored = m_pendingStores.take(number);
        if (transfer.stored() && !stored.isNull())
            m_moduleChains.insert(number, stored);
        else if (transfer.stored())
            m_moduleChains.remove(number);
        // Factory defaults the module took: the page shows what it holds now.
        if (m_pendingDefaults.remove(number)
            && (transfer.code == ZVO_RESULT_APPLIED || transfer.code == ZVO_RESULT_STORED))
            requestRead(zvoProfileObject(number));
        emit profileWriteConfirmed(number, transfer.code);
    }
    if (!isResponse(msg, tr("All settings were stored temporarily.")))
        return 0;
    const QByteArray chain = messageData(msg);
    m_moduleChains.insert(number, QByteArray(chain.constData(), chain.size()));
    parseProfilePayload(number, msg + SERIAL_MSG_HEADER_SIZE, chain.size());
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
        if (command == SERIAL_CMD_STORE)
            m_pendingStores.insert(index + 1, chain);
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
    m_pendingStores.remove(index + 1);
    if (send(zvoEncodeProfileDefaults(index)))
        m_pendingDefaults.insert(index + 1);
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
    QIODevice *device = m_session.device();
    if (!device || !device->isOpen())
        return false;
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    // One write: the frames go out whole, so the line lands between two of them.
    const bool written = device->write(bytes) == bytes.size();
    if (auto *port = qobject_cast<QSerialPort *>(device))
        port->flush();
    return written;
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
    emit streamFileDialogRequested(m_streamLog.fileName());
}

void zvoRemoteMessage::cb_streamFile(bool checked)
{
    if (checked) {
        if (!isStreaming())
            openStreamFileDiag();
        return;
    }
    closeStreamFile();
}

bool zvoRemoteMessage::openStreamFile(const QString &chosen)
{
    const bool was = isStreaming();
    if (!m_streamLog.open(zvoStreamLog::streamFileName(chosen))) {
        emit boxRequested(WarningBox, streamFileBoxTitle(),
                          streamFileErrorText(m_streamLog.fileName(), m_streamLog.errorString()));
        return false;
    }
    if (!was)
        emit streamingChanged(true);
    return true;
}

void zvoRemoteMessage::closeStreamFile()
{
    if (!isStreaming())
        return;
    m_streamLog.close();
    emit streamingChanged(false);
}

void zvoRemoteMessage::recordStreamChunk(const QByteArray &chunk)
{
    if (!isStreaming())
        return;
    const QString file = m_streamLog.recordingFileName();
    if (m_streamLog.write(chunk))
        return;
    // The write failed and the recording has ended. The box comes from the
    // event loop, not from inside the receive path.
    const QString text = streamFileErrorText(file, m_streamLog.errorString());
    emit streamingChanged(false);
    QMetaObject::invokeMethod(
        this, [this, text] { emit boxRequested(WarningBox, streamFileBoxTitle(), text); }, Qt::QueuedConnection);
}

QString zvoRemoteMessage::streamFileTitle()
{
    return tr("Daten export");
}

QString zvoRemoteMessage::streamFileBoxTitle()
{
    return tr("logfile");
}

QString zvoRemoteMessage::streamFileErrorText(const QString &fileName, const QString &reason)
{
    // Its own entry in the catalogues: the profile files word the same
    // source text differently in English.
    return tr("Fehler beim schreiben von %1:\n%2.", "stream file").arg(fileName, reason);
}
