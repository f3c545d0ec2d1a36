// Fuzz entry for the update index: the input is the bytes the service sent.
// They are read as the updater reads them; every "model" element is looked
// up by its id, its version shown and numbered, its URL judged against an
// https and an http service, and the model mapping applied. A broken rule
// ends the run with a trap; the sanitizers catch reads and writes past a
// buffer.
#include "fuzz_link.h"

#include "updateindex.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomNodeList>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <stdlib.h>

namespace {

#define FUZZ_CHECK(c) do { if (!(c)) abort(); } while (0)

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

void checkVersion(const QString &version)
{
    const QString shown = zvoUpdateIndex::versionDisplay(version);
    // What is shown numbers the same as what was sent, and shows the same.
    FUZZ_CHECK(zvoUpdateIndex::versionNumber(shown) == zvoUpdateIndex::versionNumber(version));
    FUZZ_CHECK(zvoUpdateIndex::versionDisplay(shown) == shown);
    FUZZ_CHECK(shown.contains(QLatin1Char('.')));
}

void checkUrl(const QString &text)
{
    static const QUrl secure(QStringLiteral("https://update.example.com/api/firmware/"));
    static const QUrl plain(QStringLiteral("http://127.0.0.1:8080/api/firmware/"));
    const QUrl url(text);
    const bool underSecure = zvoUpdateIndex::isAllowedUrl(url, secure);
    const bool underPlain = zvoUpdateIndex::isAllowedUrl(url, plain);
    if (underSecure) {
        FUZZ_CHECK(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0);
        FUZZ_CHECK(!url.host().isEmpty());
        FUZZ_CHECK(underPlain);
    }
    if (underPlain) {
        const QString scheme = url.scheme().toLower();
        FUZZ_CHECK(scheme == QLatin1String("https") || scheme == QLatin1String("http"));
        FUZZ_CHECK(!url.host().isEmpty());
    }
    // Another service's URL never counts as the configured one's.
    if (zvoUpdateIndex::isServiceUrl(url, secure))
        FUZZ_CHECK(url.host().compare(secure.host(), Qt::CaseInsensitive) == 0 && url.port(443) == 443);
    // A URL with a host is its own service.
    if (url.isValid() && !url.host().isEmpty() && underPlain)
        FUZZ_CHECK(zvoUpdateIndex::isServiceUrl(url, url));
}

// A model that uses another one's update says so; the other one is its own.
void checkMapping(const QString &id)
{
    QString message;
    const QString mapped = zvoUpdateIndex::mapModel(id, &message);
    FUZZ_CHECK(message.isEmpty() == (mapped == id));
    FUZZ_CHECK(zvoUpdateIndex::mapModel(mapped) == mapped);
}

void checkModel(const QString &text, const QDomElement &element, const QString &id, bool lookUp)
{
    if (lookUp) {
        const QDomElement found = zvoUpdateIndex::findModelElement(text, id);
        FUZZ_CHECK(!found.isNull());
        FUZZ_CHECK(found.attribute(QStringLiteral("id")) == id);
    }
    checkVersion(element.attribute(QStringLiteral("version")));
    checkUrl(element.attribute(QStringLiteral("url")));
    const QByteArray sha = zvoUpdateIndex::sha256Of(element);
    FUZZ_CHECK(sha == sha.trimmed().toLower());
    checkMapping(id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QtMessageHandler previous = qInstallMessageHandler(quiet);
    (void)previous;
    if (size > (1u << 20))   // the updater takes no larger index
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QString text = zvoUpdateIndex::text(bytes);
    FUZZ_CHECK(!text.contains(QChar(0)));

    // An id no index has is never found.
    FUZZ_CHECK(zvoUpdateIndex::findModelElement(text, QStringLiteral("\x01no such model")).isNull());

    QDomDocument document;
    if (!document.setContent(text)) {
        FUZZ_CHECK(zvoUpdateIndex::findModelElement(text, QStringLiteral("68924")).isNull());
        return 0;
    }
    const QDomNodeList models = document.firstChildElement().elementsByTagName(QStringLiteral("model"));
    // A look-up parses the index again: the first three models are looked
    // up by their id, the first 16 checked, which keeps a run short.
    for (int i = 0; i < models.size() && i < 16; ++i) {
        const QDomElement element = models.item(i).toElement();
        if (element.isNull() || element.attribute(QStringLiteral("id")) == QLatin1String("\x01no such model"))
            continue;
        checkModel(text, element, element.attribute(QStringLiteral("id")), i < 3);
    }
    // The ids the tool asks for, present or not.
    for (const char *id : { "64358", "64357-1", "68924", "61795", "tonwerklistofcars" }) {
        checkMapping(QLatin1String(id));
        const QDomElement found = zvoUpdateIndex::findModelElement(text, zvoUpdateIndex::mapModel(QLatin1String(id)));
        if (!found.isNull())
            checkVersion(found.attribute(QStringLiteral("version")));
    }
    return 0;
}
