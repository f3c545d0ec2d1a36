#ifndef APPLICATIONSETTINGS_H
#define APPLICATIONSETTINGS_H

#include <QPoint>
#include <QSize>
#include <QString>

// What the tool remembers between runs: window geometry, the interface
// language and the car list in use. The car list is kept as Base64 text and
// guarded by a CRC-16/X-25 ("ZMagic"); a list edited outside the tool is
// dropped on load so that the built-in list is used instead.
class applicationSettings
{
public:
    void load();
    void save();

    QString language() const;
    QPoint location() const;
    QSize size() const;
    QString listOfCars() const;

    void setLanguage(const QString &language);
    void setLocation(const QPoint &location);
    void setSize(int w, int h);
    void setListOfCars(const QString &listOfCars);

private:
    QString m_language;
    QPoint m_location;
    QSize m_size;
    QString m_listOfCars;
    quint16 m_listOfCarsChecksum = 0;
};

// Language code for a locale name: the name cut before its last "_"
// ("de_DE" gives "de"); a name without "_" gives an empty text.
QString languageOfLocaleName(const QString &localeName);

#endif // APPLICATIONSETTINGS_H
