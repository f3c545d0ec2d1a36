#include "onlineupdate.h"

#include "manufacturerdetails.h"
#include "updateindex.h"
#include "zvo_protocol.h"
#include "zvodevices.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>

#include <cstdio>

const qint64 onlineupdate::kMaxFirmwareBytes = ZVO_UPDATE_DRIVE_SIZE;

namespace {

const char kListOfCarsId[] = "tonwerklistofcars";
const char kNoUpdateFile[] = "No updatefile found. Please contact Zelvano support";

// Properties a request carries to its reply handler.
const char kMaxBytesProperty[] = "zvoMaxBytes";
const char kSha256Property[] = "zvoSha256";
const char kRefusedProperty[] = "zvoRefusedUrl";
const char kTooLargeProperty[] = "zvoTooLarge";

} // namespace

onlineupdate::onlineupdate()
    : QObject(nullptr)
{
    qRegisterMetaType<downloadState_t>("downloadState_t");
    m_brands = new manufacturerDetails(this);

    m_xmlManager = new QNetworkAccessManager(this);
    m_firmwareManager = new QNetworkAccessManager(this);
    m_listOfCarsManager = new QNetworkAccessManager(this);
    connect(m_xmlManager, &QNetworkAccessManager::finished, this, &onlineupdate::downloadFinishedXMLManager);
    connect(m_firmwareManager, &QNetworkAccessManager::finished, this, &onlineupdate::downloadFinishedFirmware);
    connect(m_listOfCarsManager, &QNetworkAccessManager::finished, this, &onlineupdate::downloadFinishedListOfCars);
    for (QNetworkAccessManager *manager : { m_xmlManager, m_firmwareManager, m_listOfCarsManager })
        connect(manager, &QNetworkAccessManager::authenticationRequired, this, &onlineupdate::AuthRequired);

    m_fileSystemTimer = new QTimer(this);
    m_fileSystemTimer->setInterval(kPollIntervalMs);
    connect(m_fileSystemTimer, &QTimer::timeout, this, &onlineupdate::checkFileSystemTimerOverrun);
    m_rebootTimer = new QTimer(this);
    m_rebootTimer->setInterval(kRebootTimeoutMs);
    connect(m_rebootTimer, &QTimer::timeout, this, &onlineupdate::RebootTimerOverrun);
}

onlineupdate::~onlineupdate() = default;

void onlineupdate::setServerUrl(const QString &url)
{
    m_serverUrl = url;
}

void onlineupdate::setCredentials(const QString &user, const QString &password)
{
    m_userName = user;
    m_password = password;
}

void onlineupdate::addCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_extraCaCertificates += certificates;
}

bool onlineupdate::addCaCertificatesFromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.read(kMaxIndexBytes), QSsl::Pem);
    if (certificates.isEmpty()) {
        if (error)
            *error = tr("no certificate in PEM form");
        return false;
    }
    addCaCertificates(certificates);
    return true;
}

void onlineupdate::setRebootTimeout(int ms)
{
    m_rebootTimer->setInterval(ms);
}

void onlineupdate::requestUpdateIndex()
{
    get(m_xmlManager, QUrl(m_serverUrl), kMaxIndexBytes, QByteArray());
}

void onlineupdate::setDatasetVersion(qint64 version)
{
    m_datasetVersion = version;
    m_datasetCheckPending = true;
}

bool onlineupdate::isServiceUrl(const QUrl &url) const
{
    return zvoUpdateIndex::isServiceUrl(url, QUrl(m_serverUrl));
}

bool onlineupdate::isAllowedUrl(const QUrl &url) const
{
    return zvoUpdateIndex::isAllowedUrl(url, QUrl(m_serverUrl));
}

QNetworkReply *onlineupdate::get(QNetworkAccessManager *manager, const QUrl &url, qint64 maxBytes,
                                 const QByteArray &sha256Hex)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    if (!isServiceUrl(url)) {
        // Never hand cached credentials of the service to another host.
        request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    }
    if (!m_extraCaCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(tls.caCertificates() + m_extraCaCertificates);
        request.setSslConfiguration(tls);
    }
    QNetworkReply *reply = manager->get(request);
    reply->setProperty(kMaxBytesProperty, maxBytes);
    reply->setProperty(kSha256Property, sha256Hex);

    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl &target) {
        if (isAllowedUrl(target)) {
            emit reply->redirectAllowed();
        } else {
            reply->setProperty(kRefusedProperty, true);
            reply->abort();
        }
    });
    const bool isFirmware = manager == m_firmwareManager;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, maxBytes, isFirmware](qint64 got, qint64 total) {
        if (got > maxBytes || total > maxBytes) {
            reply->setProperty(kTooLargeProperty, true);
            reply->abort();
            return;
        }
        if (isFirmware)
            emit firmwareProgress(got, total);
    });
    return reply;
}

