#include "zvodevicewatch.h"

#include <QFileInfo>
#include <QTimer>

zvoDeviceWatch::zvoDeviceWatch(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(kDefaultIntervalMs);
    connect(m_timer, &QTimer::timeout, this, [this] { poll(); });
}

void zvoDeviceWatch::setInterval(int ms)
{
    m_timer->setInterval(qMax(10, ms));
}

int zvoDeviceWatch::interval() const
{
    return m_timer->interval();
}

void zvoDeviceWatch::start()
{
    m_timer->start();
}

void zvoDeviceWatch::stop()
{
    m_timer->stop();
}

bool zvoDeviceWatch::isActive() const
{
    return m_timer->isActive();
}

bool zvoDeviceWatch::poll()
{
    m_ports = zvoDevices::serialPorts();
    m_volumes = zvoDevices::volumes();
    m_found.clear();
    for (const zvoDevices::VolumeEntry &v : m_volumes)
        for (const QString &probe : m_probes)
            if (QFileInfo::exists(v.rootPath + probe))
                m_found << v.rootPath + probe;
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
        parts << QStringLiteral("P|%1|%2|%3|%4|%5")
                     .arg(p.portName)
                     .arg(p.hasVendorIdentifier)
                     .arg(p.vendorIdentifier)
                     .arg(p.hasProductIdentifier)
                     .arg(p.productIdentifier);
    for (const zvoDevices::VolumeEntry &v : m_volumes)
        parts << QStringLiteral("V|%1|%2|%3|%4|%5")
                     .arg(v.rootPath, v.displayName)
                     .arg(v.bytesTotal)
                     .arg(v.ready)
                     .arg(v.bytesAvailable == 0);
    parts << m_found;
    return parts.join(QLatin1Char('\n'));
}
