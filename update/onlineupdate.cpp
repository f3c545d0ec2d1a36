/*
 * Carries a firmware update from the server's index to the version the module reports afterwards.
 * Requests go through get(), which keeps limits, expected hash and abort marks as properties on
 * the reply; the finished handlers pass the reply to replyProblem(), which turns them into one
 * text and cause. The image waits in m_firmwareData until startInstallation() starts a polled
 * state machine: WaitForDrive, WriteFirmware, WaitForModule, VerifyVersion, with WaitForFile as a
 * pause in manual updates. A firmware can be looked up once the index has arrived, and an
 * installation succeeds only through moduleVersionReported(). m_busy spans download and
 * installation, and endUpdate() announces the outcome.
 */
#include "onlineupdate.h"

#include "manufacturerdetails.h"
#include "updateindex.h"
#include "zvo_protocol.h"
#include "zvodevices.h"
#include "zvoregularfile.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>

// The image becomes a file on the update drive, so the drive's size is the limit for downloads and
// for files the user chooses.
const qint64 onlineupdate::kMaxFirmwareBytes = ZVO_UPDATE_DRIVE_SIZE;

namespace {

// The car list is an entry of the same index as the firmware and is looked up under this id like a
// model.
const char kListOfCarsId[] = "tonwerklistofcars";
const char kNoUpdateFile[] = "No updatefile found. Please contact Zelvano support";

// Properties a request carries to its reply handler.
const char kMaxBytesProperty[] = "zvoMaxBytes";
const char kSha256Property[] = "zvoSha256";
// abort() leaves the same network error whatever led to it, so the code sets a mark such as this
// one before aborting, and the reply handler can tell the reasons apart.
const char kRefusedProperty[] = "zvoRefusedUrl";
const char kTooLargeProperty[] = "zvoTooLarge";
const char kTimedOutProperty[] = "zvoTimedOut";
const char kRedirectsProperty[] = "zvoRedirects";
const char kSslProblemProperty[] = "zvoSslProblem";
const char kTransferTimeoutProperty[] = "zvoTransferTimeout";
const char kDownloadLimitProperty[] = "zvoDownloadLimit";
// Read by downloadFinishedFirmware() itself, not by replyProblem(): cancel() has its own outcome,
// so the aborted reply must not produce a second one.
const char kCancelledProperty[] = "zvoCancelled";

// The reason phrase of a status, for servers that send none.
QString reasonPhrase(int status)
{
    // Statuses from 400 up are network errors to Qt and leave replyProblem() earlier with Qt's own
    // text, so they need no phrase here.
    switch (status) {
    case 201: return QStringLiteral("Created");
    case 202: return QStringLiteral("Accepted");
    case 203: return QStringLiteral("Non-Authoritative Information");
    case 204: return QStringLiteral("No Content");
    case 205: return QStringLiteral("Reset Content");
    case 206: return QStringLiteral("Partial Content");
    case 300: return QStringLiteral("Multiple Choices");
    case 304: return QStringLiteral("Not Modified");
    default: return QString();
    }
}

bool isRedirectStatus(int status)
{
    // 300 and 304 are left out on purpose of the test: replyProblem() reports them as an
    // unexpected server status and not as a refused address.
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

QString versionShown(int major, int minor)
{
    // The minor number is padded to two digits, so 2 and 5 give "2.05", in step with the number
    // 205 that finishVerification() calculates for it.
    return QString::asprintf("%d.%02d", major, minor);
}

} // namespace

onlineupdate::onlineupdate()
    : QObject(nullptr)
{
    // Both types travel as signal arguments; once registered by name they can also pass through
    // queued connections.
    qRegisterMetaType<downloadState_t>("downloadState_t");
    qRegisterMetaType<zvoUpdateOutcome>("zvoUpdateOutcome");
    m_brands = new manufacturerDetails(this);

    // One manager for each kind of download, so that a finished signal leads straight to the right
    // handler. get() also recognises a firmware download by its manager.
    m_xmlManager = new QNetworkAccessManager(this);
    m_firmwareManager = new QNetworkAccessManager(this);
    m_listOfCarsManager = new QNetworkAccessManager(this);
    connect(m_xmlManager, &QNetworkAccessManager::finished, this, &onlineupdate::downloadFinishedXMLManager);
    connect(m_firmwareManager, &QNetworkAccessManager::finished, this, &onlineupdate::downloadFinishedFirmware);
    connect(m_listOfCarsManager, &QNetworkAccessManager::finished, this, &onlineupdate::downloadFinishedListOfCars);
    // All three share one credentials handler, which decides by the address of the reply and not
    // by the manager.
    for (QNetworkAccessManager *manager : { m_xmlManager, m_firmwareManager, m_listOfCarsManager })
        connect(manager, &QNetworkAccessManager::authenticationRequired, this, &onlineupdate::AuthRequired);

    m_fileSystemTimer = new zvoTimer(this);
    m_fileSystemTimer->setInterval(kPollIntervalMs);
    connect(m_fileSystemTimer, &zvoTimer::timeout, this, &onlineupdate::checkFileSystemTimerOverrun);
    // Limits the time from the written image to the module's return as a serial port.
    // endInstallation() stops it, also after its own overrun.
    m_rebootTimer = new zvoTimer(this);
    m_rebootTimer->setInterval(kRebootTimeoutMs);
    connect(m_rebootTimer, &zvoTimer::timeout, this, &onlineupdate::RebootTimerOverrun);
    m_verifyTimer = new zvoTimer(this);
    // One shot is enough, because the overrun ends the installation.
    m_verifyTimer->setSingleShot(true);
    m_verifyTimer->setInterval(kVerifyTimeoutMs);
    connect(m_verifyTimer, &zvoTimer::timeout, this, &onlineupdate::VerifyTimerOverrun);
}

onlineupdate::~onlineupdate() = default;

void onlineupdate::setClock(zvoClock *clock)
{
    // Timers and m_clock must run on the same clock: the drive search compares m_clock->now()
    // readings taken in timer polls. The limit timer of a request takes the clock when get()
    // creates it, so a change reaches later requests only.
    m_clock = zvoClock::orReal(clock);
    for (zvoTimer *t : { m_fileSystemTimer, m_rebootTimer, m_verifyTimer })
        t->setClock(m_clock);
}

void onlineupdate::setServerUrl(const QString &url)
{
    // Besides being the address of the index, this is the reference by which isServiceUrl() and
    // isAllowedUrl() judge other addresses.
    m_serverUrl = url;
}

void onlineupdate::setCredentials(const QString &user, const QString &password)
{
    // Kept until a server asks for them; AuthRequired() hands them to the configured service
    // alone.
    m_userName = user;
    m_password = password;
}

void onlineupdate::addCaCertificates(const QList<QSslCertificate> &certificates)
{
    // Added to those of earlier calls. get() puts them on top of the default certificates of each
    // new request, so requests already running are not affected.
    m_extraCaCertificates += certificates;
}

// Adds either the certificates found or nothing: on failure the list stays as it was and *error,
// if given, holds the reason.
bool onlineupdate::addCaCertificatesFromFile(const QString &path, QString *error)
{
    QFile file;
    QString why;
    if (zvoFiles::openRegularFile(file, path, &why) != zvoFiles::OpenResult::Opened) {
        if (error)
            *error = why;
        return false;
    }
    // The read is capped, so a very large file cannot fill the memory; whatever lies beyond
    // kMaxIndexBytes is not looked at.
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.read(kMaxIndexBytes), QSsl::Pem);
    if (certificates.isEmpty()) {
        if (error)
            *error = tr("no certificate in PEM form");
        return false;
    }
    addCaCertificates(certificates);
    return true;
}

