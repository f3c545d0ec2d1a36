#include "zvoremotemessage.h"

#include "listofcarsdataset.h"
#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSerialPort>
#include <QSignalMapper>
#include <QTableWidget>
#include <QTextBrowser>
#include <QSet>

#include <cstring>

QMap<int, zvoRemoteMessage::Handler> zvoRemoteMessage::handlerMap;

namespace {

const char kBuiltInCarList[] = ":/myBin/dataset/tonwerklistofcars_174.zvo";

quint32 be32(const uint8_t *p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]; }

} // namespace

zvoRemoteMessage::zvoRemoteMessage(QMainWindow *window, Ui_MainWindow *ui, const QString &storedCarList)
    : QObject(nullptr)
    , m_storedCarList(storedCarList)
    , m_window(window)
    , m_ui(ui)
    , m_streamFileName(QStringLiteral("stream.zvf"))
{
    std::memset(m_rxStorage, 0, sizeof m_rxStorage);
    std::memset(m_txStorage0, 0, sizeof m_txStorage0);
    std::memset(m_txStorage1, 0, sizeof m_txStorage1);
    std::memset(m_buffer, 0, sizeof m_buffer);

    serial_link_init();
    serial_queue_setup(&m_rx, m_rxStorage, kReceiveSlots, nullptr, 0);
    serial_queue_setup(&m_tx, m_txStorage0, kDataSlots, m_txStorage1, kControlSlots);

    if (handlerMap.isEmpty()) {
        handlerMap.insert(0x001, &zvoRemoteMessage::onArticleNumber);
        handlerMap.insert(0x002, &zvoRemoteMessage::onModuleVersion);
        handlerMap.insert(0x003, &zvoRemoteMessage::onObjectList);
        handlerMap.insert(0x004, &zvoRemoteMessage::ignoreMessage);
        handlerMap.insert(0x005, &zvoRemoteMessage::onRequiredAppVersion);
        handlerMap.insert(0x100, &zvoRemoteMessage::ignoreMessage);
        handlerMap.insert(0x102, &zvoRemoteMessage::onActiveProfile);
        handlerMap.insert(0x103, &zvoRemoteMessage::onSupportedCars);
        handlerMap.insert(0x104, &zvoRemoteMessage::onSystemStatus);
        handlerMap.insert(0x105, &zvoRemoteMessage::onFactoryDefaultsResult);
        handlerMap.insert(0x106, &zvoRemoteMessage::onDriveSelectTable);
        handlerMap.insert(0x107, &zvoRemoteMessage::onCruiseControlLever);
        handlerMap.insert(0x108, &zvoRemoteMessage::onEsmTypes);
        handlerMap.insert(0x109, &zvoRemoteMessage::onIgnoreDriveSelect);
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

    m_clock.start();
    m_config = zvoConfiguration::load();

    // The stored list wins over the built-in one, unless it does not decode:
    // an empty list would leave every car and ESM unnamed and would be
    // stored again at exit, for good.
    listOfCarsDataset dataset;
    if (!m_storedCarList.isEmpty())
        m_dataset = decodeDatasetText(dataset, m_storedCarList);
    if (m_dataset.isEmpty()) {
        listOfCarsDataset builtIn;
        m_dataset = decodeDatasetFile(builtIn, QString::fromLatin1(kBuiltInCarList));
    }
}

zvoRemoteMessage::~zvoRemoteMessage()
{
    if (m_streamFile && m_streamFile->isOpen())
        m_streamFile->close();
    delete m_streamFile;
    m_streaming = false;
}

int zvoRemoteMessage::send(uint8_t flags, uint16_t objectId, uint8_t command, uint16_t length,
                           const uint8_t *data, uint8_t queue)
{
    const int ok = serial_send(&m_tx, flags, objectId, command, length, data, queue);
    // Reads and writes that the module answers keep the tool busy until the answer.
    if (ok && queue == 0 && !(flags & SERIAL_FRAME_NOACK) && objectId != 4)
        m_awaiting.insert(objectId, m_clock.elapsed());
    return ok;
}

void zvoRemoteMessage::resetLink()
{
    serial_link_reset_state();
    serial_queue_reset(&m_rx, 0);
    serial_queue_reset(&m_tx, 0);
    serial_queue_reset(&m_tx, 1);
    m_awaiting.clear();
}

bool zvoRemoteMessage::isBusy()
{
    if (!m_port || !m_port->isOpen())
        return false;
    const qint64 now = m_clock.elapsed();
    for (auto it = m_awaiting.begin(); it != m_awaiting.end();) {
        if (now - it.value() > 3000)
            it = m_awaiting.erase(it);
        else
            ++it;
    }
    return serial_queue_count(&m_tx, 0) > 0 || (serial_link_flags() & SERIAL_LINK_AWAIT_ACK)
           || !m_awaiting.isEmpty();
}

int zvoRemoteMessage::receive(QByteArray &chunk)
{
    auto *bytes = reinterpret_cast<uint8_t *>(chunk.data());
    const int result = serial_receive(bytes, static_cast<size_t>(chunk.size()), &m_rx, &m_tx);

    if (!(serial_link_flags() & SERIAL_LINK_IN_FRAME)) {
        if (m_terminalOutput)
            m_terminalOutput->append(QString::fromUtf8(chunk.constData()));   // up to the first zero byte
        if (m_streaming && m_streamFile)
            m_streamFile->write(chunk);
    }

    // Every message completed by this chunk is handled now, even when the
    // chunk ended with another event (an ACK behind the message). A handler
    // may show a modal box, whose event loop brings more bytes in here: those
    // are received and acknowledged at once, but handled one after the other
    // by the outer loop, never inside another handler.
    if (m_dispatching)
        return result;
    m_dispatching = true;
    while (serial_queue_has_message(&m_rx)) {
        std::memset(m_buffer, 0, sizeof m_buffer);
        const int r = serial_dispatch(serial_pc_objects, m_buffer, kMessageBufferSize, &m_tx, &m_rx);
        if (r != SERIAL_DISPATCH_NO_HANDLER)
            continue;
        dispatch(serial_message_object(m_buffer), m_buffer);
    }
    m_dispatching = false;
    return result;
}

void zvoRemoteMessage::dispatch(int objectId, uint8_t *buffer)
{
    m_awaiting.remove(objectId);
    const auto it = handlerMap.constFind(objectId);
    if (it == handlerMap.constEnd())
        return;
    (this->*(it.value()))(buffer);
}

quint8 zvoRemoteMessage::dataByte(const uint8_t *msg, int k) const
{
    if (k < 0 || k >= dataLength(msg))
        return 0;
    return msg[SERIAL_MSG_HEADER_SIZE + k];
}

int zvoRemoteMessage::dataLength(const uint8_t *msg) const
{
    // What the header announces, but never more than the buffer holds.
    return qMin(int(serial_message_length(msg)), kMessageBufferSize - int(SERIAL_MSG_HEADER_SIZE));
}

int zvoRemoteMessage::countedEntries(const uint8_t *msg, int firstEntry, int entrySize) const
{
    if (dataLength(msg) < 4)
        return 0;
    const quint32 announced = be32(msg + SERIAL_MSG_HEADER_SIZE);
    const int present = qMax(0, (dataLength(msg) - firstEntry) / entrySize);
    return int(qMin<quint32>(announced, quint32(present)));
}

void zvoRemoteMessage::requestRead(uint16_t objectId)
{
    const uint8_t zero = 0;
    send(0, objectId, SERIAL_CMD_READ, 1, &zero, 0);
}

QWidget *zvoRemoteMessage::firstPage() const
{
    return m_ui->tabWidget->widget(0);
}

void zvoRemoteMessage::selectProfile(int profileNumber)
{
    const uint8_t b = uint8_t(profileNumber);
    serial_send(&m_tx, 0, 0x102, SERIAL_CMD_WRITE, 1, &b, 0);
}

int zvoRemoteMessage::showTransferResult(const uint8_t *result, const QString &title, const QString &text3,
                                         const QString &text5)
{
    const int code = result[0];
    switch (code) {
    case 3:
        QMessageBox::information(firstPage(), title, text3);
        break;
    case 5:
        QMessageBox::information(firstPage(), title, text5);
        break;
    case 4:
    case 6:
        QMessageBox::critical(firstPage(), title,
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
    const int n = dataLength(msg);
    const char *text = reinterpret_cast<const char *>(msg + SERIAL_MSG_HEADER_SIZE);
    int len = 0;
    while (len < n && text[len])
        ++len;
    m_articleNumber = QString::fromLocal8Bit(text, len);
    m_ui->label_article_id->setText(m_articleNumber);
    return 0;
}

// Object 2: software version and date; the first compatibility check.
int zvoRemoteMessage::onModuleVersion(uint8_t *msg)
{
    const int major = dataByte(msg, 0), minor = dataByte(msg, 1);
    const int year = dataByte(msg, 2), month = dataByte(msg, 3), day = dataByte(msg, 4);
    m_ui->label_sw_info->setText(QString::asprintf("Module: %d.%d / %02d-%02d-%04d", major, minor, day, month,
                                                   year + 2000));
    if (major * 256 + minor > kMinModuleVersion) {
        requestRead(5);
        // The firmware offered online is shown once the updater exists.
        return 0;
    }
    showActionBoxForIncompatibleModule(major, minor);
    return 0;
}

void zvoRemoteMessage::showActionBoxForIncompatibleModule(int major, int minor)
{
    const QString site = m_config.makerWebSite.toHtmlEscaped();
    QMessageBox box(firstPage());
    box.setInformativeText(
        tr("<p><center><b>Incompatible ECU Software</b></center></p><p>In order to use this application a newer "
           "software needs to be installed on the Zelvano ECU..</p><p>Current Software: <b>%1.%2</b><br/>Required "
           "Software: <b>%3.%4</b></p><p>Updates are only available under this URL:</p>")
            .arg(major)
            .arg(minor)
            .arg(4)
            .arg(52)
        + QStringLiteral("<a href=\"%1\">%1</a></p>").arg(site));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    QPushButton *online = nullptr;
    const bool indexReceived = false;   // no update index without the online updater
    if (indexReceived)
        online = box.addButton(tr("Start &Onlineupdate"), QMessageBox::ActionRole);
    QPushButton *updateMode = box.addButton(tr("Activate &Updatemode"), QMessageBox::ActionRole);
    box.exec();
    if (box.clickedButton() == updateMode) {
        const uint8_t zero = 0;
        send(0, 4, SERIAL_CMD_WRITE, 1, &zero, 0);
    }
    m_closeAfterSend = true;
    if (online && box.clickedButton() == online)
        startOnlineUpdate();
}

// Object 5: the application version the module requires; the second check.
int zvoRemoteMessage::onRequiredAppVersion(uint8_t *msg)
{
    const qint64 key = serial_date_key(dataByte(msg, 3), dataByte(msg, 4), dataByte(msg, 5));
    if (key > kAppReleaseKey) {
        const QString site = m_config.makerWebSite.toHtmlEscaped();
        QMessageBox::warning(
            firstPage(), QStringLiteral("zvoTonwerk Software"),
            tr("<p><center><b>Application too old</b></center></p><p>A newer version of this application is "
               "required in order to be able to connect to this ECU.</p><p>Current Software: "
               "<b>%1.%2.%3</b><br/>Required Software: <b>%4.%5.%6</b></p><p>Updates are only available under "
               "this URL:</p>")
                    .arg(kAppMajor)
                    .arg(kAppMinor)
                    .arg(kAppPatch)
                    .arg(dataByte(msg, 0))
                    .arg(dataByte(msg, 1))
                    .arg(dataByte(msg, 2))
                + QStringLiteral("<a href=\"%1\">%1</a></p>").arg(site));
        m_closeAfterSend = true;
        return 0;
    }
    requestRead(3);
    return 0;
}

// Object 3: the module's object list; asks for every listed value.
int zvoRemoteMessage::onObjectList(uint8_t *msg)
{
    const int count = dataLength(msg) / 2;
    for (int i = 0; i < count; ++i) {
        const int id = (dataByte(msg, 2 * i) << 8) | dataByte(msg, 2 * i + 1);
        switch (id) {
        case 0x004:
            m_ui->Update_Button->setEnabled(true);
            break;
        case 0x006:
            // The diagnostics page comes with the terminal.
            break;
        case 0x100:
            m_testSliderOffered = true;
            break;
        case 0x101: case 0x102: case 0x103: case 0x104: case 0x106: case 0x107: case 0x108: case 0x109:
        case 0x201: case 0x202: case 0x203: case 0x204: case 0x205: case 0x206:
            requestRead(uint16_t(id));
            break;
        case 0x105:
            m_ui->FactoryDefault_Button->setEnabled(true);
            break;
        default:
            break;
        }
    }
    return 0;
}

// Object 0x102: the active profile, 0 = module passive.
int zvoRemoteMessage::onActiveProfile(uint8_t *msg)
{
    const int profile = dataByte(msg, 0);
    const QString text = profile ? QString::number(profile) : tr("<font color=red>%1</font> - Modul passiv!").arg(0);
    m_ui->label_activeProfile->setText(QStringLiteral("<b>%1</b>").arg(text));
    return 0;
}

// Object 0x103: the cars the module supports, or the answer to a car selection.
int zvoRemoteMessage::onSupportedCars(uint8_t *msg)
{
    if (!isResponse(msg, tr("All settings were stored temporarily.")))
        return 0;
    QComboBox *box = m_ui->comboBox_manual_supportedCars;
    box->clear();
    box->addItem(carLabel(m_dataset, 0xFFFE), 0xFFFE);
    const int count = countedEntries(msg, 4, 2);
    for (int i = 0; i < count; ++i) {
        const int id = (dataByte(msg, 4 + 2 * i) << 8) | dataByte(msg, 5 + 2 * i);
        if (id == 0xFFFF)
            continue;
        box->addItem(carLabel(m_dataset, id), id);
    }
    return 0;
}

// Object 0x104: detected car, connections and vehicle signals.
int zvoRemoteMessage::onSystemStatus(uint8_t *msg)
{
    m_carId = quint16((dataByte(msg, 0) << 8) | dataByte(msg, 1));
    if (m_carId != 0) {
        m_ui->label_activeCarType->setStyleSheet(QStringLiteral("color:lightgrey"));
        m_ui->label_activeCarType->setText(carLabel(m_dataset, m_carId));
    } else {
        m_ui->label_activeCarType->setStyleSheet(QStringLiteral("color:red"));
        m_ui->label_activeCarType->setText(tr("No car detected!"));
    }

    QString status;
    const quint8 connections = dataByte(msg, 2);
    const struct {
        QCheckBox *box;
        quint8 bit;
        const char *warning;
    } links[] = {
        { m_ui->cb_CAN1Data, 0x02, QT_TR_NOOP("Please check connection to CAN 1<br>") },
        { m_ui->cb_CAN2Data, 0x04, QT_TR_NOOP("Please check connection to CAN 2<br>") },
        { m_ui->cb_EcuConnected, 0x01, QT_TR_NOOP("Please check connection to ESM<br>") },
    };
    for (const auto &l : links) {
        const bool on = connections & l.bit;
        l.box->setChecked(on);
        if (!on)
            status += tr(l.warning);
    }

    const quint8 signalBits = dataByte(msg, 5);
    m_ui->cb_CCDetected->setChecked(signalBits & 0x08);
    m_ui->cb_DriveSelectDetected->setChecked(signalBits & 0x04);
    m_ui->cb_RPMDetected->setChecked(signalBits & 0x02);
    m_ui->cb_ThrottleDetected->setChecked(signalBits & 0x01);
    m_ui->cb_SpeedSignalDetected->setChecked(signalBits & 0x10);

    if (status.isEmpty()) {
        m_ui->label_sysstate->setStyleSheet(QStringLiteral("color:lightgrey"));
        status = tr("Connections ok");
    } else {
        m_ui->label_sysstate->setStyleSheet(QStringLiteral("color:red"));
    }
    if (!m_ui->comboBox_manual_supportedCars->isEnabled() && m_ui->comboBox_manual_supportedCars->count() > 0)
        m_ui->comboBox_manual_supportedCars->setEnabled(true);
    m_ui->label_sysstate->setText(status);
    return 0;
}

// Object 0x105: the answer to the module's factory defaults.
int zvoRemoteMessage::onFactoryDefaultsResult(uint8_t *msg)
{
    if (serial_message_command(msg) != SERIAL_CMD_CONFIRM)
        return 0;
    const uint8_t result[3] = { dataByte(msg, 0), dataByte(msg, 1), dataByte(msg, 2) };
    if (showTransferResult(result, tr("Factory Defaults"), tr("Factory defaults loaded."),
                           tr("All settings were stored permanently."))
        == 3) {
        m_closeAfterSend = true;
        m_reconnectAfterClose = true;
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
    const int rows = countedEntries(msg, 4, 1);

    QTableWidget *table = m_ui->profile_select;
    // A second answer replaces the table instead of stacking boxes.
    for (QComboBox *old : table->findChildren<QComboBox *>())
        old->deleteLater();
    table->clearContents();
    table->setEnabled(true);
    table->show();
    table->setColumnCount(1);
    table->setRowCount(rows);
    table->setHorizontalHeaderItem(0, new QTableWidgetItem(tr("Selektor")));
    for (int j = 0; j < rows; ++j) {
        auto *box = new QComboBox(table);
        box->setObjectName(QStringLiteral("Selektor_%1").arg(j + 1));
        for (const QJsonValue &v : modes) {
            const QJsonObject mode = v.toObject();
            box->addItem(mode.value(QStringLiteral("Label")).toString(), mode.value(QStringLiteral("ID")).toInt());
        }
        const int wanted = box->findData(int(dataByte(msg, 4 + j)), Qt::UserRole, Qt::MatchExactly);
        if (wanted >= 0)
            box->setCurrentIndex(wanted);
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), m_dsMapper,
                QOverload<>::of(&QSignalMapper::map));
        m_dsMapper->setMapping(box, j);
        table->setCellWidget(j, 0, box);
        table->setVerticalHeaderItem(j, new QTableWidgetItem(j == 0 ? QStringLiteral("Passive")
                                                                    : tr("Map %1").arg(j)));
    }
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // The table is as wide as its rows (and a scroll bar) and at most as
    // high: it keeps the panel's columns narrow, and shrinks and scrolls when the window
    // is small.
    const int frame = 2 * table->frameWidth();
    const int headerWidth = table->verticalHeader()->sizeHint().width() + frame;
    table->setMaximumWidth(headerWidth + table->horizontalHeader()->length()
                           + table->verticalScrollBar()->sizeHint().width());
    table->setMinimumWidth(qMin(table->maximumWidth(), headerWidth + 100));
    table->setMaximumHeight(table->verticalHeader()->length() + frame);
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);   // asks for all rows
    table->setMinimumHeight(qMin(table->maximumHeight(), 2 * table->verticalHeader()->defaultSectionSize() + frame));
    return 0;
}

void zvoRemoteMessage::DSProfileChanged(int)
{
    enforceUniqueSelectors();
    if (!m_ui->DSStore_Button->isEnabled())
        m_ui->DSStore_Button->setEnabled(true);
}

void zvoRemoteMessage::enforceUniqueSelectors()
{
    QSet<int> taken;
    const QList<QComboBox *> boxes = m_ui->profile_select->findChildren<QComboBox *>();
    for (QComboBox *box : boxes) {
        const int value = box->currentData().toInt();
        if (value == 0)
            continue;
        if (taken.contains(value))
            box->setCurrentIndex(0);
        else
            taken.insert(value);
    }
}

// Objects 0x107 and 0x109: the two driving options.
int zvoRemoteMessage::onCruiseControlLever(uint8_t *msg)
{
    return optionAnswer(msg, m_ui->cb_CControl);
}

int zvoRemoteMessage::onIgnoreDriveSelect(uint8_t *msg)
{
    return optionAnswer(msg, m_ui->cb_IgnoreDriveSelect);
}

int zvoRemoteMessage::optionAnswer(uint8_t *msg, QCheckBox *box)
{
    if (!isResponse(msg, tr("Profilesettings stored temporarily in ECU.")))
        return 0;
    box->setEnabled(true);
    box->setChecked(dataByte(msg, 4) != 0);
    return 0;
}

// Object 0x108: the ESM types the module knows and the one selected.
int zvoRemoteMessage::onEsmTypes(uint8_t *msg)
{
    if (!isResponse(msg, tr("All settings were stored temporarily.")))
        return 0;
    QComboBox *box = m_ui->comboBox_ESM;
    box->clear();
    const int count = countedEntries(msg, 5, 1);
    for (int i = 0; i < count; ++i) {
        const int id = dataByte(msg, 5 + i);
        if (id == 0xFF)
            continue;
        box->addItem(esmLabel(m_dataset, id), id);
    }
    const int current = box->findData(int(dataByte(msg, 4)), Qt::UserRole, Qt::MatchExactly);
    if (current >= 0)
        box->setCurrentIndex(current);
    box->setEnabled(true);
    return 0;
}

bool zvoRemoteMessage::isResponse(uint8_t *msg, const QString &textTemporarily)
{
    const int command = serial_message_command(msg);
    if (command == SERIAL_CMD_CONFIRM) {
        const uint8_t result[3] = { dataByte(msg, 0), dataByte(msg, 1), dataByte(msg, 2) };
        showTransferResult(result, tr("Datatransfer to ECU"), textTemporarily,
                           tr("All settings were stored permanently."));
    }
    return command == SERIAL_CMD_RESPONSE;
}

int zvoRemoteMessage::ignoreMessage(uint8_t *)
{
    return 0;
}

void zvoRemoteMessage::removeModuleTabs()
{
    for (int n = 1; n <= 6; ++n) {
        if (QWidget *page = m_ui->tabWidget->findChild<QWidget *>(QStringLiteral("TabMAP_%1").arg(n)))
            delete page;
    }
    if (m_streaming) {
        if (m_streamFile)
            m_streamFile->close();
        m_streaming = false;
    }
    if (QWidget *page = m_ui->tabWidget->findChild<QWidget *>(QStringLiteral("TabDEBUG"))) {
        delete page;
        m_terminalOutput = nullptr;
        m_streamCheckBox = nullptr;
    }
}

void zvoRemoteMessage::startOnlineUpdate()
{
    // The download itself comes with the online updater; a failed
    // compatibility check no longer ends the connection from here on.
    m_closeAfterSend = false;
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
    if (dataset.errorCode != 0 || list.isEmpty())
        return false;   // a damaged download never replaces the list in use
    m_dataset = list;
    return true;
}

void zvoRemoteMessage::processNewListOfCars()
{
    // Fed by the online updater once it has downloaded a newer list.
}

// Profile pages and their buttons come with the profile editor.
void zvoRemoteMessage::testButton_pressed(int) {}
void zvoRemoteMessage::uploadButton_pressed(int) {}
void zvoRemoteMessage::downloadButton_pressed(int) {}
void zvoRemoteMessage::factoryDefaultsButton_pressed(int) {}
void zvoRemoteMessage::openImportFileDiag(int) {}
void zvoRemoteMessage::openExportFileDiag(int) {}
void zvoRemoteMessage::SlidervalueChanged(int) {}
