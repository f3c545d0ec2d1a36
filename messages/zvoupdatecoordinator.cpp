#include "zvoupdatecoordinator.h"

#include "listofcarsdataset.h"
#include "zvo_protocol.h"

#include <QCoreApplication>

namespace {

const char kBuiltInCarList[] = ":/myBin/dataset/tonwerklistofcars_174.zvo";

// The texts are the message layer's.
QString layerText(const char *source)
{
    return QCoreApplication::translate("zvoRemoteMessage", source);
}

} // namespace

zvoUpdateCoordinator::zvoUpdateCoordinator(onlineupdate *updater, const QJsonObject &carList, QObject *parent)
    : QObject(parent)
    , m_updater(updater)
    , m_carList(carList)
{
    m_updater->setParent(this);
    connect(m_updater, &onlineupdate::indexFinished, this, [this](bool received) {
        if (!received && !m_updater->indexProblem().isEmpty())
            emit onlineServiceProblem(m_updater->indexProblem());
    });
    connect(m_updater, &onlineupdate::updateEnded, this, &zvoUpdateCoordinator::updateEnded);
    m_updater->setDatasetVersion(qint64(m_carList.value(QStringLiteral("DatasetVersion")).toDouble()));
}

onlineupdate *zvoUpdateCoordinator::createUpdater(const zvoConfiguration &config)
{
    auto *updater = new onlineupdate;
    updater->setServerUrl(config.serviceUrl);
    updater->setCredentials(config.serviceUser, config.servicePassword);
    if (!config.caCertificates.isEmpty()) {
        QString error;
        if (!updater->addCaCertificatesFromFile(config.caCertificates, &error))
            qWarning("update service: the certificates in %s cannot be used: %s",
                     qPrintable(config.caCertificates), qPrintable(error));
    }
    // An installation without a service address makes no request.
    if (!config.serviceUrl.isEmpty())
        updater->requestUpdateIndex();
    return updater;
}

QJsonObject zvoUpdateCoordinator::startCarList(const QString &storedCarList)
{
    // A stored list that does not decode or lacks what the panel needs would
    // leave every car and ESM unnamed and would be stored again at exit, for
    // good: the built-in one takes its place.
    QJsonObject list;
    if (!storedCarList.isEmpty()) {
        listOfCarsDataset dataset;
        list = decodeDatasetText(dataset, storedCarList);
        if (!isUsableCarList(list))
            list = QJsonObject();
    }
    if (list.isEmpty()) {
        listOfCarsDataset builtIn;
        list = decodeDatasetFile(builtIn, QString::fromLatin1(kBuiltInCarList));
    }
    return list;
}

QString zvoUpdateCoordinator::carListText() const
{
    listOfCarsDataset dataset;
    return encodeDatasetText(dataset, m_carList);
}

// The car list's labels are the data's own; the label of the entry "no car
// chosen" of the built-in list is a text of the interface and is shown in
// the interface's language.
QString zvoUpdateCoordinator::shownCarLabel(int id) const
{
    static const char *const kChooseCar = QT_TRANSLATE_NOOP("zvoRemoteMessage", "-- Bitte Fahrzeug wählen --");
    const QString label = carLabel(m_carList, id);
    if (id == ZVO_CAR_CHOOSE && label == QString::fromUtf8(kChooseCar))
        return layerText(kChooseCar);
    return label;
}

bool zvoUpdateCoordinator::takeNewListOfCars(const QByteArray &container)
{
    listOfCarsDataset dataset;
    const QJsonObject list = decodeDatasetBytes(dataset, container);
    if (dataset.errorCode != 0 || !isUsableCarList(list))
        return false;   // a damaged download never replaces the list in use
    m_carList = list;
    return true;
}

// Lists and labels already shown stay as they are; the new list serves the
// next lookups and is stored at once.
void zvoUpdateCoordinator::processNewListOfCars()
{
    if (takeNewListOfCars(m_updater->listOfCarsData()))
        emit carListReplaced(carListText());
}

void zvoUpdateCoordinator::moduleVersionReported(const QString &article, int major, int minor, bool compatible)
{
    m_moduleMajor = major;
    m_moduleMinor = minor;
    // After an installation only the version that was installed is a success.
    m_updater->moduleVersionReported(major, minor);
    if (!compatible)
        return;
    const QString offered = m_updater->availableFirmwareText(article);
    if (!offered.isEmpty()) {
        const qint64 offeredNumber = m_updater->offeredVersionNumber(article);
        emit onlineFirmwareOffered(offered, offeredNumber >= 0 && qint64(major) * 100 + minor >= offeredNumber);
    } else if (!m_updater->indexReceived() && !m_updater->indexProblem().isEmpty()) {
        emit onlineServiceProblem(m_updater->indexProblem());
    }
}

QString zvoUpdateCoordinator::moduleVersionText() const
{
    return m_moduleMajor < 0 ? QString() : QString::asprintf("%d.%02d", m_moduleMajor, m_moduleMinor);
}

QString zvoUpdateCoordinator::offeredVersionText(const QString &article) const
{
    return m_updater->offeredVersionText(article);
}

bool zvoUpdateCoordinator::startOnlineUpdate(const QString &article)
{
    if (m_updater->isBusy()) {
        // The status window keeps what the running update said.
        m_updater->downloadFirmware(article);
        return false;
    }
    emit firmwareStatusStarted(layerText("trying to download firmware..."));
    m_updater->downloadFirmware(article);
    return true;
}

bool zvoUpdateCoordinator::mayStartManualUpdate()
{
    if (!m_updater->isBusy())
        return true;
    notify(layerText("An update is already running."));
    return false;
}

void zvoUpdateCoordinator::beginManualInstallation()
{
    emit firmwareStatusStarted(layerText("Waiting for Bootloader"));
    m_updater->startManualInstallation(m_moduleMajor, m_moduleMinor);
}

bool zvoUpdateCoordinator::downloadStatus(downloadState_t state, const QString &notifyTxt)
{
    notify(notifyTxt);
    return state == DownloadFinished;
}

void zvoUpdateCoordinator::beginInstallation()
{
    notify(layerText("Waiting for Bootloader"));
    m_updater->startInstallation();
}