// Clears the drives noted by excludeDrivesPresent(), so that call has to come after this one to
// have an effect.
void onlineupdate::setTargetModule(const zvoDeviceIdentity &module)
{
    m_target = module;
    m_drivesOfOthers.clear();
    m_saidAmbiguous = false;
}

// Notes the drives attached now as belonging to other modules. It has to run before the module to
// be updated shows its drive, or that drive would be excluded too. The list counts only while the
// target module is unknown, and endInstallation() clears it.
void onlineupdate::excludeDrivesPresent()
{
    m_drivesOfOthers.clear();
    // findUpdateDrive() cleans its paths the same way, so "/media/x/" and "/media/x" count as one
    // drive.
    for (const zvoDevices::VolumeEntry &drive : updateDrives())
        m_drivesOfOthers << QDir::cleanPath(drive.rootPath);
}

// Replaces the system's device lists with the caller's. An empty function brings back the lists of
// zvoDevices, since updateDrives() and modulePorts() test for one before calling it.
void onlineupdate::setDeviceLists(std::function<QList<zvoDevices::VolumeEntry>()> volumes,
                                  std::function<QList<zvoDevices::SerialPortEntry>()> ports)
{
    m_volumes = std::move(volumes);
    m_ports = std::move(ports);
}

// The label is tested first, and matchLabel() changes the row selected in brands even when a later
// test rejects the volume. A caller that needs the file name must match the label of its chosen
// drive again.
bool onlineupdate::isUpdateDrive(const zvoDevices::VolumeEntry &volume, manufacturerDetails &brands)
{
    return brands.matchLabel(volume.displayName) && volume.bytesTotal == ZVO_UPDATE_DRIVE_SIZE && volume.ready
           && volume.bytesAvailable == 0;
}

// Although const, this moves the selection in m_brands, which ends on the last volume looked at.
// With a matching drive followed by an ordinary disk, no row is selected afterwards;
// findUpdateDrive() therefore selects the brand anew.
QList<zvoDevices::VolumeEntry> onlineupdate::updateDrives() const
{
    QList<zvoDevices::VolumeEntry> drives;
    for (const zvoDevices::VolumeEntry &volume : m_volumes ? m_volumes() : zvoDevices::volumes())
        if (isUpdateDrive(volume, *m_brands))
            drives << volume;
    return drives;
}

QList<zvoDevices::VolumeEntry> onlineupdate::updateDrivesAmong(const QList<zvoDevices::VolumeEntry> &volumes)
{
    // A table of its own, so that the brand selected for a running installation is left alone.
    manufacturerDetails brands;
    QList<zvoDevices::VolumeEntry> drives;
    for (const zvoDevices::VolumeEntry &volume : volumes)
        if (isUpdateDrive(volume, brands))
            drives << volume;
    return drives;
}

// Looser than isUpdateDrive(): free space is not looked at, and one label alone counts. A volume
// accepted here need not be one that the installation would write to.
bool onlineupdate::mayShowUpdateNotice(const zvoDevices::VolumeEntry &volume)
{
    return volume.displayName == QLatin1String("ZELVANOFLSH") && volume.bytesTotal == ZVO_UPDATE_DRIVE_SIZE
           && volume.ready;
}

QList<zvoDevices::SerialPortEntry> onlineupdate::modulePorts() const
{
    QList<zvoDevices::SerialPortEntry> ports;
    // An identifier is compared only when the port says it has one; a port without either is
    // skipped.
    for (const zvoDevices::SerialPortEntry &port : m_ports ? m_ports() : zvoDevices::serialPorts())
        if (port.hasVendorIdentifier && port.hasProductIdentifier && port.vendorIdentifier == ZVO_USB_VENDOR_ID
            && port.productIdentifier == ZVO_USB_PRODUCT_ID)
            ports << port;
    return ports;
}

// Returns an empty name when the module is unknown or none of the ports carries its identity.
QString onlineupdate::portOf(const zvoDeviceIdentity &module, const QList<zvoDevices::SerialPortEntry> &ports)
{
    if (!module.isKnown())
        return QString();
    // A serial number several modules report (cheap USB chips do): the
    // port at the module's own place comes first.
    QString same;
    for (const zvoDevices::SerialPortEntry &port : ports) {
        if (zvoIdentity::compare(port.identity(), module) != zvoIdentity::SameModule)
            continue;
        // A match at the module's own place ends the search. With two ports of the same serial
        // number, the first elsewhere and the second at module.location, the first is remembered
        // in same but the second is returned.
        if (!module.location.isEmpty() && port.location == module.location)
            return port.portName;
        // Keeps the first match in list order as the fallback, for a module that came back at
        // another place.
        if (same.isEmpty())
            same = port.portName;
    }
    return same;
}

// Names the port at which the updated module has come back, or an empty string while that cannot
// be told. The poll in WaitForModule takes any name from here as the module's return.
QString onlineupdate::targetPort() const
{
    QList<zvoDevices::SerialPortEntry> ports = modulePorts();
    if (m_target.isKnown()) {
        // Once the firmware is written the module is its drive: a port that
        // was there then is another module's, even of the same serial number.
        ports.erase(std::remove_if(ports.begin(), ports.end(),
                                   [this](const zvoDevices::SerialPortEntry &port) {
                                       return m_portsAtWrite.contains(port.portName);
                                   }),
                    ports.end());
        return portOf(m_target, ports);
    }
    // Without an identity, only a port that appeared after the write can be the module, and only
    // if there is exactly one. Two new ports give an empty name, and the poll goes on until one is
    // left or the reboot time runs out.
    QStringList fresh;
    for (const zvoDevices::SerialPortEntry &port : ports)
        if (!m_portsAtWrite.contains(port.portName))
            fresh << port.portName;
    return fresh.size() == 1 ? fresh.first() : QString();
}

