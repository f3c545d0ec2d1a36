#include "zvoprofiletransfers.h"

#include "zvo_protocol.h"
#include "zvokeptprofiles.h"
#include "zvoprofiledocument.h"
#include "zvoprofilefile.h"
#include "zvoprofilefit.h"
#include "zvowriteresults.h"

#include "serial_object.h"

#include <QCoreApplication>

#include <cstring>
#include <utility>

namespace {

// The texts keep the message layer's translation context: the catalogues
// (kept by hand) have them there.
QString layerText(const char *source)
{
    return QCoreApplication::translate("zvoRemoteMessage", source);
}

} // namespace

zvoProfileTransfers::zvoProfileTransfers(zvoModuleProfiles *profiles, zvoKeptProfiles *kept, Sender sender,
                                         QueueRoom room, IdentitySource identity, QObject *parent)
    : QObject(parent)
    , m_profiles(profiles)
    , m_kept(kept)
    , m_send(std::move(sender))
    , m_room(std::move(room))
    , m_identity(std::move(identity))
{
}

void zvoProfileTransfers::requestRead(uint16_t objectId)
{
    m_send(zvoEncodeRead(objectId));
}

// What the module holds now: the chain stored, or (factory defaults, a
// refusal) unknown until it is read again.
void zvoProfileTransfers::takeWriteConfirmation(int number, const QByteArray &data)
{
    const zvoTransferResult transfer = zvoDecodeTransferResult(data);
    const zvoStoreLedger::Answer answer = m_profiles->writeAnswered(number, transfer.code);
    // Factory defaults the module took: the page shows what it holds now.
    if (answer.matched && answer.write.command == SERIAL_CMD_DEFAULTS
        && (transfer.code == ZVO_RESULT_APPLIED || transfer.code == ZVO_RESULT_STORED))
        requestRead(zvoProfileObject(number));
    emit profileWriteConfirmed(number, transfer.code);
}

void zvoProfileTransfers::takeProfile(int number, const QByteArray &chain)
{
    const zvoModuleProfiles::Contents contents = m_kept->contentsFor(number);
    zvoProfileDocument *document = m_profiles->moduleSent(number, QByteArray(chain.constData(), chain.size()), contents);
    if (contents == zvoModuleProfiles::KeepEdits && document) {
        // A page kept from before keeps its edits; it shows its document.
        m_profileOrigin = FromModule;
        emit profileReceived(number, document->profile());
    } else {
        parseProfilePayload(number, reinterpret_cast<const uint8_t *>(chain.constData()), chain.size());
    }
    m_kept->profileRead(number);
}

void zvoProfileTransfers::parseProfilePayload(int profileNumber, const uint8_t *data, int length)
{
    const QByteArray chain(reinterpret_cast<const char *>(data), qMax(0, length));
    m_profileOrigin = FromModule;
    buildProfileTab(profileNumber - 1, QStringLiteral("Map &%1").arg(profileNumber), zvoDecodeProfile(chain));
}

void zvoProfileTransfers::buildProfileTab(int index, const QString &, const zvoProfile &profile)
{
    // The page's title is "Map &%1" with the profile number; the view names it.
    emit profileReceived(index + 1, profile);
}

int zvoProfileTransfers::buildProfilePayload(int index, uint8_t *buffer)
{
    zvoProfile profile;
    if (!buffer || !m_profileSource || !m_profileSource(index, &profile))
        return 0;
    QByteArray chain;
    if (!zvoBuildProfileChain(profile, chain) || chain.size() > kMaxProfileChain)
        return 0;
    std::memcpy(buffer, chain.constData(), size_t(chain.size()));
    return chain.size();
}

int zvoProfileTransfers::profileOptionBits(int index)
{
    zvoProfile profile;
    if (!m_profileSource || !m_profileSource(index, &profile))
        return 0;
    return profile.optionBits;
}

void zvoProfileTransfers::sendProfile(int index, uint8_t command)
{
    zvoProfile profile;
    if (index < 0 || index >= ZVO_PROFILE_COUNT || !m_profileSource || !m_profileSource(index, &profile))
        return;
    QByteArray chain;
    const bool built = zvoBuildProfileChain(profile, chain);
    if (built && chain.isEmpty())
        return;   // a page without any point sends nothing
    // Never truncated, never dropped without a word: a chain larger than the
    // payload buffer or than the transmit queue can take is refused here.
    if (!built || serial_frames_needed(uint16_t(chain.size())) > m_room()) {
        emit boxRequested(zvoResultBox::Warning, layerText("Datatransfer to ECU"),
                          layerText("The profile has too many points to be sent to the module. Please remove "
                                    "points and try again."));
        return;
    }
    // What the module cannot take (a map's limits, spacing, end points or
    // most points; a map or a switch it lacks) is named and nothing is
    // sent: the check and the words of "Send to module…".
    if (m_profiles->hasCapabilities()) {
        const QList<zvoFitProblem> problems = zvoProfileFit(profile, m_profiles->capabilities());
        if (!problems.isEmpty()) {
            emit boxRequested(zvoResultBox::Warning, layerText("Datatransfer to ECU"),
                              QCoreApplication::translate("zvoEditing", "Nothing was sent. The module cannot take "
                                                                        "everything of %1:")
                                      .arg(QStringLiteral("Map %1").arg(index + 1))
                                  + QLatin1Char('\n') + zvoFitProblemLines(problems));
            return;
        }
    }
    if (m_send(zvoEncodeProfileWrite(index, command, chain))) {
        m_profiles->sent(index + 1, command, chain);
        emit profileSent(index, command, profile);
    }
}

