// The update index of the maker's service, read without any network: an XML
// document whose root holds "model" elements with the attributes "id",
// "version" ("M.m"), "url" and optionally "sha256". onlineupdate fetches the
// document and asks these functions; the fuzzer drives them directly.
#ifndef ZVO_UPDATE_UPDATEINDEX_H
#define ZVO_UPDATE_UPDATEINDEX_H

#include <QByteArray>
#include <QDomElement>
#include <QString>
#include <QUrl>

namespace zvoUpdateIndex {

// The received bytes as text: UTF-8 up to the first NUL byte.
QString text(const QByteArray &received);

// Version text "M.m" as a number (major * 100 + minor; a missing or
// non-numeric part counts 0) and as shown ("%d.%02d").
qint64 versionNumber(const QString &version);
QString versionDisplay(const QString &version);

// Models that use another model's update; `message` gets the note to
// broadcast, or stays empty.
QString mapModel(const QString &model, QString *message = nullptr);

// The first "model" element below the root with this "id"; null if none or
// when the text is no XML document.
QDomElement findModelElement(const QString &indexText, const QString &id);

// The "sha256" attribute as lower-case hex (empty when there is none).
QByteArray sha256Of(const QDomElement &model);

// Whether a URL named by the index (or a redirect) may be fetched with the
// service at `base`: https, or http when the service itself is http; always
// with a host.
bool isAllowedUrl(const QUrl &url, const QUrl &base);

// Whether a URL belongs to the service at `base` (same scheme, host, port).
bool isServiceUrl(const QUrl &url, const QUrl &base);

} // namespace zvoUpdateIndex

#endif