QString onlineupdate::targetDrive() const
{
    // Like each poll, this also selects the brand of the drive found.
    return findUpdateDrive();
}

void onlineupdate::setRebootTimeout(int ms)
{
    // writeFirmware() starts the timer without an argument, so the interval set here is the one it
    // uses.
    m_rebootTimer->setInterval(ms);
}

void onlineupdate::setVerifyTimeout(int ms)
{
    // VerifyTimerOverrun() reads the interval back to name the seconds in its message.
    m_verifyTimer->setInterval(ms);
}

// Provides an image without a download; call it before startInstallation(), which keeps
// m_firmwareData as it is. With an empty version both version numbers become -1, and
// finishVerification() then accepts whatever version the module reports.
void onlineupdate::setFirmware(const QByteArray &image, const QString &version)
{
    m_firmwareData = image;
    m_expectedVersion = version.isEmpty() ? -1 : versionNumber(version);
    m_expectedVersionText = version.isEmpty() ? QString() : versionDisplay(version);
    m_previousVersion = -1;
}

bool onlineupdate::isBusy() const
{
    return m_busy;
}

void onlineupdate::setBusy(bool busy)
{
    // Several paths clear the flag twice, for example endInstallation() and then endUpdate();
    // because of this test listeners hear of a change once.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

// The index itself is fetched without an expected hash, so the empty array makes replyProblem()
// skip that test.
void onlineupdate::requestUpdateIndex()
{
    get(m_xmlManager, QUrl(m_serverUrl), kMaxIndexBytes, QByteArray());
}

// Only stores the version; the comparison follows with the next index that arrives intact. A
// failed index download leaves the check pending for the one after it.
void onlineupdate::setDatasetVersion(qint64 version)
{
    m_datasetVersion = version;
    m_datasetCheckPending = true;
}

// Decides who may receive the credentials; get() and AuthRequired() both rely on it.
bool onlineupdate::isServiceUrl(const QUrl &url) const
{
    return zvoUpdateIndex::isServiceUrl(url, QUrl(m_serverUrl));
}

// Decides what may be fetched at all. Addresses taken from the index are tested before a request
// and redirect targets while it runs.
bool onlineupdate::isAllowedUrl(const QUrl &url) const
{
    return zvoUpdateIndex::isAllowedUrl(url, QUrl(m_serverUrl));
}

// Starts a request and ties its limits to the reply, where replyProblem() finds them. url must
// have passed isAllowedUrl() or be the service's own address, since it is not tested here.
// sha256Hex is compared with the output of toHex(), so it must be lower case; empty means no
// check.
QNetworkReply *onlineupdate::get(QNetworkAccessManager *manager, const QUrl &url, qint64 maxBytes,
                                 const QByteArray &sha256Hex)
{
    QNetworkRequest request(url);
    // With this policy the network layer stops at each redirect until redirectAllowed() is
    // emitted, which the handler below does for allowed targets only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // A service sends a file on once or twice; more is a loop.
    request.setMaximumRedirectsAllowed(kMaxRedirects + 1);
    if (!isServiceUrl(url)) {
        // Never hand cached credentials of the service to another host.
        request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    }
    // The default configuration is copied and extended for this request alone; other connections
    // of the program keep their own set of certificates.
    if (!m_extraCaCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(tls.caCertificates() + m_extraCaCertificates);
        request.setSslConfiguration(tls);
    }
    // The body as the server has it: its length can be held against the
    // Content-Length, and the firmware reaches the module byte for byte.
    request.setRawHeader("Accept-Encoding", "identity");
    // Nothing received for this long ends the request.
    request.setTransferTimeout(m_transferTimeoutMs);
    QNetworkReply *reply = manager->get(request);
    // Properties and connections are set before control returns to the event loop, so they are in
    // place when the reply's signals are handled.
    reply->setProperty(kMaxBytesProperty, maxBytes);
    reply->setProperty(kSha256Property, sha256Hex);
    reply->setProperty(kTransferTimeoutProperty, m_transferTimeoutMs);
    reply->setProperty(kDownloadLimitProperty, m_downloadLimitMs);

    // This records the reasons and does not ignore the errors, so the handshake still fails and
    // replyProblem() can name the cause.
    connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &errors) {
        reply->setProperty(kSslProblemProperty, describeSslErrors(errors));
    });
    // A server that sends a byte now and then never trips the transfer
    // time-out: the whole request has a limit too.
    auto *limit = new zvoTimer(m_clock, reply);
    limit->setSingleShot(true);
    // The timer is a child of the reply and goes away with it.
    connect(limit, &zvoTimer::timeout, reply, [reply] {
        // A finished reply lives on until deleteLater() takes effect and must not be marked as
        // timed out in that time.
        if (reply->isFinished())
            return;
        // The mark has to come first: abort() can emit finished before it returns, and the handler
        // reads the mark.
        reply->setProperty(kTimedOutProperty, true);
        reply->abort();
    });
    limit->start(m_downloadLimitMs);

    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl &target) {
        // The count includes the redirect being judged, so number kMaxRedirects is still followed
        // and the next one is refused.
        const int redirects = reply->property(kRedirectsProperty).toInt() + 1;
        reply->setProperty(kRedirectsProperty, redirects);
        // The network layer was allowed one redirect more than this, so the limit is reached here
        // first and gets the mark of a refused address.
        if (isAllowedUrl(target) && redirects <= kMaxRedirects) {
            emit reply->redirectAllowed();
        } else {
            reply->setProperty(kRefusedProperty, true);
            reply->abort();
        }
    });
    const bool isFirmware = manager == m_firmwareManager;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, maxBytes, isFirmware](qint64 got, qint64 total) {
        // total is the announced size, so an oversized file is stopped before its body is loaded.
        // Without an announced size total is -1, and the bytes received so far decide.
        if (got > maxBytes || total > maxBytes) {
            reply->setProperty(kTooLargeProperty, true);
            reply->abort();
            return;
        }
        // Only the firmware itself is progress: the page of a 300 or a 404
        // received in full is no finished download.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (isFirmware && (!status.isValid() || status.toInt() == 200))
            emit firmwareProgress(got, total);
    });
    return reply;
}

