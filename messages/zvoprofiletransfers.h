// The transfers of profiles, without widgets: a profile the module sent
// (objects ZVO_OBJ_PROFILE_FIRST to _LAST) handed to the views, a page sent
// to the module to test or store, read again or set to its factory
// defaults, the test speed of the page's slider, profile files (".zvp")
// exported and imported, the backup of the module's profiles before a
// message overwrites them, and the answer to the module's factory defaults.
//
// The message layer (zvoRemoteMessage) routes the module's answers here and
// passes the signals on to the views as its own; the views read their pages
// through the profile source and answer the questions through the guards
// below. Requests go out through the sender it was given (the layer's send,
// which takes the backup first). The profiles are the layer's
// zvoModuleProfiles, with the pages kept from an earlier connection
// (zvoKeptProfiles).
#ifndef ZVO_PROFILETRANSFERS_H
#define ZVO_PROFILETRANSFERS_H

#include "zvoobjectcodec.h"
#include "zvoprofilebackups.h"
#include "zvoprofilecodec.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class zvoKeptProfiles;
class zvoModuleProfiles;

class zvoProfileTransfers : public QObject
{
    Q_OBJECT

public:
    // Queues a message for the module; 0 when it was refused.
    using Sender = std::function<int(const zvoObjectMessage &message)>;
    // The frames the transmit queue can still take.
    using QueueRoom = std::function<uint16_t()>;
    // The module connected: its port's serial number and place, and the
    // article number it reported (empty before it is read). Its backups go
    // into its own folder.
    using IdentitySource = std::function<zvoDeviceIdentity()>;
    // The car and ESM the module is set to, recorded with a backup.
    using DetailsSource = std::function<zvoBackupDetails()>;
    // Reads page `index` (0..5) into a profile; false when there is no such page.
    using ProfileSource = std::function<bool(int index, zvoProfile *profile)>;
    // Asked before page `index` is replaced (a read, an import, a restore):
    // false keeps it.
    using ReplaceGuard = std::function<bool(int index)>;
    // Asked before the factory defaults of profile index `index` are sent:
    // false sends nothing.
    using DefaultsQuestion = std::function<bool(int index)>;

    enum ProfileOrigin { FromModule, FromFile };

    static const int kProfileFileStatusMs = 2000;
    static const int kBackupFailedStatusMs = 10000;

    zvoProfileTransfers(zvoModuleProfiles *profiles, zvoKeptProfiles *kept, Sender sender, QueueRoom room,
                        IdentitySource identity, QObject *parent = nullptr);

    void setProfileSource(const ProfileSource &source) { m_profileSource = source; }
    void setReplaceGuard(const ReplaceGuard &guard) { m_replaceGuard = guard; }
    void setDefaultsQuestion(const DefaultsQuestion &question) { m_defaultsQuestion = question; }
    void setDetailsSource(const DetailsSource &source) { m_details = source; }
    bool mayReplacePage(int index) const { return !m_replaceGuard || m_replaceGuard(index); }
    // Where the profile of the current profileReceived came from.
    ProfileOrigin profileOrigin() const { return m_profileOrigin; }

    // A write of profile `number` (1..6) confirmed with `data` (the transfer
    // result): the ledger learns what the module holds now, and factory
    // defaults it took are read again.
    void takeWriteConfirmation(int number, const QByteArray &data);
    // A read answer of profile `number`: the record chain `chain`.
    void takeProfile(int number, const QByteArray &chain);
    void parseProfilePayload(int profileNumber, const uint8_t *data, int length);
    void buildProfileTab(int index, const QString &title, const zvoProfile &profile);
    int buildProfilePayload(int index, uint8_t *buffer);
    int profileOptionBits(int index);

    // Page `index` with `command` (test or store); a profile too large for
    // the link, or one the module cannot take (zvoProfileFit: a map's rules,
    // the module's maps, switches and point limit), is refused with a box
    // naming why, and nothing is sent.
    void sendProfile(int index, uint8_t command);
    void readProfile(int index);              // the page's download button
    void sendFactoryDefaults(int index);      // the page's factory-defaults button

    int testSpeed() const { return m_testSpeed; }
    int applyTestSpeed(int index, int value);

    void requestFileDialog(int index, bool exportFile);
    static QString profileFileTitle(bool exportFile);
    bool exportProfileFile(int index, const QString &path);
    bool importProfileFile(int index, const QString &path);

    // The module's answer to its factory defaults (a confirmation's data).
    void takeFactoryDefaultsResult(const QByteArray &data);

    zvoProfileBackups &backups() { return m_backups; }
    // Backs the profiles up before a message that overwrites what the
    // module holds (a store, factory defaults, update mode).
    void backupBeforeSending(uint16_t objectId, uint8_t command);
    // Nothing is written when nothing was read, or when the last backup of
    // this connection holds the same unless the user asked for this one
    // (zvoProfileBackups::reasonUser()).
    bool backUpModuleProfiles(const QString &reason);
    // The connection has ended: its backups are no longer the last ones.
    void connectionEnded() { m_lastBackup.clear(); }

signals:
    void profileReceived(int profileNumber, const zvoProfile &profile);
    void profileSent(int index, int command, const zvoProfile &profile);
    void profileWriteConfirmed(int profileNumber, int resultCode);
    void profileExported(int index, const zvoProfile &profile);
    void fileDialogRequested(int index, bool exportFile);
    void statusMessage(const QString &text, int timeoutMs);
    void boxRequested(int kind, const QString &title, const QString &text);
    void backupWritten(const QString &folder);
    // The module took its factory defaults and restarts with them: the
    // connection is to end and wait for it.
    void moduleRestarting();

private:
    void requestRead(uint16_t objectId);

    zvoModuleProfiles *m_profiles;
    zvoKeptProfiles *m_kept;
    Sender m_send;
    QueueRoom m_room;
    IdentitySource m_identity;
    DetailsSource m_details;
    ProfileSource m_profileSource;
    ReplaceGuard m_replaceGuard;
    DefaultsQuestion m_defaultsQuestion;
    ProfileOrigin m_profileOrigin = FromModule;
    int m_testSpeed = 0;
    int m_lastTestSpeedSent = 0;
    zvoProfileBackups m_backups;
    QMap<int, QByteArray> m_lastBackup;   // what the last backup of this connection held
};

#endif
