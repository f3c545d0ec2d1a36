#include "zvodevicewatch.h"
#include "zvodevicenotifier.h"
#include "zvoclock.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>

const int zvoDeviceWatch::kLateLooksMs[2] = {250, 1000};

zvoDeviceWatch::zvoDeviceWatch(QObject *parent)
    : QObject(parent)
    , m_fallback(new zvoTimer(this))
    , m_settle(new zvoTimer(this))
    , m_late(new zvoTimer(this))
{
    m_fallback->setInterval(kFallbackIntervalMs);
    connect(m_fallback, &zvoTimer::timeout, this, [this] { poll(); });
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &zvoTimer::timeout, this, [this] { look(); });
    m_late->setSingleShot(true);
    connect(m_late, &zvoTimer::timeout, this, &zvoDeviceWatch::lateLook);
}

zvoDeviceWatch::~zvoDeviceWatch() = default;

void zvoDeviceWatch::setClock(zvoClock *clock)
{
    for (zvoTimer *t : { m_fallback, m_settle, m_late })
        t->setClock(clock);
}

zvoClock *zvoDeviceWatch::clock() const
{
    return m_fallback->clock();
}

void zvoDeviceWatch::setInterval(int ms)
{
    m_fallback->setInterval(qMax(10, ms));
}

int zvoDeviceWatch::interval() const
{
    return m_fallback->interval();
}

void zvoDeviceWatch::setProbeFiles(const QStringList &names, VolumeFilter which)
{
    m_probes = names;
    m_probeFilter = std::move(which);
}

void zvoDeviceWatch::start()
{
    if (m_active)
        stop();
    m_active = true;
    if (m_notificationsEnabled) {
        m_system = zvoDeviceNotifier::create(this);
        if (m_system) {
            connect(m_system, &zvoDeviceNotifier::deviceEvent, this, &zvoDeviceWatch::deviceEvent);
            connect(m_system, &zvoDeviceNotifier::mountsChanged, this, [this] {
                m_systemStale = true;
                lookSoon();
            });
        }
        m_folders = new QFileSystemWatcher(this);
        connect(m_folders, &QFileSystemWatcher::directoryChanged, this, &zvoDeviceWatch::folderChanged);
        m_foldersWatched = watchFolders();
    }
    updateFallback();
}

void zvoDeviceWatch::stop()
{
    m_active = false;
    m_fallback->stop();
    m_settle->stop();
    m_late->stop();
    // Their signals only start timers, never stop the watch: no look is
    // running into a deleted object here.
    delete m_system;
    m_system = nullptr;
    delete m_folders;
    m_folders = nullptr;
    m_portFolders.clear();
    m_foldersWatched = false;
}

bool zvoDeviceWatch::usesFallbackPoll() const
{
    return m_fallback->isActive();
}

void zvoDeviceWatch::updateFallback()
{
    const bool covered = m_notificationsEnabled && m_system && m_system->coversPorts() && m_system->coversVolumes()
                         && (m_foldersWatched || !zvoDevices::simulatedDevicesEnabled());
    if (!m_active || covered)
        m_fallback->stop();
    else if (!m_fallback->isActive())
        m_fallback->start();
}

void zvoDeviceWatch::lookSoon()
{
    if (m_active && !m_settle->isActive())
        m_settle->start();
}

void zvoDeviceWatch::folderChanged(const QString &dir)
{
    if (!m_portFolders.contains(dir)) {
        lookSoon();
        return;
    }
    // Only a folder of simulated ports (/dev/pts, where every terminal of
    // the system comes and goes): a look is due only when a listed port has
    // gone. A new module announces itself with its description.
    for (const zvoDevices::SerialPortEntry &p : m_ports)
        if (p.simulated && QFileInfo(p.portName).path() == dir && !QFileInfo::exists(p.portName)) {
            lookSoon();
            return;
        }
}

void zvoDeviceWatch::deviceEvent()
{
    if (!m_active)
        return;
    m_systemStale = true;
    lookSoon();
    m_lateStep = 0;
    m_late->start(kLateLooksMs[0]);
}

void zvoDeviceWatch::lateLook()
{
    m_systemStale = true;
    look();
    if (m_active && ++m_lateStep < 2)
        m_late->start(kLateLooksMs[1] - kLateLooksMs[0]);
}

