/*
 * Reads an update index and answers questions about its entries, versions and addresses. The
 * functions share no state: what text() returns suits findModelElement(), and the element found
 * there suits sha256Of(). versionNumber() and versionDisplay() both go through versionParts(), so
 * they treat a malformed version alike.
 */
#include "updateindex.h"

#include <QDomDocument>
#include <QDomNodeList>
#include <QStringList>

namespace zvoUpdateIndex {

namespace {

// -1 is also what QUrl::port() gives for "no port", so two URLs of another scheme without a port
// still compare equal.
int defaultPort(const QString &scheme)
{
    return scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
}

// Major and minor part of "M.m"; a missing or non-numeric part is 0.
void versionParts(const QString &version, int *major, int *minor)
{
    // value() gives an empty string past the end of the list: "4" becomes 4 and 0, and "4.60.2"
    // becomes 4 and 60.
    const QStringList parts = version.split(QLatin1Char('.'));
    bool ok = false;
    *major = parts.value(0).toInt(&ok);
    if (!ok)
        *major = 0;
    *minor = parts.value(1).toInt(&ok);
    if (!ok)
        *minor = 0;
}

} // namespace

QString text(const QByteArray &received)
{
    const int end = received.indexOf('\0');
    return QString::fromUtf8(received.constData(), end < 0 ? received.size() : end);
}

qint64 versionNumber(const QString &version)
{
    int major = 0;
    int minor = 0;
    versionParts(version, &major, &minor);
    // "4.60" gives 460 and "4.6" gives 406. Numbers sort like versions while the minor part stays
    // within 0..99.
    return qint64(major) * 100 + minor;
}

QString versionDisplay(const QString &version)
{
    int major = 0;
    int minor = 0;
    versionParts(version, &major, &minor);
    return QString::asprintf("%d.%02d", major, minor);
}

// Compares whole names, so "64358-1" misses the first table and maps to 61795. Without a match
// `message` is left untouched: a reused string must be cleared beforehand.
QString mapModel(const QString &model, QString *message)
{
    static const char *const toFirst[] = { "64358", "64357", "67318" };
    static const char *const toSecond[] = { "64358-1", "64357-1", "67318-1" };
    for (const char *m : toFirst) {
        if (model == QLatin1String(m)) {
            if (message)
                *message = QStringLiteral("Using 68924 as update");
            return QStringLiteral("68924");
        }
    }
    for (const char *m : toSecond) {
        if (model == QLatin1String(m)) {
            if (message)
                *message = QStringLiteral("Using 61795 as update");
            return QStringLiteral("61795");
        }
    }
    return model;
}

QDomElement findModelElement(const QString &indexText, const QString &id)
{
    QDomDocument document;
    if (!document.setContent(indexText))
        return QDomElement();
    const QDomElement root = document.firstChildElement();
    if (root.isNull())
        return QDomElement();
    // Searches all levels below the root in document order, so the first of several entries with
    // the same id wins.
    const QDomNodeList models = root.elementsByTagName(QStringLiteral("model"));
    for (int i = 0; i < models.size(); ++i) {
        const QDomNode node = models.item(i);
        if (!node.isElement())
            continue;
        const QDomElement element = node.toElement();
        if (element.attribute(QStringLiteral("id")) == id)
            return element;
    }
    return QDomElement();
}

QByteArray sha256Of(const QDomElement &model)
{
    // Lower case matches what QByteArray::toHex() produces, so the two can be compared directly.
    return model.attribute(QStringLiteral("sha256")).trimmed().toLower().toLatin1();
}

bool isAllowedUrl(const QUrl &url, const QUrl &base)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // An https service never leads to a plain http address.
    return scheme == QLatin1String("http") && base.scheme().toLower() == QLatin1String("http");
}

bool isServiceUrl(const QUrl &url, const QUrl &base)
{
    const QString scheme = url.scheme().toLower();
    return base.isValid() && !base.host().isEmpty() && scheme == base.scheme().toLower()
        && url.host().compare(base.host(), Qt::CaseInsensitive) == 0
        && url.port(defaultPort(scheme)) == base.port(defaultPort(base.scheme().toLower()));
}

} // namespace zvoUpdateIndex
