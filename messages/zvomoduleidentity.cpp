#include "zvomoduleidentity.h"

#include "zvomodulecheck.h"

#include "onlineupdate.h"
#include "serial_object.h"
#include "zvo_protocol.h"
#include "zvo_version.h"
#include "zvoprofiledocument.h"
#include "zvoupdatecoordinator.h"
#include "zvowriteresults.h"

#include <QCoreApplication>

namespace {

// The texts keep the message layer's translation context: the catalogues
// (kept by hand) have them there.
QString layerText(const char *source)
{
    return QCoreApplication::translate("zvoRemoteMessage", source);
}

QString siteLink(const zvoConfiguration &config)
{
    const QString site = config.makerWebSite.toHtmlEscaped();
    return QStringLiteral("<a href=\"%1\">%1</a></p>").arg(site);
}

} // namespace

zvoModuleIdentity::zvoModuleIdentity(const zvoConfiguration &config, zvoUpdateCoordinator *update,
                                     onlineupdate *updater, zvoModuleProfiles *profiles, Sender sender,
                                     QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_update(update)
    , m_updater(updater)
    , m_profiles(profiles)
    , m_send(std::move(sender))
{
}

// ZVO_OBJ_ARTICLE: the article number, an 8-bit text up to the first zero byte.
void zvoModuleIdentity::takeArticleNumber(const QByteArray &data)
{
    m_articleNumber = zvoDecodeArticleNumber(data).text;
    m_profiles->setArticle(m_articleNumber);
    emit articleNumberChanged(m_articleNumber);
}

// ZVO_OBJ_SW_VERSION: software version and date, for the label and the
// updates; the module session checks it (followStartUp shows the outcome).
void zvoModuleIdentity::takeSoftwareVersion(const QByteArray &data)
{
    const zvoSoftwareVersion version = zvoDecodeSoftwareVersion(data);
    const int major = version.major, minor = version.minor;
    const int year = version.year, month = version.month, day = version.day;
    m_moduleVersionDetail = QString::asprintf("%d.%d / %02d-%02d-%04d", major, minor, day, month, year + 2000);
    showModuleVersion();
    m_update->moduleVersionReported(m_articleNumber, major, minor, version.compatible());
}

// The end of the module session's start-up exchange: a failed check is
// shown. A module too old: the view shows the incompatible-module box and
// answers with answerIncompatible(). This tool too old: a warning, and the
// connection ends.
void zvoModuleIdentity::followStartUp(const zvoSessionFailure &incompatibility)
{
    if (incompatibility.kind != zvoSessionFailure::Incompatible)
        return;
    if (incompatibility.version == zvoSessionFailure::ModuleTooOld) {
        const int required = ZVO_MIN_MODULE_VERSION + 1;
        const QString text =
            layerText("<p><center><b>Incompatible ECU Software</b></center></p><p>In order to use this application a newer "
               "software needs to be installed on the Zelvano ECU..</p><p>Current Software: <b>%1.%2</b><br/>Required "
               "Software: <b>%3.%4</b></p><p>Updates are only available under this URL:</p>")
                .arg(incompatibility.moduleVersion.major)
                .arg(incompatibility.moduleVersion.minor)
                .arg(required >> 8)
                .arg(required & 0xFF)
            + siteLink(m_config);
        emit moduleIncompatible(text, m_updater->indexReceived());
        return;
    }
    const zvoRequiredAppVersion &required = incompatibility.requiredApp;
    emit boxRequested(
        zvoResultBox::Warning, QStringLiteral("zvoTonwerk Software"),
        layerText("<p><center><b>Application too old</b></center></p><p>A newer version of this application is "
           "required in order to be able to connect to this ECU.</p><p>Current Software: "
           "<b>%1.%2.%3</b><br/>Required Software: <b>%4.%5.%6</b></p><p>Updates are only available under "
           "this URL:</p>")
                .arg(ZVO_VERSION_MAJOR)
                .arg(ZVO_VERSION_MINOR)
                .arg(ZVO_VERSION_PATCH)
                .arg(required.major)
                .arg(required.minor)
                .arg(required.patch)
            + siteLink(m_config));
    emit closeRequested();
}

void zvoModuleIdentity::answerIncompatible(IncompatibleChoice choice)
{
    if (choice == IncompatibleUpdateMode)
        m_send(zvoEncodeUpdateMode());
    emit closeRequested();
    if (choice == IncompatibleOnlineUpdate)
        emit onlineUpdateRequested();
}

// ZVO_OBJ_OBJECT_LIST: what the module offers; the module session asks for
// the values it lists.
void zvoModuleIdentity::takeObjectList(const QByteArray &data)
{
    for (const quint16 id : zvoDecodeObjectList(data).ids) {
        switch (id) {
        case ZVO_OBJ_UPDATE_MODE:
            emit updateModeOffered();
            break;
        case ZVO_OBJ_CONSOLE:
            emit debugPageOffered();
            break;
        case ZVO_OBJ_TEST_SPEED:
            m_testSliderOffered = true;
            break;
        case ZVO_OBJ_FACTORY_DEFAULTS:
            emit factoryDefaultsOffered();
            break;
        default:
            break;
        }
    }
}

// ZVO_OBJ_CAPABILITIES: which maps and option switches the profiles offer. Only a
// record marked valid (byte 0 = 1) is taken; further bytes are ignored.
void zvoModuleIdentity::takeCapabilities(const QByteArray &data)
{
    const zvoCapabilityRecord record = zvoDecodeCapabilities(data);
    if (!record.caps.valid())
        return;
    m_caps = record.caps;
    m_profiles->setCapabilities(m_caps);
    emit capabilitiesChanged(m_caps);
}

// ZVO_OBJ_ACTIVE_PROFILE: the active profile, 0 = module passive.
void zvoModuleIdentity::takeActiveProfile(const QByteArray &data)
{
    m_activeProfile = zvoDecodeActiveProfile(data).profile;
    showActiveProfile();
}

void zvoModuleIdentity::showModuleVersion()
{
    emit moduleVersionChanged(layerText("Module: %1").arg(m_moduleVersionDetail));
}

void zvoModuleIdentity::showActiveProfile()
{
    const int profile = m_activeProfile;
    const QString text = profile ? QString::number(profile) : layerText("<font color=red>%1</font> - Modul passiv!").arg(0);
    emit activeProfileChanged(QStringLiteral("<b>%1</b>").arg(text));
}

void zvoModuleIdentity::retranslate()
{
    if (!m_moduleVersionDetail.isEmpty())
        showModuleVersion();
    if (m_activeProfile >= 0)
        showActiveProfile();
}

void zvoModuleIdentity::connectionEnded()
{
    m_moduleVersionDetail.clear();
    m_activeProfile = -1;
}