bool zvoDeviceWatch::watchFolders()
{
    if (!m_folders)
        return false;
    const QStringList watched = m_folders->directories();
    QSet<QString> wanted;
    auto watch = [&](const QString &dir) {
        if (dir.isEmpty())
            return false;
        if (watched.contains(dir) || wanted.contains(dir) || m_folders->addPath(dir)) {
            wanted.insert(dir);
            return true;
        }
        return false;
    };

    QSet<QString> portFolders;   // watched for simulated ports only
    bool complete = true;
    if (zvoDevices::simulatedDevicesEnabled()) {
        // A description file is written whole under another name and renamed
        // into its folder; the folders may not exist yet, or be removed: the
        // nearest one that exists is watched instead, up to the runtime folder.
        const QString base = zvoDevices::simulatedDeviceDirectory();
        const QString runtime = QFileInfo(base).path();
        for (const char *sub : {"ports", "volumes"}) {
            const QString dir = base + QLatin1Char('/') + QLatin1String(sub);
            if (!watch(dir) && !watch(base) && !watch(runtime))
                complete = false;
        }
        // A simulated port is a pseudo-terminal or a file: its folder says
        // when it goes without its description.
        for (const zvoDevices::SerialPortEntry &p : m_ports) {
            if (!p.simulated || !QDir::isAbsolutePath(p.portName))
                continue;
            const QString dir = QFileInfo(p.portName).path();
            if (!wanted.contains(dir))
                portFolders.insert(dir);
            if (!watch(dir))
                complete = false;
        }
    }
    if (!m_probes.isEmpty())
        for (const zvoDevices::VolumeEntry &v : m_volumes)
            if (probed(v) && watch(v.rootPath))   // a root that cannot be watched is gone, or goes soon
                portFolders.remove(v.rootPath);
    m_portFolders = portFolders;

    QStringList unwanted;
    for (const QString &dir : m_folders->directories())
        if (!wanted.contains(dir))
            unwanted << dir;
    if (!unwanted.isEmpty())
        m_folders->removePaths(unwanted);
    return complete;
}

bool zvoDeviceWatch::probed(const zvoDevices::VolumeEntry &volume) const
{
    return !m_probeFilter || m_probeFilter(volume);
}

bool zvoDeviceWatch::poll()
{
    m_systemStale = true;
    return look();
}

bool zvoDeviceWatch::look()
{
    // This look covers every notification taken so far (a search, say,
    // right after a module announced itself): no second look for them.
    m_settle->stop();
    ++m_looks;
    // The system is asked only when it said that something changed; a
    // simulated device costs a file or two.
    if (m_systemStale || !m_polled) {
        m_systemPorts = zvoDevices::systemSerialPorts();
        m_systemVolumes = zvoDevices::systemVolumes();
        m_systemStale = false;
    }
    m_ports = m_systemPorts + zvoDevices::simulatedSerialPorts();
    m_volumes = m_systemVolumes + zvoDevices::simulatedVolumes();
    m_found.clear();
    for (const zvoDevices::VolumeEntry &v : m_volumes)
        if (probed(v))
            for (const QString &probe : m_probes)
                if (QFileInfo::exists(v.rootPath + probe))
                    m_found << v.rootPath + probe;
    if (m_active && m_folders) {
        m_foldersWatched = watchFolders();
        updateFallback();
    }
    const QString now = signature();
    const bool changed = !m_polled || now != m_signature;
    m_polled = true;
    m_signature = now;
    if (changed)
        emit devicesChanged();
    return changed;
}

bool zvoDeviceWatch::hasProbeFile(const zvoDevices::VolumeEntry &volume, const QString &name) const
{
    return m_found.contains(volume.rootPath + name);
}

bool zvoDeviceWatch::hasPort(const QString &portName) const
{
    for (const zvoDevices::SerialPortEntry &p : m_ports)
        if (p.portName == portName)
            return true;
    return false;
}

QString zvoDeviceWatch::signature() const
{
    QStringList parts;
    for (const zvoDevices::SerialPortEntry &p : m_ports)
        parts << QStringLiteral("P|%1|%2|%3|%4|%5|%6|%7")
                     .arg(p.portName)
                     .arg(p.hasVendorIdentifier)
                     .arg(p.vendorIdentifier)
                     .arg(p.hasProductIdentifier)
                     .arg(p.productIdentifier)
                     .arg(p.serialNumber, p.location);
    for (const zvoDevices::VolumeEntry &v : m_volumes)
        parts << QStringLiteral("V|%1|%2|%3|%4|%5|%6|%7")
                     .arg(v.rootPath, v.displayName)
                     .arg(v.bytesTotal)
                     .arg(v.ready)
                     .arg(v.bytesAvailable == 0)
                     .arg(v.serialNumber, v.location);
    parts << m_found;
    return parts.join(QLatin1Char('\n'));
}
