// Follows the serial ports and mounted volumes that zvoDevices lists and
// reports when something that matters for the tool changed.
//
// It looks (lists both) when told that something may have changed, not on
// a clock:
//  - the system's device notifications (zvoDeviceNotifier: udev and the
//    mount table on Linux, WM_DEVICECHANGE on Windows); a device event is
//    followed by two more looks (kLateLooksMs), since a port may show a
//    moment after its device;
//  - the simulated-device folders (when switched on), the folders of the
//    simulated ports (a listed pseudo-terminal that closes; others that
//    come and go there cost a file check each, no look), and the roots of
//    the volumes searched for probe files, through QFileSystemWatcher on
//    the folders (description files are written whole and renamed into
//    place);
//  - a burst of notifications gives one look, kSettleMs after the first;
//    the system's lists are taken again only after a system notification
//    (a simulated device's look costs a file check or two).
// Where notifications cannot be had (no udev at build time, no netlink
// socket, no inotify, no such system here) it looks every interval()
// instead, 10 s by default.
//
// Compared are, per port, its name, USB ids, serial number and place (a
// module swapped for another on the same port name is a change); per
// volume, its root path, display name, total size, readiness, whether it
// has free space, serial number and place, and which of the probe files
// (setProbeFiles) exist in its root. Free space as such
// is left out: it changes all the time on ordinary drives.
#ifndef ZVODEVICEWATCH_H
#define ZVODEVICEWATCH_H

#include "zvodevices.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QFileSystemWatcher;
class zvoClock;
class zvoTimer;
class zvoDeviceNotifier;

class zvoDeviceWatch : public QObject
{
    Q_OBJECT

public:
    using VolumeFilter = std::function<bool(const zvoDevices::VolumeEntry &)>;

    // The look every so often where notifications cannot be had.
    static const int kFallbackIntervalMs = 10000;
    // From the first notification of a burst to the look.
    static const int kSettleMs = 30;
    // The looks after a device event, counted from the event: its port or
    // drive may take a moment to show.
    static const int kLateLooksMs[2];

    explicit zvoDeviceWatch(QObject *parent = nullptr);
    ~zvoDeviceWatch() override;

    // Where the settling, the late looks and the fallback look take their
    // time from (the wall clock when null).
    void setClock(zvoClock *clock);
    zvoClock *clock() const;

    // The interval of the fallback look.
    void setInterval(int ms);
    int interval() const;
    // File names (with a leading "/") looked for in the root of the volumes
    // `which` accepts (all when none is given); those roots are watched, so
    // a probe file that comes or goes is noticed.
    void setProbeFiles(const QStringList &names, VolumeFilter which = {});
    // Whether notifications are used (the default). Off, the watch looks
    // every interval() only, as where the system gives none; takes effect
    // at the next start().
    void setNotificationsEnabled(bool on) { m_notificationsEnabled = on; }

    void start();
    void stop();
    bool isActive() const { return m_active; }
    // Whether the watch has to look every interval() (active, and something
    // cannot be followed by notifications).
    bool usesFallbackPoll() const;

    // Lists now (the system's devices and the simulated ones) and reports a
    // change (devicesChanged) against the lists held so far; returns
    // whether there was one.
    bool poll();
    // How many looks were taken so far.
    int looks() const { return m_looks; }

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
    // A look after a notification: the system's lists are taken again only
    // when the system said that they changed (m_systemStale).
    bool look();
    QString signature() const;
    bool probed(const zvoDevices::VolumeEntry &volume) const;
    void lookSoon();
    void folderChanged(const QString &dir);
    void deviceEvent();
    void lateLook();
    // Points the folder watcher at what the lists now hold; returns whether
    // every folder that matters is watched.
    bool watchFolders();
    void updateFallback();

    zvoTimer *m_fallback = nullptr;
    zvoTimer *m_settle = nullptr;
    zvoTimer *m_late = nullptr;
    int m_lateStep = 0;
    zvoDeviceNotifier *m_system = nullptr;
    QFileSystemWatcher *m_folders = nullptr;
    bool m_foldersWatched = false;
    QSet<QString> m_portFolders;   // watched only for the simulated ports in them
    bool m_notificationsEnabled = true;
    bool m_active = false;
    int m_looks = 0;

    QStringList m_probes;
    VolumeFilter m_probeFilter;
    QList<zvoDevices::SerialPortEntry> m_systemPorts;
    QList<zvoDevices::VolumeEntry> m_systemVolumes;
    bool m_systemStale = true;
    QList<zvoDevices::SerialPortEntry> m_ports;
    QList<zvoDevices::VolumeEntry> m_volumes;
    QStringList m_found;   // "<root><probe>" of the probe files present
    QString m_signature;
    bool m_polled = false;
};

#endif
