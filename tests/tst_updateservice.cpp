// The update-service stand-in, seen through Qt Network as the tool sees the
// real service: TLS with the stand-in's own authority, Basic
// authentication, the second origin and the redirects.
#include "listofcarsdataset.h"
#include "updateservice.h"
#include "zvotestmain.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Runs one zvoUpdateService for the whole class and talks to it over real connections. Nearly
// every check goes through get(), which sends a single request with right, wrong or no credentials
// and returns a plain copy of the answer. The tests compare these answers with the files in the
// service's folder, with its request logs, and with the index and settings file it writes. Test
// functions share the running service, so log lines and written files from one are still there for
// the next.
enum Credentials { Right, Wrong, None };

// Holds copies, because the QNetworkReply is gone when get() returns. The defaults describe a
// failure, so a Reply that was never filled cannot pass for a good answer.
struct Reply {
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QUrl location;
};

} // namespace

class tst_updateservice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void requests_data();
    void requests();
    void otherHostLogsWhetherCredentialsCame();
    void indexDescribesTheFiles();
    void iniNamesTheService();
    void writtenFilesAreServed();

private:
    Reply get(const QUrl &url, Credentials credentials, bool trustAuthority = true);

    zvoUpdateService m_service;
};

void tst_updateservice::initTestCase()
{
    QString error;
    QVERIFY2(m_service.start(&error), qPrintable(error));
}

void tst_updateservice::cleanupTestCase()
{
    m_service.stop();
}

// Sends one GET and blocks in a local event loop until it has finished, failed or been aborted
// after 60 seconds. Callers may therefore rely on requests reaching the service one after the
// other.
Reply tst_updateservice::get(const QUrl &url, Credentials credentials, bool trustAuthority)
{
    // A new manager for each request, so that no open connection or remembered login from an
    // earlier row can influence this one.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    // Redirects are not followed, so the 302 and its Location header reach the test themselves.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // Added to this request's configuration only. The default configuration stays as it is, and a
    // row that does not trust the authority really meets an unknown one.
    if (trustAuthority)
        ssl.addCaCertificates(QSslCertificate::fromPath(m_service.caFile()));
    request.setSslConfiguration(ssl);
    if (credentials != None) {
        // The wrong password is the right one with an x appended, so it differs in nothing but the
        // password.
        const QString password = credentials == Right ? m_service.password() : m_service.password() + QLatin1Char('x');
        // Set by hand, so the credentials go out with the first request instead of after a 401.
        // The value is the Base64 form of user:password: "u:p" would become "dTpw".
        request.setRawHeader("Authorization",
                             "Basic " + (m_service.user() + QLatin1Char(':') + password).toUtf8().toBase64());
    }

    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // abort() also emits finished, which ends the loop below. With the reply as context, the timer
    // does nothing once the reply has been deleted.
    QTimer::singleShot(60000, reply, &QNetworkReply::abort);
    // If the reply had already finished, its quit would have come before exec() and the loop would
    // never end.
    if (!reply->isFinished())
        loop.exec();

    Reply r;
    r.error = reply->error();
    // Without an HTTP answer, as after a failed TLS handshake, the attribute is unset and toInt()
    // gives 0.
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    r.location = reply->header(QNetworkRequest::LocationHeader).toUrl();
    delete reply;
    return r;
}

