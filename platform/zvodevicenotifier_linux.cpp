// Linux: udev for devices, the mount table for volumes.
#include "zvodevicenotifier.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#ifdef ZVO_HAVE_LIBUDEV
#include <libudev.h>
#endif

namespace {

class LinuxDeviceNotifier : public zvoDeviceNotifier
{
public:
    explicit LinuxDeviceNotifier(QObject *parent) : zvoDeviceNotifier(parent)
    {
        openUdev();
        openMountTable();
    }

    ~LinuxDeviceNotifier() override
    {
        delete m_udevNotifier;
        delete m_mountNotifier;
#ifdef ZVO_HAVE_LIBUDEV
        if (m_monitor)
            udev_monitor_unref(m_monitor);
        if (m_udev)
            udev_unref(m_udev);
#endif
        if (m_mountFd >= 0)
            ::close(m_mountFd);
    }

    bool coversPorts() const override { return m_udevNotifier != nullptr; }
    // Volumes are what is mounted; a drive that udev reports is listed only
    // once it is mounted, and the mount table says when.
    bool coversVolumes() const override { return m_mountNotifier != nullptr; }
    bool coversAnything() const { return coversPorts() || coversVolumes(); }

private:
    void openUdev()
    {
#ifdef ZVO_HAVE_LIBUDEV
        m_udev = udev_new();
        if (!m_udev)
            return;
        // Where a udev daemon runs, its events come after it has made the
        // device node and set its rights; without one (a container, a
        // minimal system) the kernel's own events are all there is.
        const bool daemon = QFile::exists(QStringLiteral("/run/udev/control"));
        m_monitor = udev_monitor_new_from_netlink(m_udev, daemon ? "udev" : "kernel");
        if (!m_monitor)
            return;
        if (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) < 0
            || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "block", nullptr) < 0
            || udev_monitor_enable_receiving(m_monitor) < 0) {
            udev_monitor_unref(m_monitor);
            m_monitor = nullptr;
            return;
        }
        const int fd = udev_monitor_get_fd(m_monitor);
        if (fd < 0)
            return;
        m_udevNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_udevNotifier, &QSocketNotifier::activated, this, [this] { readUdev(); });
#endif
    }

#ifdef ZVO_HAVE_LIBUDEV
    // Takes every waiting event (the socket does not block); a burst gives
    // one signal.
    void readUdev()
    {
        bool any = false;
        while (udev_device *device = udev_monitor_receive_device(m_monitor)) {
            udev_device_unref(device);
            any = true;
        }
        if (any)
            emit deviceEvent();
    }
#endif

    void openMountTable()
    {
        m_mountFd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        if (m_mountFd < 0)
            return;
        // poll() reports a change of the table as POLLPRI (with POLLERR),
        // once per change: nothing has to be read to clear it.
        m_mountNotifier = new QSocketNotifier(m_mountFd, QSocketNotifier::Exception, this);
        connect(m_mountNotifier, &QSocketNotifier::activated, this, &zvoDeviceNotifier::mountsChanged);
    }

#ifdef ZVO_HAVE_LIBUDEV
    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
#endif
    QSocketNotifier *m_udevNotifier = nullptr;
    int m_mountFd = -1;
    QSocketNotifier *m_mountNotifier = nullptr;
};

} // namespace

zvoDeviceNotifier *zvoDeviceNotifier::create(QObject *parent)
{
    auto *notifier = new LinuxDeviceNotifier(parent);
    if (notifier->coversAnything())
        return notifier;
    delete notifier;
    return nullptr;
}
