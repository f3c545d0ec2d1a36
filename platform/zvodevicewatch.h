// Follows the serial ports and mounted volumes that zvoDevices lists: polls
// both lists at a fixed interval (portable, no system notifications) and
// reports when something that matters for the tool changed.
//
// Compared are, per port, its name and USB ids; per volume, its root path,
// display name, total size, readiness, whether it has free space, and which
// of the probe files (setProbeFiles) exist in its root. Free space as such
// is left out: it changes all the time on ordinary drives.
#ifndef ZVODEVICEWATCH_H
#define ZVODEVICEWATCH_H

#include "zvodevices.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

class zvoDeviceWatch : public QObject
{
    Q_OBJECT

public:
    static const int kDefaultIntervalMs = 1000;

    explicit zvoDeviceWatch(QObject *parent = nullptr);

    void setInterval(int ms);
    int interval() const;
    // File names (with a leading "/") looked for in the root of every volume.
    void setProbeFiles(const QStringList &names) { m_probes = names; }

    void start();
    void stop();
    bool isActive() const;

    // Lists now and reports a change (devicesChanged) against the lists
    // held so far; returns whether there was one.
    bool poll();

    // The lists of the last poll.
    const QList<zvoDevices::SerialPortEntry> &ports() const { return m_ports; }
    const QList<zvoDevices::VolumeEntry> &volumes() const { return m_volumes; }
    // Whether the probe file `name` was in the root of `volume` at the last poll.
    bool hasProbeFile(const zvoDevices::VolumeEntry &volume, const QString &name) const;
    // Whether a port of that name was listed at the last poll.
    bool hasPort(const QString &portName) const;

signals:
    void devicesChanged();

private:
    QString signature() const;

    QTimer *m_timer = nullptr;
    QStringList m_probes;
    QList<zvoDevices::SerialPortEntry> m_ports;
    QList<zvoDevices::VolumeEntry> m_volumes;
    QStringList m_found;   // "<root><probe>" of the probe files present
    QString m_signature;
    bool m_polled = false;
};

#endif