QString onlineupdate::replyProblem(QNetworkReply *reply, const QByteArray &body, bool *refusedUrl) const
{
    *refusedUrl = reply->property(kRefusedProperty).toBool();
    if (*refusedUrl)
        return tr("redirected to an address that is not allowed");
    if (reply->property(kTooLargeProperty).toBool()
        || body.size() > reply->property(kMaxBytesProperty).toLongLong())
        return tr("the file is larger than %1 bytes").arg(reply->property(kMaxBytesProperty).toLongLong());
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    const QByteArray expected = reply->property(kSha256Property).toByteArray();
    if (!expected.isEmpty() && QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() != expected)
        return tr("the file does not match its SHA-256 checksum");
    return QString();
}

void onlineupdate::downloadFinishedXMLManager(QNetworkReply *reply)
{
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();   // closed once aborted
    bool refused = false;
    const QString problem = replyProblem(reply, body, &refused);
    if (!problem.isEmpty()) {
        // The address without any user information: a password never reaches a log.
        std::fprintf(stderr, "Download of %s failed: %s\n",
                     reply->request().url().toEncoded(QUrl::RemoveUserInfo).constData(),
                     problem.toLocal8Bit().constData());
        m_indexReceived = false;
        m_indexData.clear();
    } else {
        m_indexData = body;
        m_indexReceived = true;
        if (m_datasetCheckPending) {
            m_datasetCheckPending = false;
            checkListOfCars(m_datasetVersion);
        }
    }
    emit indexFinished(m_indexReceived);
    reply->deleteLater();
}

QString onlineupdate::indexText() const
{
    return zvoUpdateIndex::text(m_indexData);
}

qint64 onlineupdate::versionNumber(const QString &version)
{
    return zvoUpdateIndex::versionNumber(version);
}

QString onlineupdate::versionDisplay(const QString &version)
{
    return zvoUpdateIndex::versionDisplay(version);
}

QString onlineupdate::mapModel(const QString &model, QString *message)
{
    return zvoUpdateIndex::mapModel(model, message);
}

QDomElement onlineupdate::findModelElement(const QString &indexText, const QString &id)
{
    return zvoUpdateIndex::findModelElement(indexText, id);
}

void onlineupdate::checkListOfCars(qint64 versionInUse)
{
    const QDomElement element = findModelElement(indexText(), QString::fromLatin1(kListOfCarsId));
    if (element.isNull())
        return;
    if (versionNumber(element.attribute(QStringLiteral("version"))) <= versionInUse)
        return;
    const QUrl url(element.attribute(QStringLiteral("url")));
    if (!isAllowedUrl(url))
        return;   // like a failed download: silent, the list in use stays
    get(m_listOfCarsManager, url, kMaxCarListBytes, zvoUpdateIndex::sha256Of(element));
}

void onlineupdate::downloadFinishedListOfCars(QNetworkReply *reply)
{
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();   // closed once aborted
    bool refused = false;
    if (!replyProblem(reply, body, &refused).isEmpty() || body.isEmpty()) {
        m_listOfCarsData.clear();
    } else {
        m_listOfCarsData = body;
        emit newListOfCarsavailable();
    }
    reply->deleteLater();
}

QString onlineupdate::availableFirmwareText(const QString &model)
{
    if (!m_indexReceived || model.isEmpty())
        return QString();
    QString message;
    const QString mapped = mapModel(model, &message);
    if (!message.isEmpty())
        emit MessageBroadcast(message);
    const QDomElement element = findModelElement(indexText(), mapped);
    if (element.isNull())
        return QString();
    QString version = element.attribute(QStringLiteral("version"));
    if (!version.isEmpty())
        version = versionDisplay(version);
    return mapped + QStringLiteral(" / ") + version;
}

void onlineupdate::downloadFirmware(const QString &model)
{
    if (!m_indexReceived || model.isEmpty())
        return;
    emit MessageBroadcast(QStringLiteral("looking for %1").arg(model));
    QString message;
    const QString mapped = mapModel(model, &message);
    if (!message.isEmpty())
        emit MessageBroadcast(message);
    const QDomElement element = findModelElement(indexText(), mapped);
    const QUrl url(element.attribute(QStringLiteral("url")));
    if (element.isNull() || !isAllowedUrl(url)) {
        emit MessageBroadcast(QString::fromLatin1(kNoUpdateFile));
        return;
    }
    get(m_firmwareManager, url, kMaxFirmwareBytes, zvoUpdateIndex::sha256Of(element));
}