// Turns certificate errors into one line for the user, joined by "; ".
QString onlineupdate::describeSslErrors(const QList<QSslError> &errors)
{
    QStringList said;
    for (const QSslError &e : errors) {
        QString text;
        switch (e.error()) {
        case QSslError::CertificateExpired:
            text = tr("its certificate has expired");
            break;
        case QSslError::CertificateNotYetValid:
            text = tr("its certificate is not valid yet");
            break;
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
            text = tr("its certificate is self-signed and not trusted");
            break;
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
            text = tr("its certificate is not from a trusted authority");
            break;
        case QSslError::HostNameMismatch:
            text = tr("its certificate is made out to another host name");
            break;
        case QSslError::CertificateRevoked:
            text = tr("its certificate has been revoked");
            break;
        // Rarer errors keep the text that Qt has for them.
        default:
            text = e.errorString();
            break;
        }
        // Several codes lead to the same text and often occur together for one certificate chain,
        // so a text already in the list is not repeated.
        if (!said.contains(text))
            said << text;
    }
    return said.join(QStringLiteral("; "));
}

// Judges a finished reply and returns an empty string when body is the complete, expected file.
// The order of the tests matters: marks set before our own abort() come first, since the general
// error below would hide them. refusedUrl must point to a bool, while serviceProblem and cause may
// be null.
QString onlineupdate::replyProblem(QNetworkReply *reply, const QByteArray &body, bool *refusedUrl,
                                   bool *serviceProblem, zvoUpdateOutcome::Cause *cause) const
{
    bool dummy = false;
    if (!serviceProblem)
        serviceProblem = &dummy;
    *serviceProblem = false;
    zvoUpdateOutcome::Cause ignored = zvoUpdateOutcome::NoCause;
    if (!cause)
        cause = &ignored;
    *cause = zvoUpdateOutcome::NoCause;
    // Zero when no HTTP answer arrived at all; the tests below use this to tell a network failure
    // from an answer of the server.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // A redirect the network layer would not follow (to file:, an unknown
    // scheme, in a loop) is a refused address like one refused here.
    const bool redirected = reply->property(kRedirectsProperty).toInt() > 0;
    *refusedUrl = reply->property(kRefusedProperty).toBool()
                  // a redirect that led to no answer of its own (a loop)
                  || (redirected && (status < 200 || isRedirectStatus(status)))
                  || (isRedirectStatus(status)
                      && (error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::InsecureRedirectError
                          || error == QNetworkReply::TooManyRedirectsError
                          || error == QNetworkReply::ProtocolFailure));
    // Has to precede the test for a cancelled request, because a refused redirect was aborted too.
    if (*refusedUrl) {
        *cause = zvoUpdateOutcome::RefusedAddress;
        return tr("redirected to an address that is not allowed");
    }
    if (reply->property(kTimedOutProperty).toBool()) {
        *serviceProblem = true;
        *cause = zvoUpdateOutcome::TimedOut;
        // Rounded up, so a limit of 1500 ms gives (1500 + 999) / 1000 = 2 seconds and a limit
        // below one second is never shown as 0.
        return tr("the transfer did not end within %1 seconds")
            .arg((reply->property(kDownloadLimitProperty).toInt() + 999) / 1000);
    }
    // The mark is needed because an aborted reply is closed and its body reads as empty; the size
    // test catches a body that went over the limit without being aborted.
    if (reply->property(kTooLargeProperty).toBool()
        || body.size() > reply->property(kMaxBytesProperty).toLongLong()) {
        *cause = zvoUpdateOutcome::TooLarge;
        return tr("the file is larger than %1 bytes").arg(reply->property(kMaxBytesProperty).toLongLong());
    }
    // Only the transfer time-out cancels a request without a mark of ours.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        *serviceProblem = true;
        *cause = zvoUpdateOutcome::TimedOut;
        return tr("the server sent nothing for %1 seconds")
            .arg((reply->property(kTransferTimeoutProperty).toInt() + 999) / 1000);
    }
    // A handshake can also fail without a certificate error, for example when no common protocol
    // is found; then the text is empty and Qt's message is used.
    const QString ssl = reply->property(kSslProblemProperty).toString();
    if (error == QNetworkReply::SslHandshakeFailedError || !ssl.isEmpty()) {
        *serviceProblem = true;
        *cause = zvoUpdateOutcome::Tls;
        return tr("the update service could not be reached safely: %1")
            .arg(ssl.isEmpty() ? reply->errorString() : ssl);
    }
    // Credentials asked for and not given (another host) or not taken.
    if (error == QNetworkReply::AuthenticationRequiredError || error == QNetworkReply::ProxyAuthenticationRequiredError
        || status == 401 || status == 407) {
        *cause = zvoUpdateOutcome::Authentication;
        return reply->errorString();
    }
    // A body of 700 bytes under a Content-Length of 1000 is a transfer cut short, even if no
    // network error was reported. The comparison works because get() asks for the body without
    // compression. It comes before the general error so that the message can name both sizes.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (status != 0 && length.isValid() && body.size() != length.toLongLong()) {
        *cause = zvoUpdateOutcome::Network;
        return tr("the download ended after %1 of %2 bytes (server status %3)")
            .arg(body.size())
            .arg(length.toLongLong())
            .arg(status);
    }
    // With a status the server did answer, as with a 404, and the cause is that status; without
    // one the connection itself failed.
    if (error != QNetworkReply::NoError) {
        *cause = status != 0 ? zvoUpdateOutcome::HttpStatus : zvoUpdateOutcome::Network;
        return reply->errorString();
    }
    // What arrives here had no network error, but only a 200 stands for the whole file: a 204 has
    // no content and a 206 is just a part.
    if (status != 200) {
        *cause = zvoUpdateOutcome::HttpStatus;
        QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        // Should there be no phrase for the status either, trimmed() removes the blank left behind
        // the number.
        if (reason.isEmpty())
            reason = reasonPhrase(status);
        return tr("the server answered %1").arg(QString::number(status) + QLatin1Char(' ') + reason).trimmed();
    }
    // Comes last, when the body is known to be complete, so a mismatch means other content and not
    // a broken transfer.
    const QByteArray expected = reply->property(kSha256Property).toByteArray();
    if (!expected.isEmpty() && QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() != expected) {
        *cause = zvoUpdateOutcome::Checksum;
        return tr("the file does not match its SHA-256 checksum");
    }
    return QString();
}

