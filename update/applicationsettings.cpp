#include "applicationsettings.h"

#include <QByteArray>
#include <QLocale>
#include <QSettings>
#include <QVariant>

namespace {

const char *const kOrganisation = "Zelvano";
const char *const kApplication = "zvoTonwerk";
const char *const kGroup = "WindowConfig";

const char *const kSizeKey = "size";
const char *const kLocationKey = "location";
const char *const kLanguageKey = "language";
const char *const kListOfCarsKey = "listofCars";
const char *const kChecksumKey = "ZMagic";

// CRC-16/X-25 over the UTF-8 form of the stored car list.
quint16 listChecksum(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return qChecksum(bytes.constData(), uint(bytes.size()), Qt::ChecksumIso3309);
}

} // namespace

QString languageOfLocaleName(const QString &localeName)
{
    const int cut = localeName.lastIndexOf(QLatin1Char('_'));
    if (cut < 0)
        return QString(QLatin1String(""));
    return localeName.left(cut);
}

void applicationSettings::load()
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QLatin1String(kOrganisation), QLatin1String(kApplication));
    settings.beginGroup(QLatin1String(kGroup));

    m_size = settings.value(QLatin1String(kSizeKey), QSize(1024, 768)).toSize();
    m_location = settings.value(QLatin1String(kLocationKey), QPoint(10, 10)).toPoint();

    m_listOfCarsChecksum = quint16(settings.value(QLatin1String(kChecksumKey), 0).toInt());
    m_listOfCars = settings.value(QLatin1String(kListOfCarsKey), QString(QLatin1String(""))).toString();
    if (!m_listOfCars.isEmpty() && listChecksum(m_listOfCars) != m_listOfCarsChecksum) {
        // Changed outside the tool: forget it, the built-in list takes over.
        m_listOfCars = QString();
        m_listOfCarsChecksum = 0;
    }

    m_language = settings.value(QLatin1String(kLanguageKey),
                                languageOfLocaleName(QLocale::system().name()))
                     .toString();

    settings.endGroup();
}

void applicationSettings::save()
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QLatin1String(kOrganisation), QLatin1String(kApplication));
    settings.beginGroup(QLatin1String(kGroup));

    settings.setValue(QLatin1String(kSizeKey), m_size);
    settings.setValue(QLatin1String(kLocationKey), m_location);
    settings.setValue(QLatin1String(kLanguageKey), m_language);
    settings.setValue(QLatin1String(kListOfCarsKey), m_listOfCars);

    m_listOfCarsChecksum = listChecksum(m_listOfCars);
    settings.setValue(QLatin1String(kChecksumKey), int(m_listOfCarsChecksum));

    settings.endGroup();
}

QString applicationSettings::language() const { return m_language; }
QPoint applicationSettings::location() const { return m_location; }
QSize applicationSettings::size() const { return m_size; }
QString applicationSettings::listOfCars() const { return m_listOfCars; }

void applicationSettings::setLanguage(const QString &language) { m_language = language; }
void applicationSettings::setLocation(const QPoint &location) { m_location = location; }
void applicationSettings::setSize(int w, int h) { m_size = QSize(w, h); }
void applicationSettings::setListOfCars(const QString &listOfCars) { m_listOfCars = listOfCars; }
