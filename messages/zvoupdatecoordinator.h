#ifndef ZVO_UPDATECOORDINATOR_H
#define ZVO_UPDATECOORDINATOR_H

#include "onlineupdate.h"
#include "zvoconfiguration.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

// The firmware update and the car list around the updater: what the update
// service offers for the connected module, the online and the manual update's
// start, the updater's notices for the status window, and the car list in use
// with the newer one the service may bring. No widgets; the texts keep the
// message layer's catalogue context. Sending to the module and ending the
// connection stay with the message layer: the coordinator says when.
class zvoUpdateCoordinator : public QObject
{
    Q_OBJECT

public:
    // Takes `updater` as its child. The car list's version goes to the
    // updater, which compares it with the service's list.
    zvoUpdateCoordinator(onlineupdate *updater, const QJsonObject &carList, QObject *parent = nullptr);

    // What the window builds before the message layer: the updater set up
    // from `config`, asking for the service's index unless the
    // installation names no service (the reply comes through the event loop).
    static onlineupdate *createUpdater(const zvoConfiguration &config);
    // The car list to start with: the stored one (`storedCarList`, as the
    // settings keep it) unless it does not decode or lacks what the panel
    // needs, else the built-in list.
    static QJsonObject startCarList(const QString &storedCarList);

    onlineupdate *updater() const { return m_updater; }

    // The car list in use, and encoded for the settings store.
    const QJsonObject &carList() const { return m_carList; }
    QString carListText() const;
    // The label the interface shows for car `id` of the list in use.
    QString shownCarLabel(int id) const;
    // Replaces the list in use with a downloaded container, unless it fails
    // to decode or lacks what the panel needs. True when it was taken.
    bool takeNewListOfCars(const QByteArray &container);
    // The updater's downloaded list: taken and reported (carListReplaced).
    void processNewListOfCars();

    // A new connection: the module names its version again.
    void connectionStarted() { m_moduleMajor = -1; }
    // The module named its software version; for a compatible one, what the
    // service offers for `article` is reported (or why it cannot be asked).
    void moduleVersionReported(const QString &article, int major, int minor, bool compatible);
    // "4.60" as the confirmation shows it, empty before it was read; the
    // version the service offers for `article` ("4.61"), empty when none.
    QString moduleVersionText() const;
    QString offeredVersionText(const QString &article) const;

    // The online update: starts the download for `article`. False when an
    // update runs (the download is asked again, the status window keeps its
    // lines); true when a new one starts (firmwareStatusStarted).
    bool startOnlineUpdate(const QString &article);
    // The manual update: false, with a line in the status window, while an
    // update runs; otherwise the caller asks the module into update mode
    // and calls beginManualInstallation().
    bool mayStartManualUpdate();
    void beginManualInstallation();
    // The firmware download ended in `state` with the updater's notice.
    // True when the module is to go into update mode now (the download
    // finished): the caller sends it, then calls beginInstallation().
    bool downloadStatus(downloadState_t state, const QString &notifyTxt);
    void beginInstallation();
    // A line for the status window.
    void notify(const QString &text) { emit firmwareStatusText(text); }

signals:
    void onlineFirmwareOffered(const QString &text, bool upToDate);
    void onlineServiceProblem(const QString &text);
    void firmwareStatusStarted(const QString &firstLine);
    void firmwareStatusText(const QString &text);
    void carListReplaced(const QString &encoded);
    // The update has ended (the updater's typed outcome, once per update;
    // a start refused because one runs is no update of its own).
    void updateEnded(const zvoUpdateOutcome &outcome);

private:
    onlineupdate *m_updater = nullptr;
    QJsonObject m_carList;
    int m_moduleMajor = -1;   // software version the module named; -1 none yet
    int m_moduleMinor = 0;
};

#endif
