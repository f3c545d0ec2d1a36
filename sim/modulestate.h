// The module's memory and behaviour on the object level: identity, stored
// and working settings, the six profiles, and what each request does.
//
// Settings exist twice: the stored ones (kept in the state file, survive a
// restart) and the working ones (what the module runs with now). A write
// (command 1) changes the working value and is confirmed with 3; a store
// (command 2) changes both, writes the state file and is confirmed with 5.
// A restart makes the working settings the stored ones again.
//
// Failed writes are confirmed with result 4 (refused) or 6 (could not be
// stored) and two detail codes:
//   4, 1, n  data malformed (too short, wrong count; n = record index for
//            profiles, else 0)
//   4, 2, n  value out of range (n = index of the value or record)
//   4, 3, n  drive-select mode given to two rows (n = the later row)
//   4, 4, 0  not available for the selected car
//   6, 1, 0  the state file could not be written; nothing was stored
#ifndef ZVO_SIM_MODULESTATE_H
#define ZVO_SIM_MODULESTATE_H

#include "firmwareimage.h"
#include "simconfig.h"
#include "zvo_protocol.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>

namespace zvoSim {

constexpr int kProfileCount = ZVO_PROFILE_COUNT;
constexpr int kPointMax = 15;

struct Settings {
    quint16 carId = 0;
    quint8 esmId = 1;
    QByteArray driveSelect;   // one mode id per row: passive, profile 1..6
    bool cruiseControlLever = false;
    bool ignoreDriveSelect = false;
    QByteArray profiles[kProfileCount];   // profile record chains
};

struct Reply {
    quint8 flags = 0;
    quint16 object = 0;
    quint8 command = 0;
    QByteArray data;
};

enum class FollowUp {
    None,
    Restart,           // restart at once, dropping what is in flight
    RestartWhenSent,   // restart once the replies have been delivered
    UpdateMode,        // leave the serial identity for the update drive
};

struct Outcome {
    QList<Reply> replies;
    FollowUp followUp = FollowUp::None;
    QString note;   // one line for the developer log, may be empty
};

class ModuleState
{
public:
    explicit ModuleState(const SimConfig &config);

    // Reads the state file. Never fails: problems (unreadable file, bad
    // fields) are described in `messages`, and what is missing or bad takes
    // its factory value. A file that does not parse is moved aside to
    // "<file>.corrupt" so nothing in it is lost.
    void load(QStringList &messages);
    // Working settings = stored ones; active profile 1; test speed 0.
    void restart();

    // Runs one request (any command, including 3, a subscription report).
    Outcome handle(quint16 object, quint8 command, const QByteArray &data);
    // Data of a read response; null when the object has no value.
    QByteArray value(quint16 object) const;

    // Commands the module accepts for an object (bit n = command n).
    static quint16 commandMask(quint16 object);
    const QVector<quint16> &objectList() const { return m_config.objects; }

    FirmwareInfo firmware() const { return m_firmware; }
    // A verified firmware of this module's article becomes its software.
    // It is recorded in the state file; `error` is set when that fails.
    void installFirmware(const FirmwareInfo &info, QString *error);

    QString stateFile() const { return m_stateFile; }
    const Settings &working() const { return m_working; }
    const Settings &stored() const { return m_stored; }
    quint8 activeProfile() const { return m_activeProfile; }
    void setActiveProfile(quint8 p) { m_activeProfile = p; }
    quint8 connections() const { return m_connections; }
    void setConnections(quint8 bits) { m_connections = bits; }
    quint8 signalBits() const { return m_signals; }
    void setSignalBits(quint8 bits) { m_signals = bits; }
    int testSpeed() const { return m_testSpeed; }
    int testSpeedProfile() const { return m_testSpeedProfile; }

    static QVector<quint16> supportedCars();
    static int selectorModeCount(quint16 carId);
    static QByteArray defaultDriveSelect(quint16 carId);
    static QByteArray defaultProfile(int number);   // 1..6
    QByteArray capabilities() const;
    // Checks a profile record chain; on failure fills the two detail codes.
    static bool checkProfile(const QByteArray &chain, quint8 &detail1, quint8 &detail2);

private:
    Settings factorySettings() const;
    bool save(const Settings &settings, QString *error);
    Reply confirm(quint16 object, quint8 result, quint8 d1 = 0, quint8 d2 = 0) const;
    // Write (working copy, result 3) or store (both copies and the state
    // file, result 5) of one setting.
    Outcome applySetting(quint16 object, quint8 command, const std::function<void(Settings &)> &change);

    const SimConfig &m_config;
    QString m_stateFile;
    FirmwareInfo m_firmware;
    bool m_firmwareInstalled = false;
    Settings m_stored;
    Settings m_working;
    quint8 m_activeProfile = 1;
    quint8 m_connections = 0;
    quint8 m_signals = 0;
    int m_testSpeed = 0;
    int m_testSpeedProfile = 0;
};

} // namespace zvoSim

#endif
