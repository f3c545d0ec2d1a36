#ifndef ONLINEUPDATE_H
#define ONLINEUPDATE_H

// The tool's client of the maker's update service, and the installation of a
// downloaded firmware on the module's update drive.
//
// The service answers a GET of the base URL with an XML index:
//
//   <updates>
//     <model id="68924" version="4.61" url="https://.../68924.zvo" sha256="..."/>
//     <model id="tonwerklistofcars" version="1.75" url="https://.../list.zvo"/>
//   </updates>
//
// Every "model" element below the root counts, the first with an equal "id"
// wins. "version" is major.minor, its number major * 100 + minor; "sha256"
// (optional) is the hex SHA-256 of the file, checked after the download.
//
// Rules that keep a bad or hostile index from doing harm:
// - the user name and password answer authentication challenges only for
//   the scheme, host and port of the base URL; other hosts named by the
//   index get no credentials;
// - a URL from the index, and every redirect, must be https (or http when
//   the base URL itself is http); anything else is refused;
// - downloads are capped: the index and the car list at kMaxIndexBytes and
//   kMaxCarListBytes, a firmware at the size of the update drive; an empty
//   firmware is a failed download;
// - TLS is verified against the system's certificates plus those given to
//   addCaCertificates(); TLS errors are never ignored.
//
// Installation (startInstallation): a 50 ms poll finds the update drive
// (label of a brand, 512000 bytes, ready, nothing free), removes the old
// firmware file, writes the new one and waits for the module to come back
// as its serial port, with a 10 s reboot time-out. All progress goes out as
// MessageBroadcast texts.

#include <QByteArray>
#include <QDomElement>
#include <QElapsedTimer>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class manufacturerDetails;

enum downloadState_t { DownloadFailed = 0, DownloadFinished = 1 };
Q_DECLARE_METATYPE(downloadState_t)

class onlineupdate : public QObject
{
    Q_OBJECT

public:
    enum InstallState { Idle = 0, WaitForDrive = 1, WriteFirmware = 2, WaitForModule = 3 };

    static const qint64 kMaxIndexBytes = 1024 * 1024;
    static const qint64 kMaxCarListBytes = 1024 * 1024;
    static const qint64 kMaxFirmwareBytes;        // the update drive's size
    static const int kPollIntervalMs = 50;
    static const int kRebootTimeoutMs = 10000;
    static const int kDriveSearchLimitMs = 60000;

    onlineupdate();
    ~onlineupdate() override;

    void setServerUrl(const QString &url);
    void setCredentials(const QString &user, const QString &password);
    // Certificates trusted in addition to the system's.
    void addCaCertificates(const QList<QSslCertificate> &certificates);
    // The same from a PEM file; false (and a reason) when it holds none.
    bool addCaCertificatesFromFile(const QString &path, QString *error = nullptr);
    void requestUpdateIndex();
    void setDatasetVersion(qint64 version);
    bool indexReceived() const { return m_indexReceived; }
    QString availableFirmwareText(const QString &model);
    void downloadFirmware(const QString &model);
    void startInstallation();

    QString serverUrl() const { return m_serverUrl; }
    const QByteArray &listOfCarsData() const { return m_listOfCarsData; }
    const QByteArray &indexData() const { return m_indexData; }
    const QByteArray &firmwareData() const { return m_firmwareData; }
    int installState() const { return m_installState; }
    manufacturerDetails *brands() const { return m_brands; }

    // Takes an image obtained otherwise (a test, a file at hand) as if it
    // had been downloaded; startInstallation() then installs it.
    void setFirmware(const QByteArray &image) { m_firmwareData = image; }
    // For tests: shorter time limits than the real ones.
    void setRebootTimeout(int ms);
    void setDriveSearchLimit(int ms) { m_driveSearchLimitMs = ms; }

    // Version text "M.m" as a number (major * 100 + minor; a missing or
    // non-numeric part counts 0) and as shown ("%d.%02d").
    static qint64 versionNumber(const QString &version);
    static QString versionDisplay(const QString &version);
    // Models that use another model's update; `message` gets the note to
    // broadcast, or stays empty.
    static QString mapModel(const QString &model, QString *message = nullptr);
    // The first "model" element below the root with this "id"; null if none.
    static QDomElement findModelElement(const QString &indexText, const QString &id);
    // Whether a URL named by the index (or a redirect) may be fetched.
    bool isAllowedUrl(const QUrl &url) const;
    // Whether a URL belongs to the configured service (same scheme, host, port).
    bool isServiceUrl(const QUrl &url) const;

signals:
    void gotFirmware(downloadState_t state, const QString &notifyTxt);
    void MessageBroadcast(const QString &text);
    void newListOfCarsavailable();
    // Bytes of the firmware received so far, and the total (-1 unknown).
    void firmwareProgress(qint64 received, qint64 total);
    // The index request has ended: `received` as indexReceived().
    void indexFinished(bool received);

public slots:
    void downloadFinishedXMLManager(QNetworkReply *reply);
    void downloadFinishedFirmware(QNetworkReply *reply);
    void downloadFinishedListOfCars(QNetworkReply *reply);
    void checkFileSystemTimerOverrun();
    void RebootTimerOverrun();
    void AuthRequired(QNetworkReply *reply, QAuthenticator *authenticator);

private:
    void checkListOfCars(qint64 versionInUse);
    QString indexText() const;
    // Starts a capped GET; the reply carries the cap and the expected hash.
    QNetworkReply *get(QNetworkAccessManager *manager, const QUrl &url, qint64 maxBytes,
                       const QByteArray &sha256Hex);
    // Why a finished reply must not be used (empty when it is fine): a
    // network error, a refused redirect, too many bytes, a hash mismatch.
    QString replyProblem(QNetworkReply *reply, const QByteArray &body, bool *refusedUrl) const;
    QString findUpdateDrive();
    void endInstallation();

    QByteArray m_listOfCarsData;
    QString m_serverUrl;
    QString m_userName;
    QString m_password;
    bool m_indexReceived = false;
    QByteArray m_indexData;
    QByteArray m_firmwareData;
    QNetworkAccessManager *m_xmlManager = nullptr;
    QNetworkAccessManager *m_firmwareManager = nullptr;
    QNetworkAccessManager *m_listOfCarsManager = nullptr;
    manufacturerDetails *m_brands = nullptr;
    QTimer *m_fileSystemTimer = nullptr;
    int m_installState = Idle;
    QTimer *m_rebootTimer = nullptr;
    qint64 m_datasetVersion = 0;
    bool m_datasetCheckPending = false;

    QList<QSslCertificate> m_extraCaCertificates;
    QElapsedTimer m_driveSearch;
    int m_driveSearchLimitMs = kDriveSearchLimitMs;
};

#endif // ONLINEUPDATE_H
