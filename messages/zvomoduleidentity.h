// Who the module is, as the window shows it: article number, software
// version and date, the outcome of the two compatibility checks (the
// module's software against the oldest this tool supports, this tool's
// release against the one the module requires) in its boxes, what the
// object list offers (update mode, console, test slider, module factory
// defaults), the profile capabilities and the active profile. The checks
// themselves and the requests of the start-up exchange are the module
// session's (zvoModuleSession::takeStartUpAnswer); this class follows its
// outcome (followStartUp).
//
// No widgets: the message layer (zvoRemoteMessage) hands it the decoded
// data of the identity objects (ZVO_OBJ_ARTICLE to ZVO_OBJ_ACTIVE_PROFILE),
// and passes its signals on to the views. The update-mode request after the
// incompatible-module box goes out through the sender it was given, so it
// takes the layer's backups before writes; ending the connection is asked
// of the connection controller through closeRequested().
#ifndef ZVO_MODULEIDENTITY_H
#define ZVO_MODULEIDENTITY_H

#include "profilecapabilities.h"
#include "zvoconfiguration.h"
#include "zvomodulesession.h"
#include "zvoobjectcodec.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class onlineupdate;
class zvoModuleProfiles;
class zvoUpdateCoordinator;

class zvoModuleIdentity : public QObject
{
    Q_OBJECT

public:
    // Queues a message for the module; 0 when it was refused.
    using Sender = std::function<int(const zvoObjectMessage &message)>;

    enum IncompatibleChoice { IncompatibleOk, IncompatibleUpdateMode, IncompatibleOnlineUpdate };

    zvoModuleIdentity(const zvoConfiguration &config, zvoUpdateCoordinator *update, onlineupdate *updater,
                      zvoModuleProfiles *profiles, Sender sender, QObject *parent = nullptr);

    QString articleNumber() const { return m_articleNumber; }
    const ProfileCapabilities &capabilities() const { return m_caps; }
    bool testSliderOffered() const { return m_testSliderOffered; }

    // The decoded answers, in the order of the start-up exchange, as far as
    // they are shown; the module session checks them and asks for the next
    // (zvoModuleSession::takeStartUpAnswer).
    void takeArticleNumber(const QByteArray &data);
    void takeSoftwareVersion(const QByteArray &data);
    void takeObjectList(const QByteArray &data);
    void takeCapabilities(const QByteArray &data);        // valid records only
    void takeActiveProfile(const QByteArray &data);       

    // The session's start-up exchange ended (zvoModuleSession::startUpEnded):
    // a failed check is shown (moduleIncompatible, or a box and the
    // connection ends).
    void followStartUp(const zvoSessionFailure &incompatibility);

    // The view's answer to the incompatible-module box: the connection ends
    // (after update mode was asked for, if chosen) unless an online update
    // starts.
    void answerIncompatible(IncompatibleChoice choice);

    // Says again, in the language now in use, what the module reported in
    // this connection (version label, active profile).
    void retranslate();
    // The connection has ended: version and active profile are forgotten.
    void connectionEnded();

signals:
    void articleNumberChanged(const QString &text);
    void moduleVersionChanged(const QString &labelText);
    void moduleIncompatible(const QString &informativeText, bool onlineUpdateOffered);
    void updateModeOffered();
    void factoryDefaultsOffered();
    void debugPageOffered();
    void capabilitiesChanged(const ProfileCapabilities &caps);
    void activeProfileChanged(const QString &labelText);
    void boxRequested(int kind, const QString &title, const QString &text);
    // The connection is to end once the queue is empty.
    void closeRequested();
    // The user chose the online update in the incompatible-module box.
    void onlineUpdateRequested();

private:
    void showModuleVersion();
    void showActiveProfile();

    zvoConfiguration m_config;
    zvoUpdateCoordinator *m_update;
    onlineupdate *m_updater;
    zvoModuleProfiles *m_profiles;
    Sender m_send;

    ProfileCapabilities m_caps;
    QString m_articleNumber;
    QString m_moduleVersionDetail;   // "4.60 / 08-04-2016" as the label shows it
    int m_activeProfile = -1;        // last active profile reported; -1 none yet
    bool m_testSliderOffered = false;
};

#endif
