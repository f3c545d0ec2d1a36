// Fuzz entry for the JSON descriptions the tool reads from files it does not
// write at that moment: a backup's index.json (with the module's identity,
// car and ESM) and the simulated ports' and volumes' descriptions (with
// serial number and place). The input is written as each of them and read
// back as the tool reads it. A broken rule ends the run with a trap; the
// sanitizers catch reads and writes past a buffer.
#include "fuzz_link.h"

#include "zvodeviceidentity.h"
#include "zvodevices.h"
#include "zvoprofilebackups.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <stdlib.h>

namespace {

#define FUZZ_CHECK(c) do { if (!(c)) abort(); } while (0)

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

bool writeFile(const QString &path, const uint8_t *data, size_t size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && f.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
}

struct Place {
    QTemporaryDir dir;
    QString runtime;
    QString backup;
    Place()
    {
        qInstallMessageHandler(quiet);
        runtime = dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime + QStringLiteral("/zvoTonwerk/ports"));
        QDir().mkpath(runtime + QStringLiteral("/zvoTonwerk/volumes"));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("ZVO_SIMULATED_DEVICES", "1");
        backup = dir.filePath(QStringLiteral("backups/64358/sn-A1/20261218-101010-123"));
        QDir().mkpath(backup);
    }
};

void checkIdentity(const zvoDeviceIdentity &id)
{
    // A folder name is always one plain path element.
    const QString folder = id.folderName();
    FUZZ_CHECK(!folder.isEmpty() && folder != QLatin1String(".") && folder != QLatin1String(".."));
    FUZZ_CHECK(!folder.contains(QLatin1Char('/')) && !folder.contains(QLatin1Char('\\')));
    FUZZ_CHECK(zvoIdentity::compare(id, id) == (id.isKnown() ? zvoIdentity::SameModule : zvoIdentity::NotKnown));
    FUZZ_CHECK(zvoDeviceIdentity::fromJson(id.toJson()) == id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Place place;

    // A backup's index.
    if (writeFile(place.backup + QStringLiteral("/index.json"), data, size)) {
        const zvoBackupEntry entry = zvoProfileBackups::readEntry(place.backup);
        if (entry.isValid()) {
            for (int n : entry.profiles)
                FUZZ_CHECK(n >= 1 && n <= 6);
            checkIdentity(entry.module);
        }
        // The index alone, without the profile files it names, is never a
        // backup the tool may remove.
        if (!entry.profiles.isEmpty())
            FUZZ_CHECK(!zvoProfileBackups::isPlainBackup(entry));
    }

    // A simulated port and a simulated volume.
    const QString portFile = place.runtime + QStringLiteral("/zvoTonwerk/ports/fuzz.json");
    const QString volumeFile = place.runtime + QStringLiteral("/zvoTonwerk/volumes/fuzz.json");
    if (writeFile(portFile, data, size))
        for (const zvoDevices::SerialPortEntry &e : zvoDevices::simulatedSerialPorts()) {
            FUZZ_CHECK(!e.portName.isEmpty());
            checkIdentity(e.identity());
        }
    if (writeFile(volumeFile, data, size))
        for (const zvoDevices::VolumeEntry &e : zvoDevices::simulatedVolumes()) {
            FUZZ_CHECK(!e.rootPath.isEmpty() && e.bytesTotal >= 0 && e.bytesAvailable >= 0);
            checkIdentity(e.identity());
        }
    return 0;
}
