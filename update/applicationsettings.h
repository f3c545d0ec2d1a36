#ifndef APPLICATIONSETTINGS_H
#define APPLICATIONSETTINGS_H

#include <QPoint>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QVariantMap>

// What the tool remembers between runs: window geometry, the interface
// language and the car list in use. The car list is kept as Base64 text and
// guarded by a CRC-16/X-25 ("ZMagic"); a list edited outside the tool is
// dropped on load so that the built-in list is used instead.
//
// The store never loses a file it could not read: a settings file that does
// not read whole (a format error, or fewer keys come out of it than it holds),
// that is no regular file (a FIFO would hang the start) or that is larger
// than the largest the tool writes (the largest car list the updater takes,
// as Base64, and room for the rest) is renamed with the date and time, and
// the defaults are used; setAsideFile() says where it went. Only the tool's
// own file is ever moved: the organisation's file beside it ("Zelvano.conf",
// read for values the tool's file lacks) is not the tool's, and one that
// must not be read is left as it is and not read (ignoredOrganisationFile()). save() writes only the keys whose values changed since
// they were read (so what another program wrote to the others stays), and
// keeps the file as it was before as "<file>.bak".
class applicationSettings
{
public:
    void load();
    // False when something should have been written and could not be.
    bool save();

    // Where load() moved a settings file it could not read whole; empty when
    // it found none.
    QString setAsideFile() const { return m_setAsideFile; }
    // A damaged file that could not be moved aside: it is left alone and
    // save() writes nothing.
    bool damagedInPlace() const { return m_damagedInPlace; }
    // The organisation's settings file that load() left alone and did not
    // read (no regular file, or too large); empty when none.
    QString ignoredOrganisationFile() const { return m_ignoredOrganisationFile; }
    // The settings file (or registry path) this store reads and writes.
    static QString fileName();
    // The largest settings file read.
    static qint64 maxFileSize();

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
    // The stored values as load() read them (before any checks) or save()
    // last wrote them, by key; a missing key has no entry.
    QVariantMap m_stored;
    QString m_setAsideFile;
    QString m_ignoredOrganisationFile;
    bool m_damagedInPlace = false;
};

// The file of the user's settings of `organisation` and `application` in
// `format`, found without opening it (QSettings reads its files as it is
// made, and would wait for ever on a FIFO). `organisationFile` gets the
// organisation's file, which QSettings reads as well. Empty where the
// settings are no file (the registry).
QString settingsFilePath(QSettings::Format format, const QString &organisation, const QString &application,
                         QString *organisationFile = nullptr);

// Whether a settings file may be handed to QSettings: it is missing, or a
// regular file of at most 1 MiB. A FIFO, a device or a socket would block
// or never end the read; a larger file is no settings file of this tool.
bool maySettingsFileBeRead(const QString &path);

// Language code for a locale name: the name cut before its last "_"
// ("de_DE" gives "de"); a name without "_" gives an empty text.
QString languageOfLocaleName(const QString &localeName);

#endif // APPLICATIONSETTINGS_H
