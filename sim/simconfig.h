// What the emulator is told on its command line.
#ifndef ZVO_SIM_SIMCONFIG_H
#define ZVO_SIM_SIMCONFIG_H

#include "zvodeviceidentity.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

#include "zvo_protocol.h"
#include "zvo_version.h"

namespace zvoSim {

struct Brand {
    QString name;           // "Zelvano"
    QString label;          // volume label of its update drive
    QString firmwareFile;   // file name in the drive's root, from the tool's brand table
};

// The brands the emulator can be, in the tool's order. The names are the
// emulator's; label and firmware file come from the tool's brand table
// (update/manufacturerdetails.h), so the drive is what the tool looks for.
const QVector<Brand> &brands();
// By name (case-insensitive) or by exact label; false when unknown. A label
// the tool's table knows is taken even without a name.
bool findBrand(const QString &nameOrLabel, Brand *out);
// The first brand (Zelvano).
Brand defaultBrand();

// Every object the module offers, in the order of its object list.
QVector<quint16> defaultObjectList();

struct SimConfig {
    QString article = QStringLiteral("64358");
    quint8 swMajor = 4;
    quint8 swMinor = 60;
    QDate swDate = QDate(2016, 4, 8);
    bool swGiven = false;   // version or date given on the command line
    // Required application: the tool's own version and release date.
    quint8 reqMajor = ZVO_VERSION_MAJOR;
    quint8 reqMinor = ZVO_VERSION_MINOR;
    quint8 reqPatch = ZVO_VERSION_PATCH;
    QDate reqDate = QDate(ZVO_RELEASE_YEAR, ZVO_RELEASE_MONTH, ZVO_RELEASE_DAY);
    QVector<quint16> objects = defaultObjectList();   // the object list reported (ZVO_OBJ_OBJECT_LIST)
    quint16 carId = 4101;       // factory car selection
    quint8 connections = ZVO_CONN_ALL;    // status byte 2
    quint8 signalBits = ZVO_SIGNAL_ALL;   // status byte 5
    QString stateFile;   // empty: defaultStateFile(article)
    // The maps the capabilities record offers, bit 1 << map type (all seven
    // by default): a module without some of them.
    quint32 mapsOffered = 0xFE;
    // The USB serial number and physical place the module's port and update
    // drive announce. Not set: derived from the state file (identityOf());
    // set to an empty string: none reported.
    std::optional<QString> serialNumber;
    std::optional<QString> location;
    int latencyMs = 0;
    Brand brand = defaultBrand();
    quint32 seed = 1;
    double faultBadCheck = 0;
    double faultDropAck = 0;
    double faultIgnoreFrame = 0;
    double faultSpoilReceived = 0;
    double faultNakGood = 0;
    int ackDelayMs = 0;         // every ACK this late
    int busyAfterStoreMs = 0;   // off the line this long after a store it took
    int unplugAfterMs = -1;
    bool startInUpdateMode = false;
    bool trace = false;   // log every received message on stderr
    bool quiet = false;   // nothing on stderr (the log goes to ModuleSim::logMessage only)

    // --make-firmware
    QString makeFirmware;
    quint8 fwMajor = 4;
    quint8 fwMinor = 61;
    QDate fwDate = QDate(2017, 1, 10);
    int fwBodySize = 0;   // 0: the default size
};

// <runtime dir>/zvoTonwerk/state/module-<article>.json, the article made
// safe for a file name.
QString defaultStateFile(const QString &article);
// The state file the module uses: config.stateFile, else the default one.
QString stateFileOf(const SimConfig &config);

// The serial number and place the module announces: as set in `config`,
// else derived from the absolute path of its state file, "SIM" + 8 hex
// digits and "sim:" + 8 hex digits. So two modules with different state
// files differ, and a module keeps its identity across restarts. No article.
zvoDeviceIdentity identityOf(const SimConfig &config);

enum class ParseResult { Run, Exit, Error };

// Parses the arguments. On Exit (help, version) `out` holds what to print
// on stdout; on Error it holds the message for stderr.
ParseResult parseCommandLine(const QStringList &arguments, SimConfig &config, QString &out);

} // namespace zvoSim

#endif