void onlineupdate::downloadFinishedFirmware(QNetworkReply *reply)
{
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();   // closed once aborted
    bool refused = false;
    QString problem = replyProblem(reply, body, &refused);
    if (problem.isEmpty() && body.isEmpty())
        problem = tr("the file is empty");   // an empty file on the drive would leave the module without firmware
    m_firmwareData.clear();
    if (refused) {
        emit MessageBroadcast(QString::fromLatin1(kNoUpdateFile));
    } else if (!problem.isEmpty()) {
        emit gotFirmware(DownloadFailed, QStringLiteral("Download failed %1").arg(problem));
    } else {
        m_firmwareData = body;
        emit gotFirmware(DownloadFinished, QStringLiteral("Download finished"));
    }
    reply->deleteLater();
}

void onlineupdate::AuthRequired(QNetworkReply *reply, QAuthenticator *authenticator)
{
    // Credentials belong to the configured service only; a host named by
    // the index (or reached by a redirect) never sees them.
    if (!isServiceUrl(reply->url()))
        return;
    authenticator->setUser(m_userName);
    authenticator->setPassword(m_password);
}

void onlineupdate::startInstallation()
{
    m_driveSearch.start();
    m_fileSystemTimer->start(kPollIntervalMs);
    m_installState = WaitForDrive;
}

QString onlineupdate::findUpdateDrive()
{
    for (const zvoDevices::VolumeEntry &volume : zvoDevices::volumes()) {
        if (!m_brands->matchLabel(volume.displayName))
            continue;
        if (volume.bytesTotal == ZVO_UPDATE_DRIVE_SIZE && volume.ready && volume.bytesAvailable == 0)
            return volume.rootPath;
    }
    return QString();
}

void onlineupdate::endInstallation()
{
    m_fileSystemTimer->stop();
    m_rebootTimer->stop();
    m_installState = Idle;
}

void onlineupdate::checkFileSystemTimerOverrun()
{
    const QString drive = findUpdateDrive();
    switch (m_installState) {
    case WaitForDrive:
    case WriteFirmware: {
        const bool overdue = m_driveSearch.isValid() && m_driveSearch.elapsed() > m_driveSearchLimitMs;
        if (drive.isEmpty()) {
            if (overdue) {
                emit MessageBroadcast(tr("The module's update drive did not appear within %1 seconds. Please "
                                         "disconnect the module, connect it again and retry the update.")
                                          .arg(m_driveSearchLimitMs / 1000));
                endInstallation();
            }
            return;
        }
        const QString fileName = m_brands->firmwareFileName();
        const QString path = drive + fileName;
        if (m_installState == WaitForDrive && QFile::exists(path)) {
            emit MessageBroadcast(QStringLiteral("Trying to remove old Firmware [..") + fileName + QStringLiteral("]"));
            QFile::remove(path);
            m_installState = WriteFirmware;
        }
        if (QFile::exists(path)) {
            if (overdue) {
                emit MessageBroadcast(tr("The old firmware file on the update drive could not be removed within "
                                         "%1 seconds.")
                                          .arg(m_driveSearchLimitMs / 1000));
                emit MessageBroadcast(QStringLiteral("New Firmware cannot be saved!"));
                endInstallation();
            }
            return;
        }
        emit MessageBroadcast(QStringLiteral("Old Firmware removed [..") + fileName + QStringLiteral("]"));
        QFile file(path);
        QString failure;
        if (m_firmwareData.isEmpty()) {
            failure = tr("There is no firmware to write.");
        } else if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            failure = file.errorString();
        } else {
            const qint64 written = file.write(m_firmwareData);
            if (written != m_firmwareData.size())
                failure = file.errorString();
            file.close();
            if (failure.isEmpty() && file.error() != QFileDevice::NoError)
                failure = file.errorString();
            if (!failure.isEmpty())
                file.remove();   // half an image must not be installed
        }
        if (!failure.isEmpty()) {
            emit MessageBroadcast(QStringLiteral("New Firmware cannot be saved!"));
            emit MessageBroadcast(failure);
            endInstallation();
            return;
        }
        emit MessageBroadcast(QStringLiteral("New Firmware saved. Trying Reboot."));
        m_rebootTimer->start();
        m_installState = WaitForModule;
        return;
    }
    case WaitForModule:
        for (const zvoDevices::SerialPortEntry &port : zvoDevices::serialPorts()) {
            if (port.hasVendorIdentifier && port.hasProductIdentifier && port.vendorIdentifier == ZVO_USB_VENDOR_ID
                && port.productIdentifier == ZVO_USB_PRODUCT_ID) {
                emit MessageBroadcast(QStringLiteral("Update successfull. Done."));
                endInstallation();
                return;
            }
        }
        return;
    default:
        return;
    }
}

void onlineupdate::RebootTimerOverrun()
{
    emit MessageBroadcast(QStringLiteral("Reboot failed. Please contact Zelvano Support."));
    endInstallation();
}
