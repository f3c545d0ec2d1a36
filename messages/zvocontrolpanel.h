// What the control panel shows of the module, without widgets: the system
// status (car, connections, vehicle signals), the supported cars, the ESM
// types, the drive-select table as the user sets it (a mode on one row
// only) and the two driving options.
//
// The message layer (zvoRemoteMessage) hands it the decoded data of the
// read answers of the panel's objects (ZVO_OBJ_CARS, _SYSTEM_STATUS,
// _DRIVE_SELECT, _CC_LEVER, _ESM, _IGNORE_DS; a write's
// confirmation is the layer's, shown as a transfer result); the views show
// what its signals report, which the layer passes on. Labels come from the
// car list in use (zvoUpdateCoordinator).
#ifndef ZVO_CONTROLPANEL_H
#define ZVO_CONTROLPANEL_H

#include "zvoobjectcodec.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>

class zvoUpdateCoordinator;

// One entry of a selection list the module offers (cars, ESM types,
// drive-select modes): its id and the label the car list gives it.
struct zvoListEntry {
    int id = 0;
    QString label;
};

// What a system-status answer (object ZVO_OBJ_SYSTEM_STATUS) shows.
struct zvoSystemStatus {
    quint16 carId = 0;
    QString carText;            // the car's label, or "No car detected!"
    bool carDetected = false;
    quint8 connections = 0;     // ZVO_CONN_* bits
    quint8 signalBits = 0;      // ZVO_SIGNAL_* bits
    QString statusText;         // "Connections ok" or the connection warnings
    bool connectionsOk = false;
};

Q_DECLARE_METATYPE(zvoListEntry)
Q_DECLARE_METATYPE(zvoSystemStatus)

class zvoControlPanel : public QObject
{
    Q_OBJECT

public:
    explicit zvoControlPanel(zvoUpdateCoordinator *update, QObject *parent = nullptr);

    // The car of the last system status; 0 none.
    quint16 carId() const { return m_carId; }

    void takeSupportedCars(const QByteArray &data);
    void takeSystemStatus(const QByteArray &data);
    void takeDriveSelectTable(const QByteArray &data);  // with the modes of the car detected
    void takeOption(int objectId, const QByteArray &data);  // either driving option
    // The driving options as the user has set them: an option the module
    // has not reported in this connection is not offered (and not stored).
    bool hasOption(int objectId) const { return m_options.contains(objectId); }
    bool option(int objectId) const { return m_options.value(objectId, false); }
    void setOption(int objectId, bool on);
    void takeEsmTypes(const QByteArray &data);

    // The drive-select table as the user has set it: one mode id per row.
    QVector<int> selectorValues() const { return m_selectors; }
    void setSelectorValue(int row, int modeId);
    // Within the table, a mode may be assigned to one row only: later rows
    // that repeat a mode get the table's first mode (unassigned).
    void enforceUniqueSelectors();
    // A combo box of the table changed: the table is made unique and the
    // edit reported.
    void selectorEdited();
    // The pages of the connection went: the table is forgotten.
    void clearDriveSelect();

    // Says the system status again in the language now in use.
    void retranslate();
    // The connection has ended: the status is no longer known.
    void connectionEnded()
    {
        m_statusKnown = false;
        m_esm = {};
        m_options.clear();
    }
    // The ESM the module reported in this connection (id -1: none yet).
    zvoListEntry esm() const { return m_esm; }

signals:
    void supportedCarsChanged(const QList<zvoListEntry> &cars);
    void systemStatusChanged(const zvoSystemStatus &status);
    void driveSelectTableChanged(const QVector<int> &values, const QList<zvoListEntry> &modes);
    void selectorValuesChanged(const QVector<int> &values);
    void driveSelectEdited();
    void selectorRefused(int row, int heldByRow, int modeId);
    void optionChanged(int objectId, bool on);
    void esmTypesChanged(const QList<zvoListEntry> &types, int currentId);

private:
    void showSystemStatus();

    zvoUpdateCoordinator *m_update;
    quint16 m_carId = 0;
    bool m_statusKnown = false;
    zvoStatusRecord m_lastStatus;
    QVector<int> m_selectors;
    QList<zvoListEntry> m_selectorModes;
    QMap<int, bool> m_options;
    zvoListEntry m_esm{ -1, QString() };
};

#endif
