// The system's word that its serial ports or volumes may have changed, for
// zvoDeviceWatch: one implementation per system, chosen at build time.
//
//   Linux    a udev monitor (tty and block devices) on its netlink socket,
//            and the mount table (/proc/self/mountinfo reports a change
//            through poll as an exceptional condition);
//   Windows  WM_DEVICECHANGE (ports and volumes), seen by a native event
//            filter and by a hidden top-level window of our own;
//   others   none.
//
// The notifier only says "look again"; what changed is found by listing.
#ifndef ZVODEVICENOTIFIER_H
#define ZVODEVICENOTIFIER_H

#include <QObject>

class zvoDeviceNotifier : public QObject
{
    Q_OBJECT

public:
    // The notifier of this system, or nullptr where none can be had (no
    // udev at build time, no netlink socket, no mount table, ...).
    static zvoDeviceNotifier *create(QObject *parent);

    // Whether both ports and volumes are covered; where one of them is not,
    // the watch still has to look now and then.
    virtual bool coversPorts() const = 0;
    virtual bool coversVolumes() const = 0;

signals:
    // A device came, went or changed: its port or volume may show only a
    // moment later (the node is made, the drive mounted).
    void deviceEvent();
    // The mount table changed: the volume list is as it will be.
    void mountsChanged();

protected:
    explicit zvoDeviceNotifier(QObject *parent) : QObject(parent) {}
};

#endif
