/*
 * Starts and stops a local server for tests by running a bash script, and keeps the addresses and
 * paths the script prints. start() makes a temporary folder and new credentials, runs the script
 * and fills the members from its output; stop() runs it again, deletes the folder and clears those
 * members. Both go through runScript(), which blocks until the script ends. writeFile() and
 * logLines() work directly on the server's files, so they give false or an empty list unless the
 * server has been started.
 */
#include "updateservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#if !defined(ZVO_SOURCE_DIR) || !defined(ZVO_BUILD_DIR)
#error "ZVO_SOURCE_DIR and ZVO_BUILD_DIR must be defined by the build."
#endif

namespace {

// Two minutes, applied separately to the wait for the script's start and the wait for its end.
const int kScriptTimeoutMs = 120000;

QString scriptPath()
{
    return QStringLiteral(ZVO_SOURCE_DIR "/scripts/update-service.sh");
}

} // namespace

// Defined here and not in the header, because QScopedPointer needs the complete QTemporaryDir to
// delete it and the header only declares that class.
zvoUpdateService::zvoUpdateService() = default;

zvoUpdateService::~zvoUpdateService()
{
    stop();
}

QString zvoUpdateService::serviceDir() const
{
    return m_dir ? m_dir->filePath(QStringLiteral("service")) : QString();
}

// Success means that the script ended normally with exit code 0. The password is handed over in
// the environment, not among the arguments. Both output and error may be null.
bool zvoUpdateService::runScript(const QStringList &arguments, QByteArray *output, QString *error) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZVO_SERVICE_PASSWORD"), m_password);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("bash"), QStringList{scriptPath()} + arguments);
    if (!process.waitForStarted(kScriptTimeoutMs)) {
        if (error)
            *error = QStringLiteral("cannot run %1: %2").arg(scriptPath(), process.errorString());
        return false;
    }
    // Gives the script an end of file on its input, so that a command reading from it cannot wait
    // until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(kScriptTimeoutMs)) {
        process.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it
        // still runs.
        process.waitForFinished();
        if (error)
            *error = QStringLiteral("%1 %2 did not finish").arg(scriptPath(), arguments.value(0));
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    // Both checks are needed, as the exit code means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 %2 failed: %3")
                         .arg(scriptPath(), arguments.value(0),
                              QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

bool zvoUpdateService::start(QString *error)
{
    // A second start() ends the earlier server first and empties the members, so no old address
    // can pass the completeness check below.
    stop();
    m_dir.reset(new QTemporaryDir);
    if (!m_dir->isValid()) {
        if (error)
            *error = QStringLiteral("no temporary folder: %1").arg(m_dir->errorString());
        m_dir.reset();
        return false;
    }
    m_user = QStringLiteral("tonwerk");
    m_password = QStringLiteral("pw-%1,\"x\";\\")
                     .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));

    QByteArray output;
    // Marked running before the script ends: a start that fails half-way
    // may have left a server behind, and stop() must find it.
    m_running = true;
    if (!runScript({QStringLiteral("start"), serviceDir(), QStringLiteral("--build-dir"),
                    QStringLiteral(ZVO_BUILD_DIR), QStringLiteral("--user"), m_user},
                   &output, error)) {
        stop();
        return false;
    }

    for (const QByteArray &line : output.split('\n')) {
        // Splits at the first space only, so a value may contain spaces: "ca /tmp/a b/ca.pem"
        // gives the key "ca" and the path "/tmp/a b/ca.pem". Lines without a key and a space are
        // skipped, and unknown keys are ignored.
        const int space = line.indexOf(' ');
        if (space <= 0)
            continue;
        const QByteArray key = line.left(space);
        const QString value = QString::fromLocal8Bit(line.mid(space + 1));
        if (key == "base")
            m_base = QUrl(value);
        else if (key == "other")
            m_other = QUrl(value);
        else if (key == "http")
            m_http = QUrl(value);
        else if (key == "ca")
            m_ca = value;
        else if (key == "ini")
            m_ini = value;
        else if (key == "www")
            m_www = value;
    }
    // A default QUrl is not valid, so an address the script did not print is noticed here.
    if (!m_base.isValid() || !m_other.isValid() || !m_http.isValid() || m_ca.isEmpty() || m_ini.isEmpty()
        || m_www.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 start printed no complete description: %2")
                         .arg(scriptPath(), QString::fromLocal8Bit(output));
        stop();
        return false;
    }
    return true;
}

void zvoUpdateService::stop()
{
    // Has to come before the folder is deleted, since the script is given a path inside it. Its
    // result is ignored, and the members are cleared either way.
    if (m_running && m_dir)
        runScript({QStringLiteral("stop"), serviceDir()}, nullptr, nullptr);
    m_running = false;
    m_dir.reset();
    m_base = m_other = m_http = QUrl();
    m_ca.clear();
    m_www.clear();
    m_ini.clear();
}

bool zvoUpdateService::writeFile(const QString &relativePath, const QByteArray &bytes)
{
    if (m_www.isEmpty() || relativePath.isEmpty() || QDir::isAbsolutePath(relativePath))
        return false;
    const QString root = QDir::cleanPath(m_www);
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + relativePath);
    // Checked after cleaning, so that ".." is already resolved: with the root /t/www, "a/../b"
    // becomes /t/www/b and passes, while "../x" becomes /t/x and is refused. The slash at the end
    // also keeps out a neighbour such as /t/www2.
    if (!path.startsWith(root + QLatin1Char('/')))
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile puts the file in place only on commit(), so a request meanwhile does not get half
    // of it, and a failed write leaves an existing file as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QStringList zvoUpdateService::logLines(const QString &name) const
{
    QFile file(serviceDir() + QStringLiteral("/logs/") + name);
    // A log that does not exist yet gives the same empty list as one without requests.
    if (!m_running || !file.open(QIODevice::ReadOnly))
        return QStringList();
    QStringList lines;
    // The file is read anew on each call; the empty piece that split() leaves after the last
    // newline is dropped.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            lines << QString::fromUtf8(line.trimmed());
    return lines;
}

QStringList zvoUpdateService::otherHostRequests() const
{
    return logLines(QStringLiteral("other-host.log"));
}

QStringList zvoUpdateService::mainRequests() const
{
    return logLines(QStringLiteral("main.log"));
}