// Takes in the index that all lookups work on. indexFinished is emitted on success and failure
// alike, after the index data and m_indexProblem are up to date.
void onlineupdate::downloadFinishedXMLManager(QNetworkReply *reply)
{
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();   // closed once aborted
    bool refused = false;
    bool serviceProblem = false;
    const QString problem = replyProblem(reply, body, &refused, &serviceProblem);
    if (!problem.isEmpty()) {
        // The address without any user information: a password never reaches a log.
        std::fprintf(stderr, "Download of %s failed: %s\n",
                     reply->request().url().toEncoded(QUrl::RemoveUserInfo).constData(),
                     problem.toLocal8Bit().constData());
        // An index from an earlier request is dropped as well, so after a failed refresh nothing
        // is offered until another download succeeds.
        m_indexReceived = false;
        m_indexData.clear();
        // A time-out or a certificate problem is the user's to know.
        m_indexProblem = serviceProblem ? problem : QString();
    } else {
        m_indexProblem.clear();
        // Stored before the car list check and before the signal, since both lead to lookups in
        // m_indexData.
        m_indexData = body;
        m_indexReceived = true;
        if (m_datasetCheckPending) {
            // Cleared first, so one call of setDatasetVersion() leads to one check and later index
            // downloads do not repeat it.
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

// finishVerification() compares the result with major * 100 + minor, so both must stay on the same
// scale.
qint64 onlineupdate::versionNumber(const QString &version)
{
    return zvoUpdateIndex::versionNumber(version);
}

QString onlineupdate::versionDisplay(const QString &version)
{
    return zvoUpdateIndex::versionDisplay(version);
}

// Translates a model into the id used in the index. A text left in *message is meant for the user,
// and some callers broadcast it.
QString onlineupdate::mapModel(const QString &model, QString *message)
{
    return zvoUpdateIndex::mapModel(model, message);
}

// Callers have to test the result with isNull(), which is how a missing entry shows.
QDomElement onlineupdate::findModelElement(const QString &indexText, const QString &id)
{
    return zvoUpdateIndex::findModelElement(indexText, id);
}

void onlineupdate::checkListOfCars(qint64 versionInUse)
{
    const QDomElement element = findModelElement(indexText(), QString::fromLatin1(kListOfCarsId));
    if (element.isNull())
        return;
    // Only a higher version is fetched: with 12 in use, an offered 12 ends here and a 13 goes on.
    if (versionNumber(element.attribute(QStringLiteral("version"))) <= versionInUse)
        return;
    const QUrl url(element.attribute(QStringLiteral("url")));
    if (!isAllowedUrl(url))
        return;   // like a failed download: silent, the list in use stays
    get(m_listOfCarsManager, url, kMaxCarListBytes, zvoUpdateIndex::sha256Of(element));
}

// Failures stay silent here, because the list in use goes on serving; only a good download is
// announced.
void onlineupdate::downloadFinishedListOfCars(QNetworkReply *reply)
{
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();   // closed once aborted
    bool refused = false;
    // An empty body counts as a failure even if the transfer itself went well.
    if (!replyProblem(reply, body, &refused).isEmpty() || body.isEmpty()) {
        m_listOfCarsData.clear();
    } else {
        // Stored before the signal, so that a slot can already read the new data. It is still the
        // raw container, not a decoded list.
        m_listOfCarsData = body;
        emit newListOfCarsavailable();
    }
    reply->deleteLater();
}

// Gives the text "id / version" with the id that the index uses, which may differ from model. An
// entry without a version leaves the part after the slash empty; no entry at all gives an empty
// string.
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

// Returns -1 when there is no index, no model or no entry. Unlike availableFirmwareText() it
// broadcasts nothing, so it can be called repeatedly without repeating messages.
qint64 onlineupdate::offeredVersionNumber(const QString &model) const
{
    if (!m_indexReceived || model.isEmpty())
        return -1;
    const QDomElement element = findModelElement(indexText(), mapModel(model));
    if (element.isNull())
        return -1;
    return versionNumber(element.attribute(QStringLiteral("version")));
}

// The readable counterpart of offeredVersionNumber(), with an empty string where that returns -1.
QString onlineupdate::offeredVersionText(const QString &model) const
{
    if (!m_indexReceived || model.isEmpty())
        return QString();
    const QDomElement element = findModelElement(indexText(), mapModel(model));
    if (element.isNull())
        return QString();
    return versionDisplay(element.attribute(QStringLiteral("version")));
}

// Finds the firmware for model and starts its download; the result arrives in
// downloadFinishedFirmware(). Apart from the refusal while another update runs, a request that
// cannot start still ends with an outcome, so a listener is not left waiting.
void onlineupdate::downloadFirmware(const QString &model)
{
    if (m_busy) {
        // One update at a time: a second one would ask a module into update
        // mode that is installing already. The running one ends on its own.
        if (m_indexReceived && !model.isEmpty())
            emit MessageBroadcast(tr("An update is already running."));
        return;
    }
    if (!m_indexReceived || model.isEmpty()) {
        zvoUpdateOutcome outcome;
        outcome.kind = zvoUpdateOutcome::NotOffered;
        outcome.text = model.isEmpty() ? tr("no module model was given")
                                       : tr("the update service's list of firmware has not been received");
        endUpdate(outcome);
        return;
    }
    emit MessageBroadcast(QStringLiteral("looking for %1").arg(model));
    QString message;
    const QString mapped = mapModel(model, &message);
    if (!message.isEmpty())
        emit MessageBroadcast(message);
    const QDomElement element = findModelElement(indexText(), mapped);
    // A null element has no attributes and gives an empty address, so isNull() is tested first to
    // choose the right message.
    const QUrl url(element.attribute(QStringLiteral("url")));
    if (element.isNull() || !isAllowedUrl(url)) {
        emit MessageBroadcast(QString::fromLatin1(kNoUpdateFile));
        zvoUpdateOutcome outcome;
        if (element.isNull()) {
            outcome.kind = zvoUpdateOutcome::NotOffered;
            outcome.text = tr("the update service offers no firmware for module %1").arg(mapped);
        } else {
            // file:, http under an https service, a relative address: never fetched
            outcome.kind = zvoUpdateOutcome::DownloadFailed;
            outcome.cause = zvoUpdateOutcome::RefusedAddress;
            outcome.text = tr("the update service names the address \"%1\" for the firmware, which is not allowed")
                               .arg(url.toDisplayString(QUrl::RemoveUserInfo));
        }
        endUpdate(outcome);
        return;
    }
    const QString version = element.attribute(QStringLiteral("version"));
    // Kept for finishVerification(), long after the download. An entry without a version gives -1,
    // which switches that comparison off.
    m_expectedVersion = version.isEmpty() ? -1 : versionNumber(version);
    m_expectedVersionText = version.isEmpty() ? QString() : versionDisplay(version);
    // The version before the update matters in manual installations only; a value left from one
    // must not be used here.
    m_previousVersion = -1;
    m_manual = false;
    setBusy(true);
    // Remembered so that cancel() can abort it.
    m_firmwareReply = get(m_firmwareManager, url, kMaxFirmwareBytes, zvoUpdateIndex::sha256Of(element));
}

// On success the image is kept and m_busy stays set: the update is only half done, and it goes on
// with startInstallation() or ends with discardDownload() or cancel().
void onlineupdate::downloadFinishedFirmware(QNetworkReply *reply)
{
    if (reply->property(kCancelledProperty).toBool()) {
        // cancel() aborted it and gave the update's outcome
        reply->deleteLater();
        return;
    }
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();   // closed once aborted
    if (reply == m_firmwareReply)
        m_firmwareReply = nullptr;
    bool refused = false;
    zvoUpdateOutcome outcome;
    outcome.kind = zvoUpdateOutcome::DownloadFailed;
    outcome.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Fills outcome.cause directly. serviceProblem is not needed here, as every problem of a
    // firmware download is reported.
    QString problem = replyProblem(reply, body, &refused, nullptr, &outcome.cause);
    if (problem.isEmpty() && body.isEmpty()) {
        problem = tr("the file is empty");   // an empty file on the drive would leave the module without firmware
        outcome.cause = zvoUpdateOutcome::EmptyFile;
    }
    outcome.text = problem;
    // Emptied before the result is judged, so a failed download leaves no older image that could
    // be installed by mistake.
    m_firmwareData.clear();
    if (refused) {
        emit MessageBroadcast(QString::fromLatin1(kNoUpdateFile));
        endUpdate(outcome);
    } else if (!problem.isEmpty()) {
        setBusy(false);
        emit gotFirmware(DownloadFailed, QStringLiteral("Download failed %1").arg(problem));
        endUpdate(outcome);
    } else {
        // Stored before the signal, because a slot may call startInstallation() at once.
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
    // When the handler returns without setting anything, the request fails for lack of
    // authentication, and replyProblem() gives that as the cause.
    authenticator->setUser(m_userName);
    authenticator->setPassword(m_password);
}

// Resets what belongs to a single run and starts polling for the drive. The image and the expected
// version are left alone, as they come from the steps before.
void onlineupdate::startInstallation()
{
    if (m_installState != Idle)
        return;   // one installation at a time
    // After a download the flag is set already; after setFirmware() it is set here.
    setBusy(true);
    m_written = false;
    m_writtenDrive.clear();
    m_driveGone = false;
    m_rewritten = false;
    m_saidAmbiguous = false;
    m_portsAtWrite.clear();
    // The search limit counts from here, and checkFileSystemTimerOverrun() measures it with the
    // same clock.
    m_driveSearchStart = m_clock->now();
    m_fileSystemTimer->start(kPollIntervalMs);
    m_installState = WaitForDrive;
}

// Installs a file that the user picks once the drive is there. A negative major means that the
// current version is unknown; otherwise 3 and 7 are kept as 307.
void onlineupdate::startManualInstallation(int major, int minor)
{
    if (m_busy) {
        emit MessageBroadcast(tr("An update is already running."));
        return;
    }
    m_manual = true;
    // The empty image is what makes the poll stop in WaitForFile and ask for a file, so an older
    // one must go.
    m_firmwareData.clear();
    // The version of a chosen file is not known beforehand, so finishVerification() compares with
    // the previous version instead.
    m_expectedVersion = -1;
    m_expectedVersionText.clear();
    m_previousVersion = major < 0 ? -1 : qint64(major) * 100 + minor;
    startInstallation();
}

// Accepted only in WaitForFile. A file that is turned down changes nothing: the state stays, and
// the user can choose another.
bool onlineupdate::installFile(const QString &path, QString *error)
{
    QString why;
    QByteArray image;
    const QFileInfo info(path);
    if (m_installState != WaitForFile) {
        why = tr("no update drive is waiting for a file");
    } else if (!info.isFile()) {
        // Only a regular file: a device or a pipe could block for good.
        why = tr("it is not a regular file");
    } else if (info.size() <= 0) {
        why = tr("the file is empty");
    } else if (info.size() > kMaxFirmwareBytes) {
        why = tr("the file is larger than the update drive (%1 bytes)").arg(kMaxFirmwareBytes);
    } else {
        QFile file;
        if (zvoFiles::openRegularFile(file, path, &why) == zvoFiles::OpenResult::Opened) {
            // One byte more than allowed is requested, so a file that grew after the size test
            // above is noticed and not cut off.
            image = file.read(kMaxFirmwareBytes + 1);
            if (image.isEmpty())
                why = tr("the file is empty");
            else if (image.size() > kMaxFirmwareBytes)
                why = tr("the file is larger than the update drive (%1 bytes)").arg(kMaxFirmwareBytes);
        }
    }
    if (!why.isEmpty()) {
        const QString text = tr("The file %1 cannot be used: %2").arg(QDir::toNativeSeparators(path), why);
        emit MessageBroadcast(text);
        if (error)
            *error = text;
        return false;
    }
    m_firmwareData = image;
    emit MessageBroadcast(tr("Copying %1 (%2 bytes) onto the update drive.")
                              .arg(QDir::toNativeSeparators(path))
                              .arg(image.size()));
    // Goes back to the drive search instead of writing here, since the drive may have gone while
    // the user was choosing. With an image present the next poll passes the manual step.
    m_installState = WaitForDrive;
    // The limit starts anew, because the time the user took must not count as time without a
    // drive.
    m_driveSearchStart = m_clock->now();
    m_fileSystemTimer->start(kPollIntervalMs);
    return true;
}

// Ends an installation at any stage with the advice for a module left in update mode; without one
// it does nothing.
void onlineupdate::cancelInstallation()
{
    if (m_installState == Idle)
        return;
    const QString fileName = m_brands->firmwareFileName();
    // The table's names begin with a slash, so mid(1) turns "/firmware.zvo" into the plain file
    // name.
    failInstallation(tr("No firmware file was copied. The module stays in update mode: copy a firmware for it "
                        "onto its update drive as \"%1\", or remove power from the module (USB cable and "
                        "ignition).")
                         .arg(fileName.mid(1)),
                     zvoUpdateOutcome::NoCause, zvoUpdateOutcome::Cancelled);
}

void onlineupdate::discardDownload()
{
    // A running installation needs its image, possibly for a second write in WaitForModule.
    if (m_installState != Idle)
        return;
    m_firmwareData.clear();
    // No update was under way, as after setFirmware(), so dropping the image needs no outcome.
    if (!m_busy)
        return;
    zvoUpdateOutcome outcome;
    outcome.kind = zvoUpdateOutcome::Cancelled;
    outcome.text = tr("the downloaded firmware was not installed; nothing was written to a module");
    endUpdate(outcome);
}

// Ends the update at whatever point it has reached. The text depends on whether an image is
// already on the drive, because the user has to do different things in the two cases.
void onlineupdate::cancel()
{
    if (!m_busy)
        return;
    zvoUpdateOutcome outcome;
    outcome.kind = zvoUpdateOutcome::Cancelled;
    if (m_installState == Idle) {
        // downloading, or downloaded and not installed yet
        if (QNetworkReply *reply = m_firmwareReply) {
            // Pointer and mark are set before abort(), which can run downloadFinishedFirmware()
            // before it returns.
            m_firmwareReply = nullptr;
            reply->setProperty(kCancelledProperty, true);   // its end is this one
            reply->abort();
        }
        m_firmwareData.clear();
        outcome.text = tr("the update was cancelled before anything was written to the module");
        endUpdate(outcome);
        return;
    }
    const QString fileName = m_brands->firmwareFileName().mid(1);
    switch (m_installState) {
    case WaitForModule:
    case VerifyVersion:
        outcome.text = tr("the update was cancelled after the firmware was written onto the module's update "
                          "drive: the module installs it and restarts by itself; check its software version "
                          "once it is back");
        break;
    default:
        outcome.text = tr("the update was cancelled before a new firmware was written: the module may be in "
                          "update mode (its update drive). Copy a firmware for it onto that drive as \"%1\", "
                          "or remove power from the module (USB cable and ignition)")
                           .arg(fileName);
        break;
    }
    endInstallation(false, outcome.text, zvoUpdateOutcome::NoCause, zvoUpdateOutcome::Cancelled);
}

// Returns the root path of the one drive that may be written to, or an empty string when there is
// none or it cannot be told. *candidates receives the number of drives considered, so a caller can
// tell "none" from "too many".
QString onlineupdate::findUpdateDrive(int *candidates) const
{
    QList<zvoDevices::VolumeEntry> drives = updateDrives();
    // A known module is recognised by its identity, so the list of other drives is used only
    // without one.
    if (!m_target.isKnown())
        drives.erase(std::remove_if(drives.begin(), drives.end(),
                                    [this](const zvoDevices::VolumeEntry &drive) {
                                        return m_drivesOfOthers.contains(QDir::cleanPath(drive.rootPath));
                                    }),
                     drives.end());
    if (candidates)
        *candidates = drives.size();
    const zvoDevices::VolumeEntry *found = nullptr;
    if (!m_target.isKnown()) {
        // With two candidates nothing is chosen: writing to a guessed drive could put the image on
        // another module.
        if (drives.size() == 1)
            found = &drives.first();
    } else {
        // Only the module's own drive: never a drive of another module.
        for (const zvoDevices::VolumeEntry &drive : drives)
            if (!found && zvoIdentity::isDriveOf(drive.identity(), m_target))
                found = &drive;
    }
    if (!found)
        return QString();
    // updateDrives() left the selection on the last volume it looked at, so it must be set again
    // for the drive chosen.
    m_brands->matchLabel(found->displayName);   // its brand names the firmware file
    return found->rootPath;
}

void onlineupdate::endInstallation(bool success, const QString &text, zvoUpdateOutcome::Cause cause,
                                   zvoUpdateOutcome::Kind kind)
{
    // Read before the state is reset, because the outcome reports the stage that was reached.
    const int stage = m_installState;
    const bool wasInstalling = stage != Idle;
    m_fileSystemTimer->stop();
    m_rebootTimer->stop();
    m_verifyTimer->stop();
    // Idle is set before any signal goes out, so slots of busyChanged and updateEnded find no
    // installation running.
    m_installState = Idle;
    m_manual = false;
    m_drivesOfOthers.clear();
    setBusy(false);
    // Without an installation this only resets the state, and no outcome is announced.
    if (!wasInstalling)
        return;
    zvoUpdateOutcome outcome;
    // On success the kind and cause passed in are ignored, which lets callers leave them at their
    // defaults.
    outcome.kind = success ? zvoUpdateOutcome::Installed : kind;
    outcome.cause = success ? zvoUpdateOutcome::NoCause : cause;
    outcome.stage = stage;
    outcome.firmwareWritten = m_written;
    outcome.text = text;
    endUpdate(outcome);
}

// Broadcasts the text first and then ends the installation with the same text in the outcome.
void onlineupdate::failInstallation(const QString &text, zvoUpdateOutcome::Cause cause, zvoUpdateOutcome::Kind kind)
{
    emit MessageBroadcast(text);
    endInstallation(false, text, cause, kind);
}

void onlineupdate::endUpdate(zvoUpdateOutcome outcome)
{
    m_firmwareReply = nullptr;
    // Not busy any more when updateEnded is emitted, so a slot can start the next update right
    // away.
    setBusy(false);
    emit updateEnded(outcome);
}

// Writes the image and moves on to WaitForModule, or ends the installation and returns false.
// drive must come from findUpdateDrive() just before, as the file name depends on the brand
// selected there.
bool onlineupdate::writeFirmware(const QString &drive)
{
    const QString fileName = m_brands->firmwareFileName();
    const QString path = drive + fileName;
    emit MessageBroadcast(QStringLiteral("Old Firmware removed [..") + fileName + QStringLiteral("]"));
    QFile file(path);
    QString failure;
    if (m_firmwareData.isEmpty()) {
        failure = tr("There is no firmware to write.");
    } else if (zvoFiles::isSpecialFile(path)) {
        failure = zvoFiles::notRegularText();   // opening a FIFO for writing would wait for a reader
    } else if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        failure = file.errorString();
    } else {
        // The file is open without a buffer, so a write error shows in this count; errors on
        // closing are tested afterwards.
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
        endInstallation(false, QStringLiteral("New Firmware cannot be saved! ") + failure, zvoUpdateOutcome::WriteFailed);
        return false;
    }
    // From here on the outcome says that the module's content was changed, even if a later step
    // fails.
    m_written = true;
    emit MessageBroadcast(QStringLiteral("New Firmware saved. Trying Reboot."));
    // The module is a drive at this moment, so the ports present now belong to others, and
    // targetPort() leaves them out when it looks for the returning module.
    m_portsAtWrite.clear();
    for (const zvoDevices::SerialPortEntry &port : modulePorts())
        m_portsAtWrite << port.portName;
    m_writtenDrive = drive;
    // Set once the poll finds the drive missing; a drive seen after that means a restart into
    // update mode.
    m_driveGone = false;
    m_rebootTimer->start();
    m_installState = WaitForModule;
    emit firmwareWritten(path);
    return true;
}

// One step of the installation, run at each poll. Every state starts from a fresh look at the
// drives, and a step that cannot go on returns and is tried again at the next poll until its limit
// ends the installation.
void onlineupdate::checkFileSystemTimerOverrun()
{
    int candidates = 0;
    const QString drive = findUpdateDrive(&candidates);
    switch (m_installState) {
    case WaitForDrive:
    case WriteFirmware: {
        const bool overdue = m_driveSearchStart >= 0 && m_clock->now() - m_driveSearchStart > m_driveSearchLimitMs;
        if (drive.isEmpty()) {
            if (!m_target.isKnown() && candidates > 1 && !m_saidAmbiguous) {
                // Said once for each installation and not at every poll.
                m_saidAmbiguous = true;
                emit MessageBroadcast(tr("%1 update drives are attached, and it cannot be told which one is this "
                                         "module's. Waiting until only one is left.")
                                          .arg(candidates));
            }
            // The search limit alone ends the wait; until then a missing drive is normal while the
            // module restarts.
            if (overdue)
                failInstallation(tr("The module's update drive did not appear within %1 seconds. Please "
                                    "disconnect the module, connect it again and retry the update.")
                                     .arg(m_driveSearchLimitMs / 1000),
                                 zvoUpdateOutcome::DriveMissing);
            return;
        }
        const QString fileName = m_brands->firmwareFileName();
        if (m_manual && m_firmwareData.isEmpty()) {
            // The user chooses the file now; the poll rests meanwhile.
            m_installState = WaitForFile;
            m_fileSystemTimer->stop();
            emit MessageBroadcast(tr("The update drive of the module is ready. Choose the firmware file: it is "
                                     "copied onto the drive as \"%1\".")
                                      .arg(fileName.mid(1)));
            emit firmwareFileWanted(drive, fileName, kMaxFirmwareBytes);
            return;
        }
        const QString path = drive + fileName;
        // Removal is tried once, and WriteFirmware then stands for waiting until the file is gone.
        // Without an old file the state stays WaitForDrive and the image is written in this same
        // poll.
        if (m_installState == WaitForDrive && QFile::exists(path)) {
            emit MessageBroadcast(QStringLiteral("Trying to remove old Firmware [..") + fileName + QStringLiteral("]"));
            QFile::remove(path);
            m_installState = WriteFirmware;
        }
        // Tested again because the removal may fail or take time to show; if it worked at once,
        // the write follows without another poll.
        if (QFile::exists(path)) {
            if (overdue) {
                const QString why = tr("The old firmware file on the update drive could not be removed within "
                                       "%1 seconds.")
                                        .arg(m_driveSearchLimitMs / 1000);
                emit MessageBroadcast(why);
                emit MessageBroadcast(QStringLiteral("New Firmware cannot be saved!"));
                endInstallation(false, why + QStringLiteral(" New Firmware cannot be saved!"), zvoUpdateOutcome::WriteFailed);
            }
            return;
        }
        // Sets the next state itself, or ends the installation on failure, so nothing is left to
        // do here.
        writeFirmware(drive);
        return;
    }
    case WaitForModule:
        if (drive.isEmpty()) {
            // The expected sign of a restart; the serial port may take some more polls to appear.
            m_driveGone = true;
        } else if (m_driveGone || drive != m_writtenDrive) {
            // The module restarted into update mode without installing (the
            // write did not complete, or it restarted early): the image is
            // still here, so it is written once more.
            if (m_rewritten || m_firmwareData.isEmpty()) {
                failInstallation(tr("The module restarted as its update drive again without installing the "
                                    "firmware. Please disconnect the module, connect it again and repeat the "
                                    "update. If it fails again, please contact Zelvano support."),
                                 zvoUpdateOutcome::NotBack);
                return;
            }
            // Limits the repetition to one, as a module that rejects the image would otherwise be
            // written to without end.
            m_rewritten = true;
            // writeFirmware() starts it again, so the second attempt gets the full reboot time.
            m_rebootTimer->stop();
            emit MessageBroadcast(tr("The module restarted as its update drive without installing the firmware. "
                                     "The firmware is written once more."));
            m_installState = WaitForDrive;
            // The next polls remove the file on the drive and write the image as in the first
            // attempt, with a search limit of their own.
            m_driveSearchStart = m_clock->now();
            return;
        }
        if (!targetPort().isEmpty()) {
            // Back as a serial port (its own, by identity); whether it runs
            // the new software only the module can say.
            emit MessageBroadcast(tr("The module is back. Checking its software version..."));
            // Nothing is left to poll for: the installation now ends with the reported version or
            // with the verify timer.
            m_fileSystemTimer->stop();
            m_rebootTimer->stop();
            m_installState = VerifyVersion;
            m_verifyTimer->start();
        }
        return;
    default:
        return;
    }
}

void onlineupdate::moduleVersionReported(int major, int minor)
{
    // WaitForModule is accepted too, because a report can arrive before the poll has noticed the
    // port. In other states it would be the version from before the update.
    if (m_installState != VerifyVersion && m_installState != WaitForModule)
        return;
    finishVerification(major, minor);
}

// Decides by the reported version whether the installation took effect.
void onlineupdate::finishVerification(int major, int minor)
{
    const qint64 reported = qint64(major) * 100 + minor;
    const QString shown = versionShown(major, minor);
    QString failure;
    // The version must match exactly: with 2.05 expected as 205, a report of 2.06 gives 206 and
    // fails as well.
    if (m_expectedVersion >= 0 && reported != m_expectedVersion) {
        failure = tr("The update did not take: the module runs software %1, not the installed %2. "
                     "Please disconnect the module, connect it again and repeat the update. If it "
                     "fails again, please contact Zelvano support.")
                      .arg(shown, m_expectedVersionText);
    } else if (m_expectedVersion < 0 && m_previousVersion >= 0 && reported == m_previousVersion) {
        // The manual case: 2.05 before and 2.05 after counts as not installed, while any other
        // version passes. If neither number is known, every report is accepted.
        failure = tr("The module runs software %1, the same version as before the update: the "
                     "chosen file was not installed. Please repeat the update with a firmware for "
                     "this module, or contact Zelvano support.")
                      .arg(shown);
    }
    if (!failure.isEmpty()) {
        failInstallation(failure, zvoUpdateOutcome::WrongVersion);
        return;
    }
    emit MessageBroadcast(tr("The module runs software %1.").arg(shown));
    const QString done = QStringLiteral("Update successfull. Done.");
    emit MessageBroadcast(done);
    endInstallation(true, done);
}

// The port came back but no version was reported in time. The outcome is a failure with NoVersion,
// although the firmware may well be installed, so the text asks the user to look.
void onlineupdate::VerifyTimerOverrun()
{
    failInstallation(tr("The module is back but did not name its software version within %1 seconds. Please "
                        "connect to it and check the software version shown.")
                         .arg((m_verifyTimer->interval() + 999) / 1000),
                     zvoUpdateOutcome::NoVersion);
}

// The written image was not followed by the module's return in time, neither as a recognised port
// nor through a version report.
void onlineupdate::RebootTimerOverrun()
{
    failInstallation(QStringLiteral("Reboot failed. Please contact Zelvano Support."), zvoUpdateOutcome::NotBack);
}