void zvoProfileTransfers::readProfile(int index)
{
    if (index >= 0 && index < ZVO_PROFILE_COUNT && mayReplacePage(index))
        requestRead(zvoProfileObject(index + 1));
}

void zvoProfileTransfers::sendFactoryDefaults(int index)
{
    if (index < 0 || index >= ZVO_PROFILE_COUNT)
        return;
    if (m_defaultsQuestion && !m_defaultsQuestion(index))
        return;
    if (m_send(zvoEncodeProfileDefaults(index)))
        m_profiles->sent(index + 1, SERIAL_CMD_DEFAULTS);
}

// Values 1..599 become 601; a speed other than the last one sent goes to
// the module.
int zvoProfileTransfers::applyTestSpeed(int index, int value)
{
    int v = value;
    if (v >= 1 && v <= 599)
        v = 601;
    m_testSpeed = v;
    if (v != m_lastTestSpeedSent) {
        m_send(zvoEncodeTestSpeed(index, v));
        m_lastTestSpeedSent = v;
    }
    return v;
}

// An import replaces the page: the guard is asked first.
void zvoProfileTransfers::requestFileDialog(int index, bool exportFile)
{
    if (index >= 0 && index < ZVO_PROFILE_COUNT && (exportFile || mayReplacePage(index)))
        emit fileDialogRequested(index, exportFile);
}

QString zvoProfileTransfers::profileFileTitle(bool exportFile)
{
    return exportFile ? layerText("Profildaten exportieren") : layerText("Profildaten importieren");
}

bool zvoProfileTransfers::exportProfileFile(int index, const QString &path)
{
    zvoProfile profile;
    if (index < 0 || index >= ZVO_PROFILE_COUNT || !m_profileSource || !m_profileSource(index, &profile))
        return false;   // no page to write
    // A profile too large for a file is refused like a file that cannot be
    // written: with a box, and an existing file keeps its content.
    const zvoProfileFileStatus s = zvoWriteProfileFile(path, profile);
    if (!s.ok()) {
        emit boxRequested(zvoResultBox::Warning, profileFileTitle(true),
                          layerText("Fehler beim schreiben von %1:\n%2.").arg(path, s.errorString));
        return false;
    }
    emit profileExported(index, profile);
    emit statusMessage(layerText("Profil %1 exportiert").arg(index + 1), kProfileFileStatusMs);
    return true;
}

bool zvoProfileTransfers::importProfileFile(int index, const QString &path)
{
    if (index < 0 || index >= ZVO_PROFILE_COUNT)
        return false;
    zvoProfile profile;
    const zvoProfileFileStatus s = zvoReadProfileFile(path, &profile);
    if (s.isFileSystemError()) {
        emit boxRequested(zvoResultBox::Warning, profileFileTitle(false),
                          layerText("Fehler beim lesen von %1:\n%2.").arg(path, s.errorString));
        return false;
    }
    if (!s.ok()) {
        emit boxRequested(zvoResultBox::Warning, profileFileTitle(false),
                          layerText("Fehlerhafte oder inkompatible Datei!"));
        return false;
    }
    m_profiles->ensureDocument(index + 1)->load(profile, zvoProfileDocument::FromFile);
    m_profileOrigin = FromFile;
    emit profileReceived(index + 1, profile);
    m_profileOrigin = FromModule;
    emit statusMessage(layerText("Profil %1 importiert").arg(index + 1), kProfileFileStatusMs);
    return true;
}

// ZVO_OBJ_FACTORY_DEFAULTS confirmed: applied, the module restarts with
// them and is connected again.
void zvoProfileTransfers::takeFactoryDefaultsResult(const QByteArray &data)
{
    const zvoTransferResult transfer = zvoDecodeTransferResult(data);
    const uint8_t result[3] = { transfer.code, transfer.detail1, transfer.detail2 };
    m_profiles->moduleReset();   // the module's profiles are its factory ones now
    const zvoResultBox box = zvoWriteResults::transferResult(result, layerText("Factory Defaults"),
                                                             layerText("Factory defaults loaded."),
                                                             layerText("All settings were stored permanently."));
    if (box.shown)
        emit boxRequested(box.kind, box.title, box.text);
    if (result[0] == ZVO_RESULT_APPLIED)
        emit moduleRestarting();
}

void zvoProfileTransfers::backupBeforeSending(uint16_t objectId, uint8_t command)
{
    const QString reason = zvoProfileBackups::reasonBeforeSending(objectId, command);
    if (!reason.isEmpty())
        backUpModuleProfiles(reason);
}

bool zvoProfileTransfers::backUpModuleProfiles(const QString &reason)
{
    const QMap<int, QByteArray> chains = m_profiles->backupChains();
    if (chains.isEmpty() || (chains == m_lastBackup && reason != zvoProfileBackups::reasonUser()))
        return true;
    zvoBackupEntry entry;
    QString error;
    if (!m_backups.write(m_identity(), chains, reason, &entry, &error, QDateTime::currentDateTimeUtc(),
                         m_details ? m_details() : zvoBackupDetails())) {
        // The action goes on (the user asked for it); the user learns that
        // there is no backup of it.
        emit statusMessage(layerText("The profiles could not be backed up: %1").arg(error), kBackupFailedStatusMs);
        return false;
    }
    m_lastBackup = chains;
    emit backupWritten(entry.folder);
    return true;
}