void tst_updateservice::requests_data()
{
    QTest::addColumn<QString>("origin");   // base, other, http
    QTest::addColumn<QString>("path");
    // Carries the Credentials value as an int; requests() casts it back.
    QTest::addColumn<int>("credentials");
    QTest::addColumn<bool>("trustAuthority");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("bodyFile");  // in wwwDir(); empty: not compared
    QTest::addColumn<QString>("location");  // origin + path of the redirect target

    const auto ok = QNetworkReply::NoError;
    const auto auth = QNetworkReply::AuthenticationRequiredError;
    QTest::newRow("index") << "base" << "" << int(Right) << true << ok << 200 << "index.xml" << "";
    QTest::newRow("firmware file") << "base" << "files/61795.zvo" << int(Right) << true << ok << 200
                                   << "files/61795.zvo" << "";
    QTest::newRow("wrong password") << "base" << "" << int(Wrong) << true << auth << 401 << "" << "";
    QTest::newRow("no credentials") << "base" << "" << int(None) << true << auth << 401 << "" << "";
    QTest::newRow("file without credentials") << "base" << "files/68924.zvo" << int(None) << true << auth << 401
                                              << "" << "";
    // The handshake fails before any HTTP is spoken, hence status 0 although the credentials are
    // right.
    QTest::newRow("authority not trusted") << "base" << "" << int(Right) << false
                                           << QNetworkReply::SslHandshakeFailedError << 0 << "" << "";
    QTest::newRow("missing file") << "base" << "files/00000.zvo" << int(Right) << true
                                  << QNetworkReply::ContentNotFoundError << 404 << "" << "";
    QTest::newRow("plain http index") << "http" << "" << int(Right) << true << ok << 200 << "index.xml" << "";
    QTest::newRow("plain http, no credentials") << "http" << "" << int(None) << true << auth << 401 << "" << "";
    // The public path hands out the same bytes as files/ but asks for no credentials, so the body
    // is compared with the file under files/.
    QTest::newRow("other host, public") << "other" << "public/68924.zvo" << int(None) << true << ok << 200
                                        << "files/68924.zvo" << "";
    QTest::newRow("other host, files ask for credentials")
        << "other" << "files/68924.zvo" << int(None) << true << auth << 401 << "" << "";
    QTest::newRow("other host, files with credentials")
        << "other" << "files/68924.zvo" << int(Right) << true << ok << 200 << "files/68924.zvo" << "";
    // The redirect rows expect NoError with 302, since an unfollowed redirect is no error to Qt.
    // Only the Location is checked; the target is not requested.
    QTest::newRow("redirect, same origin") << "base" << "redirect/same/68924.zvo" << int(Right) << true << ok << 302
                                           << "" << "base files/68924.zvo";
    QTest::newRow("redirect, plain http") << "base" << "redirect/plainhttp/68924.zvo" << int(Right) << true << ok
                                          << 302 << "" << "http files/68924.zvo";
    QTest::newRow("redirect, other host") << "base" << "redirect/other/68924.zvo" << int(Right) << true << ok << 302
                                          << "" << "other files/68924.zvo";
    QTest::newRow("redirect, other host public") << "base" << "redirect/otherpublic/68924.zvo" << int(Right) << true
                                                 << ok << 302 << "" << "other public/68924.zvo";
    // Ends after one request like the others, because get() does not follow the Location back to
    // the same address.
    QTest::newRow("redirect, to itself") << "base" << "redirect/loop/68924.zvo" << int(Right) << true << ok << 302
                                         << "" << "base redirect/loop/68924.zvo";
    // Credentials are asked for before the redirect is given: 401, not 302.
    QTest::newRow("redirect without credentials") << "base" << "redirect/same/68924.zvo" << int(None) << true << auth
                                                  << 401 << "" << "";
}

