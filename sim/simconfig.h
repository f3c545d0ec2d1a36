// What the emulator is told on its command line.
#ifndef ZVO_SIM_SIMCONFIG_H
#define ZVO_SIM_SIMCONFIG_H

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace zvoSim {

struct Brand {
    QString name;           // "Zelvano"
    QString label;          // volume label of its update drive
    QString firmwareFile;   // file name in the drive's root
};

// The brands the tool knows, in the tool's order.
const QVector<Brand> &brands();
// By name (case-insensitive) or by exact label; null when unknown.
const Brand *findBrand(const QString &nameOrLabel);

struct SimConfig {
    QString article = QStringLiteral("64358");
    quint8 swMajor = 4;
    quint8 swMinor = 60;
    QDate swDate = QDate(2016, 4, 8);
    bool swGiven = false;   // version or date given on the command line
    quint8 reqMajor = 1;
    quint8 reqMinor = 5;
    quint8 reqPatch = 0;
    QDate reqDate = QDate(2016, 4, 8);
    QVector<quint16> objects;   // the object list reported for object 3
    quint16 carId = 4101;       // factory car selection
    quint8 connections = 0x07;  // status byte 2
    quint8 signalBits = 0x1F;   // status byte 5
    QString stateFile;
    int latencyMs = 0;
    Brand brand;
    quint32 seed = 1;
    double faultBadCheck = 0;
    double faultDropAck = 0;
    double faultIgnoreFrame = 0;
    int unplugAfterMs = -1;
    bool startInUpdateMode = false;
    bool trace = false;   // log every received message on stderr

    // --make-firmware
    QString makeFirmware;
    quint8 fwMajor = 4;
    quint8 fwMinor = 61;
    QDate fwDate = QDate(2017, 1, 10);
    int fwBodySize = 0;   // 0: the default size
};

// Every object the module offers, in the order of its object list.
QVector<quint16> defaultObjectList();

enum class ParseResult { Run, Exit, Error };

// Parses the arguments. On Exit (help, version) `out` holds what to print
// on stdout; on Error it holds the message for stderr.
ParseResult parseCommandLine(const QStringList &arguments, SimConfig &config, QString &out);

} // namespace zvoSim

#endif
