// The update-service stand-in (scripts/update-service.sh: nginx from a
// private temporary folder, on free local ports) for tests that talk to the
// service as the tool does.
//
//   zvoUpdateService service;
//   QString error;
//   QVERIFY2(service.start(&error), qPrintable(error));
//   ... GET service.baseUrl() with service.user() / service.password(),
//       trusting the certificates in service.caFile() ...
//
// The password is made up at every start and contains characters that need
// quoting in an INI file. stop() runs in the destructor too.
#ifndef ZVO_TESTS_UPDATESERVICE_H
#define ZVO_TESTS_UPDATESERVICE_H

#include <QByteArray>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QTemporaryDir;

class zvoUpdateService
{
public:
    zvoUpdateService();
    ~zvoUpdateService();
    zvoUpdateService(const zvoUpdateService &) = delete;
    zvoUpdateService &operator=(const zvoUpdateService &) = delete;

    // Starts the server with the default content (two firmware files, the
    // car list one version up, index.xml). False with a message in *error
    // when it does not come up.
    bool start(QString *error);
    void stop();
    bool isRunning() const { return m_running; }

    QUrl baseUrl() const { return m_base; }            // https://127.0.0.1:PORT/api/firmware/
    QUrl otherHostUrl() const { return m_other; }      // https://127.0.0.2:PORT2/
    QUrl plainHttpBaseUrl() const { return m_http; }   // http://127.0.0.1:PORT3/api/firmware/
    QString caFile() const { return m_ca; }            // PEM of the authority that signed the server
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString wwwDir() const { return m_www; }           // served under baseUrl(): index.xml, files/...
    QString iniFile() const { return m_ini; }          // the tool's service.ini ([Service] ...)
    QString serviceDir() const;                        // everything of the server

    // Writes bytes to wwwDir()/relativePath (folders are made as needed);
    // false for a path that leaves wwwDir() or a failed write.
    bool writeFile(const QString &relativePath, const QByteArray &bytes);

    // Requests seen so far, one line each, oldest first. Other host:
    // "/files/x.zvo auth=no" (whether an Authorization header came). Main
    // server: "GET /api/firmware/ 200 auth=yes".
    QStringList otherHostRequests() const;
    QStringList mainRequests() const;

private:
    QStringList logLines(const QString &name) const;
    bool runScript(const QStringList &arguments, QByteArray *output, QString *error) const;

    QScopedPointer<QTemporaryDir> m_dir;
    bool m_running = false;
    QUrl m_base;
    QUrl m_other;
    QUrl m_http;
    QString m_ca;
    QString m_user;
    QString m_password;
    QString m_www;
    QString m_ini;
};

#endif