void tst_updateservice::requests()
{
    QFETCH(QString, origin);
    QFETCH(QString, path);
    QFETCH(int, credentials);
    QFETCH(bool, trustAuthority);
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(int, status);
    QFETCH(QString, bodyFile);
    QFETCH(QString, location);

    // Turns the origin names of the table into URLs, for the request as well as for the redirect
    // target. A name other than "other" or "http" means the base URL.
    const auto originUrl = [this](const QString &name) {
        return name == QLatin1String("other") ? m_service.otherHostUrl()
               : name == QLatin1String("http") ? m_service.plainHttpBaseUrl()
                                               : m_service.baseUrl();
    };
    // The path is resolved relative to the origin, so the origin's own path has to end in a slash:
    // /api/firmware/ with files/61795.zvo gives /api/firmware/files/61795.zvo. Without the slash,
    // the last segment would be replaced.
    const Reply reply = get(originUrl(origin).resolved(QUrl(path)), Credentials(credentials), trustAuthority);
    QCOMPARE(reply.error, error);
    QCOMPARE(reply.status, status);
    if (!bodyFile.isEmpty()) {
        QFile file(m_service.wwwDir() + QLatin1Char('/') + bodyFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(reply.body, file.readAll());
        // Compared in full, so a charset or other parameter after the type would fail here.
        QCOMPARE(reply.contentType, bodyFile.endsWith(QLatin1String(".xml")) ? QByteArray("application/xml")
                                                                            : QByteArray("application/octet-stream"));
    }
    if (!location.isEmpty()) {
        // For example "http files/68924.zvo" splits into the origin name "http" and the path to
        // resolve against it.
        const QStringList target = location.split(QLatin1Char(' '));
        QCOMPARE(reply.location, originUrl(target.at(0)).resolved(QUrl(target.at(1))));
    }
}

void tst_updateservice::otherHostLogsWhetherCredentialsCame()
{
    const QUrl other = m_service.otherHostUrl();
    // The queries a, b and c tell these three requests apart from those that requests() sent to
    // the same paths.
    QCOMPARE(get(other.resolved(QUrl(QStringLiteral("public/61795.zvo?a"))), None).status, 200);
    QCOMPARE(get(other.resolved(QUrl(QStringLiteral("files/61795.zvo?b"))), Right).status, 200);
    // Answered with 401 but logged below as auth=yes: the log notes that credentials came, not
    // that they were right.
    QCOMPARE(get(other.resolved(QUrl(QStringLiteral("files/61795.zvo?c"))), Wrong).status, 401);

    // A line is written once the answer has gone out.
    const QStringList expected = {QStringLiteral("/public/61795.zvo?a auth=no"),
                                  QStringLiteral("/files/61795.zvo?b auth=yes"),
                                  QStringLiteral("/files/61795.zvo?c auth=yes")};
    // Polled, because an answer can reach the test before its line is in the log. Only the last
    // three lines count, as earlier tests have left theirs in front.
    QTRY_VERIFY_WITH_TIMEOUT(m_service.otherHostRequests().mid(m_service.otherHostRequests().size() - 3) == expected,
                             30000);
    const QString log = m_service.otherHostRequests().join(QLatin1Char('\n'))
                        + m_service.mainRequests().join(QLatin1Char('\n'));
    // Covers the wrong password as well, since that one begins with the right one.
    QVERIFY(!log.contains(m_service.password()));
    QVERIFY(!log.contains(QLatin1String("Basic")));
    // No request in this function asks for the index. The line comes from the rows without
    // credentials in requests(), which Qt Test runs earlier because it follows the order of
    // declaration.
    QVERIFY(m_service.mainRequests().contains(QStringLiteral("GET /api/firmware/ 401 auth=no")));
}

void tst_updateservice::indexDescribesTheFiles()
{
    QFile index(m_service.wwwDir() + QStringLiteral("/index.xml"));
    QVERIFY(index.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&index);
    QStringList ids;
    // Entering "updates" and continuing moves the reader down to its children. The loop ends at
    // the closing tag of "updates" or at a parse error.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("updates"))
            continue;
        QCOMPARE(xml.name().toString(), QStringLiteral("model"));
        const QXmlStreamAttributes a = xml.attributes();
        const QString id = a.value(QLatin1String("id")).toString();
        ids << id;
        QCOMPARE(a.value(QLatin1String("version")).toString(),
                 id == QLatin1String("tonwerklistofcars") ? QStringLiteral("1.75") : QStringLiteral("4.61"));
        const QUrl url(a.value(QLatin1String("url")).toString());
        // Each file has to lie below the base URL, with the same scheme and host, so the
        // credentials sent next go to the service itself.
        QVERIFY2(m_service.baseUrl().isParentOf(url), qPrintable(url.toString()));
        const Reply file = get(url, Right);
        QCOMPARE(file.status, 200);
        // The index must give the SHA-256 of the bytes as served, in lower-case hex.
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(file.body, QCryptographicHash::Sha256).toHex()),
                 a.value(QLatin1String("sha256")).toString());
        if (id == QLatin1String("tonwerklistofcars")) {
            listOfCarsDataset dataset;
            const QJsonObject list = decodeDatasetBytes(dataset, file.body);
            QCOMPARE(dataset.errorCode, 0);
            // The same version in two notations: 1.75 in the index is 175 inside the dataset.
            QCOMPARE(int(dataset.DatasetVersion), 175);
            QVERIFY(isUsableCarList(list));
        }
        // Moves on to the end of this model. Otherwise the next readNextStartElement() would meet
        // the closing tag, return false and end the loop after the first entry.
        xml.skipCurrentElement();
    }
    // A parse error also ends the loop quietly, so it is reported before the shorter id list would
    // be.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Compares the order too, and catches missing or extra entries that the loop itself would
    // accept.
    QCOMPARE(ids, (QStringList{QStringLiteral("68924"), QStringLiteral("61795"), QStringLiteral("tonwerklistofcars")}));
}

void tst_updateservice::iniNamesTheService()
{
    QSettings ini(m_service.iniFile(), QSettings::IniFormat);
    QCOMPARE(ini.status(), QSettings::NoError);
    // The expected values come from the running service, so the settings file must describe this
    // very instance.
    QCOMPARE(ini.value(QStringLiteral("Service/Url")).toString(), m_service.baseUrl().toString());
    QCOMPARE(ini.value(QStringLiteral("Service/User")).toString(), m_service.user());
    QCOMPARE(ini.value(QStringLiteral("Service/Password")).toString(), m_service.password());
    QCOMPARE(ini.value(QStringLiteral("Service/CaCertificates")).toString(), m_service.caFile());
    // It holds the password: readable by its owner only.
    QCOMPARE(QFile::permissions(m_service.iniFile()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void tst_updateservice::writtenFilesAreServed()
{
    const QByteArray bytes("written by the test\n");
    // Written while the service is running; the request that follows must find the file without a
    // restart.
    QVERIFY(m_service.writeFile(QStringLiteral("files/sub/new.zvo"), bytes));
    const Reply reply = get(m_service.baseUrl().resolved(QUrl(QStringLiteral("files/sub/new.zvo"))), Right);
    QCOMPARE(reply.error, QNetworkReply::NoError);
    QCOMPARE(reply.body, bytes);

    // Three refused forms: a path that climbs out at once, one that enters files/ and then climbs
    // two levels to end above the served folder, and an absolute path, refused even though it
    // points inside that folder.
    QVERIFY(!m_service.writeFile(QStringLiteral("../outside.zvo"), bytes));
    QVERIFY(!m_service.writeFile(QStringLiteral("files/../../outside.zvo"), bytes));
    QVERIFY(!m_service.writeFile(m_service.wwwDir() + QStringLiteral("/absolute.zvo"), bytes));
}

ZVO_TEST_MAIN(tst_updateservice)
#include "tst_updateservice.moc"
