/*
 * Keeps, for each profile of a module, the contents being edited beside the copy the module is
 * last known to hold, and derives the modified flag by comparing the two. Read answers are parsed
 * into both copies, while edits and loads change only the edited one. A write waits in a queue for
 * its profile until an answer takes it off, and the command and result then decide whether the
 * module's copy becomes the chain that was sent, becomes unknown or stays as it was. Every change
 * to a copy or to the scope must end in updateModified(), because the flag is cached.
 */
#include "zvoprofiledocument.h"

#include "serial_object.h"
#include "zvo_protocol.h"

// ---------------------------------------------------------------- document

zvoProfileDocument::zvoProfileDocument(int number, QObject *parent)
    : QObject(parent)
    , m_number(number)
{
    // Queued connections copy their arguments through the meta-type system, so the type in
    // originChanged has to be registered before such a signal is delivered.
    qRegisterMetaType<zvoProfileDocument::Origin>();
    // Nothing read yet: the module's copy is unknown, an empty page differs.
    updateModified();
}

// The constructor leaves the flag set because no holding is known; the final updateModified()
// clears it again, as profile and file contents are equal here. Number 0 lies outside the module's
// profiles.
zvoProfileDocument *zvoProfileDocument::forFile(const QString &path, const zvoProfile &fromFile, QObject *parent)
{
    auto *d = new zvoProfileDocument(0, parent);
    d->m_fileDocument = true;
    d->m_filePath = path;
    d->m_fileContents = fromFile;
    d->m_profile = fromFile;
    d->m_origin = FromFile;
    d->updateModified();
    return d;
}

// A module offering only the volume and throttle maps gives 0x02 | 0x80 = 0x82. Bit 0 stays clear
// because map types start at 1.
quint32 zvoProfileDocument::mapMaskOf(const ProfileCapabilities &caps)
{
    quint32 mask = 0;
    const struct {
        bool offered;
        int type;
    } maps[] = {
        { caps.volumeMap(), zvoMapVolume },
        { caps.rpmTranslationMap(), zvoMapRpmTranslation },
        { caps.irregularRunMap(), zvoMapIrregularRun },
        { caps.speedVolumeMap(), zvoMapSpeedVolume },
        { caps.engineRoarMap(), zvoMapEngineRoar },
        { caps.loadFluctuationMap(), zvoMapLoadFluctuation },
        { caps.throttleVolumeMap(), zvoMapThrottleVolume },
    };
    for (const auto &m : maps)
        if (m.offered)
            mask |= 1u << m.type;
    return mask;
}

// Narrowing the scope can clear the modified flag without an edit. The maps themselves are left
// alone, so differences count again once the scope widens.
void zvoProfileDocument::setScope(quint32 mapMask, quint8 optionMask)
{
    m_mapMask = mapMask & kAllMaps;
    m_optionMask = optionMask & kAllOptions;
    updateModified();
}

bool zvoProfileDocument::sameInScope(const zvoProfile &a, const zvoProfile &b) const
{
    // XOR leaves the bits that differ: 0x03 against 0x01 gives 0x02, which counts only if the mask
    // contains 0x02.
    if ((a.optionBits ^ b.optionBits) & m_optionMask)
        return false;
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        if ((m_mapMask & (1u << type)) && a.maps[type] != b.maps[type])
            return false;
    return true;
}

zvoProfile zvoProfileDocument::profileInScope() const
{
    zvoProfile p;
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        if (m_mapMask & (1u << type))
            p.maps[type] = m_profile.maps[type];
    p.optionBits = m_profile.optionBits & m_optionMask;
    return p;
}

QList<zvoFitProblem> zvoProfileDocument::fit(const ProfileCapabilities &caps) const
{
    return zvoProfileFit(profileInScope(), caps);
}

void zvoProfileDocument::updateModified()
{
    bool modified;
    // While the holding is unknown m_held is an empty profile, so the holding is tested first;
    // otherwise an empty page would pass as unmodified.
    if (m_fileDocument)
        modified = !sameInScope(m_profile, m_fileContents);
    else
        modified = m_holding != HeldKnown || !sameInScope(m_profile, m_held);
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

// Compares before copying, and over all maps, in scope or not. If the volume and engine-roar maps
// differ, the result is 0x02 | 0x20 = 0x22. Emitting is left to the caller, so that it can first
// bring its other state up to date.
quint32 zvoProfileDocument::assignProfile(const zvoProfile &profile, bool *options)
{
    quint32 maps = 0;
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        if (m_profile.maps[type] != profile.maps[type])
            maps |= 1u << type;
    *options = m_profile.optionBits != profile.optionBits;
    if (maps || *options)
        m_profile = profile;
    return maps;
}

void zvoProfileDocument::replaceProfile(const zvoProfile &profile)
{
    bool options = false;
    const quint32 maps = assignProfile(profile, &options);
    // An equal profile ends here without a signal, so a view that writes back what it was just
    // shown starts no loop.
    if (!maps && !options)
        return;
    // The flag is brought up to date first, so a slot on profileChanged already reads the right
    // isModified().
    updateModified();
    emit profileChanged(maps, options);
}

void zvoProfileDocument::setProfile(const zvoProfile &profile)
{
    replaceProfile(profile);
}

void zvoProfileDocument::setMap(int type, const QMap<double, double> &map)
{
    // The type indexes maps[8] directly, so one above 7 would write past the array; index 0 exists
    // but is unused.
    if (type < zvoMapTypeFirst || type > zvoMapTypeLast)
        return;
    zvoProfile p = m_profile;
    p.maps[type] = map;
    replaceProfile(p);
}

void zvoProfileDocument::setOptionBits(quint8 bits)
{
    zvoProfile p = m_profile;
    p.optionBits = bits & kAllOptions;
    replaceProfile(p);
}

// `bit` is a mask, not a bit number: with 0x05 set, switching 0x04 off leaves 0x01.
void zvoProfileDocument::setOption(quint8 bit, bool on)
{
    setOptionBits(on ? quint8(m_profile.optionBits | bit) : quint8(m_profile.optionBits & ~bit));
}

void zvoProfileDocument::load(const zvoProfile &profile, Origin origin, const QString &filePath)
{
    // The file's contents must change before replaceProfile(), or the flag would briefly compare
    // the new profile with the old file. Loading a backup leaves them alone, so the document then
    // counts as modified wherever the backup differs in scope.
    if (m_fileDocument && origin == FromFile) {
        m_fileContents = profile;
        if (!filePath.isEmpty())
            m_filePath = filePath;
    }
    replaceProfile(profile);
    if (origin != m_origin) {
        m_origin = origin;
        emit originChanged(origin);
    }
    // replaceProfile() returns early for an equal profile, yet m_fileContents may have changed
    // above.
    updateModified();
}

void zvoProfileDocument::savedToFile(const QString &path)
{
    if (!m_fileDocument)
        return;
    m_filePath = path;
    m_fileContents = m_profile;
    updateModified();
}

void zvoProfileDocument::setHolding(Holding holding, const zvoProfile &held)
{
    // With an unknown holding `held` carries no meaning, so it is neither compared nor kept.
    if (holding == m_holding && (holding == HeldUnknown || held == m_held))
        return;
    m_holding = holding;
    m_held = holding == HeldKnown ? held : zvoProfile();
    emit heldChanged();
    updateModified();
}

void zvoProfileDocument::moduleSent(const QByteArray &chain, bool keepEdits)
{
    const zvoProfile profile = zvoParseProfileChain(chain);
    // An empty answer is still a read answer. Making it non-null keeps the profile in
    // backupChains(), which leaves out null chains only.
    m_backupChain = chain.isNull() ? QByteArray("") : chain;
    const bool heldChanges = m_holding != HeldKnown || m_held != profile;
    m_holding = HeldKnown;
    m_held = profile;
    bool options = false;
    quint32 maps = 0;
    // Reads the flag as it stood before this answer, so it must come before updateModified(). An
    // unknown holding counts as modified too: with keepEdits, a document whose store was never
    // confirmed keeps its contents.
    const bool replace = !keepEdits || !m_modified;
    if (replace)
        maps = assignProfile(profile, &options);
    const bool originChanges = m_origin != FromModule && replace;
    if (originChanges)
        m_origin = FromModule;
    // Everything is in place before anyone hears of it: no view sees the
    // new holding with the old contents.
    updateModified();
    if (heldChanges)
        emit heldChanged();
    if (maps || options)
        emit profileChanged(maps, options);
    if (originChanges)
        emit originChanged(FromModule);
}

// Edits made while the store was under way survive: if 60 % was sent and the point has since moved
// to 70 %, the held copy gets 60 and the document stays modified.
void zvoProfileDocument::moduleStored(const QByteArray &chain)
{
    m_backupChain = chain;
    setHolding(HeldKnown, zvoParseProfileChain(chain));
}

void zvoProfileDocument::moduleUnknown(bool dropBackup)
{
    if (dropBackup)
        m_backupChain = QByteArray();
    setHolding(HeldUnknown, zvoProfile());
}

// The held copy stays, so the modified flag goes on working without a connection.
void zvoProfileDocument::connectionEnded()
{
    m_backupChain = QByteArray();
}

// ------------------------------------------------------------------ ledger

void zvoStoreLedger::sent(int profileNumber, int command, const QByteArray &chain)
{
    Write w;
    w.profileNumber = profileNumber;
    w.command = command;
    w.chain = chain;
    m_writes[profileNumber].append(w);
}

zvoStoreLedger::Answer zvoStoreLedger::confirmed(int profileNumber, int resultCode)
{
    Answer a;
    a.resultCode = resultCode;
    a.write.profileNumber = profileNumber;
    auto it = m_writes.find(profileNumber);
    if (it == m_writes.end() || it->isEmpty())
        return a;
    a.matched = true;
    a.write = it->takeFirst();
    // isEmpty() looks only at the map, so an emptied list must not stay behind. The write is taken
    // out first, because erasing invalidates the iterator.
    if (it->isEmpty())
        m_writes.erase(it);
    return a;
}

// The lists are joined by ascending profile number, so age order holds only within one profile:
// writes to 3 and then 1 come back as 1, 3.
QList<zvoStoreLedger::Write> zvoStoreLedger::clear()
{
    QList<Write> lost;
    for (const QList<Write> &writes : qAsConst(m_writes))
        lost += writes;
    m_writes.clear();
    return lost;
}

bool zvoStoreLedger::isEmpty() const
{
    return m_writes.isEmpty();
}

// ----------------------------------------------------------------- profiles

zvoModuleProfiles::zvoModuleProfiles(QObject *parent)
    : QObject(parent)
{
}

zvoProfileDocument *zvoModuleProfiles::document(int number) const
{
    return number >= 1 && number <= kProfiles ? m_documents[number - 1] : nullptr;
}

// The caller checks the range and that the slot is free, and announces the document itself.
// Without capabilities the scope stays at all maps and options until setCapabilities().
zvoProfileDocument *zvoModuleProfiles::make(int number)
{
    auto *d = new zvoProfileDocument(number, this);
    if (m_haveCaps)
        d->setScope(zvoProfileDocument::mapMaskOf(m_caps), m_caps.optionBoxes());
    m_documents[number - 1] = d;
    return d;
}

zvoProfileDocument *zvoModuleProfiles::ensureDocument(int number)
{
    if (number < 1 || number > kProfiles)
        return nullptr;
    zvoProfileDocument *d = m_documents[number - 1];
    if (!d) {
        d = make(number);
        emit documentAdded(number, d);
    }
    return d;
}

QList<zvoProfileDocument *> zvoModuleProfiles::documents() const
{
    QList<zvoProfileDocument *> all;
    for (zvoProfileDocument *d : m_documents)
        if (d)
            all << d;
    return all;
}

QList<zvoProfileDocument *> zvoModuleProfiles::modifiedDocuments() const
{
    QList<zvoProfileDocument *> modified;
    for (zvoProfileDocument *d : m_documents)
        if (d && d->isModified())
            modified << d;
    return modified;
}

void zvoModuleProfiles::setCapabilities(const ProfileCapabilities &caps)
{
    m_caps = caps;
    m_haveCaps = true;
    for (zvoProfileDocument *d : m_documents)
        if (d)
            d->setScope(zvoProfileDocument::mapMaskOf(caps), caps.optionBoxes());
}

zvoProfileDocument *zvoModuleProfiles::moduleSent(int number, const QByteArray &chain, Contents contents)
{
    if (number < 1 || number > kProfiles)
        return nullptr;
    if (zvoProfileDocument *d = m_documents[number - 1]) {
        d->moduleSent(chain, contents == KeepEdits);
        return d;
    }
    // A new document is announced with the module's contents in it.
    zvoProfileDocument *d = make(number);
    // `contents` is not passed on: a new document counts as modified, and keeping edits would
    // leave its page empty.
    d->moduleSent(chain);
    emit documentAdded(number, d);
    return d;
}

void zvoModuleProfiles::sent(int number, int command, const QByteArray &chain)
{
    if (number < 1 || number > kProfiles)
        return;
    m_ledger.sent(number, command, chain);
}

zvoStoreLedger::Answer zvoModuleProfiles::writeAnswered(int number, int resultCode)
{
    // The write comes off the ledger even if the document has been released; otherwise the next
    // answer for this number would be matched with the wrong write.
    const zvoStoreLedger::Answer a = m_ledger.confirmed(number, resultCode);
    zvoProfileDocument *d = document(number);
    if (!d)
        return a;
    if (!a.matched) {
        // Nothing of ours was waiting: the module's copy may have changed.
        d->moduleUnknown(false);
        return a;
    }
    switch (a.write.command) {
    case SERIAL_CMD_STORE:
        if (resultCode == int(ZVO_RESULT_STORED))
            d->moduleStored(a.write.chain);
        else
            d->moduleUnknown(false);
        break;
    case SERIAL_CMD_DEFAULTS:
        d->moduleUnknown(resultCode == int(ZVO_RESULT_STORED));
        break;
    default:
        // A test changes what runs, not what is stored; a refused one says
        // nothing about the stored copy either.
        break;
    }
    return a;
}

void zvoModuleProfiles::moduleReset()
{
    for (zvoProfileDocument *d : m_documents)
        if (d)
            d->moduleUnknown(true);
}

// Lost tests are passed over because they did not touch the stored copy. Documents without a lost
// store or reset keep their known holding, but each one loses its backup chain.
QList<zvoStoreLedger::Write> zvoModuleProfiles::connectionEnded()
{
    const QList<zvoStoreLedger::Write> lost = m_ledger.clear();
    for (const zvoStoreLedger::Write &w : lost) {
        if (w.command != SERIAL_CMD_STORE && w.command != SERIAL_CMD_DEFAULTS)
            continue;
        if (zvoProfileDocument *d = document(w.profileNumber))
            d->moduleUnknown(false);
    }
    for (zvoProfileDocument *d : m_documents)
        if (d)
            d->connectionEnded();
    return lost;
}

zvoProfileDocument *zvoModuleProfiles::release(int number)
{
    zvoProfileDocument *d = document(number);
    if (!d)
        return nullptr;
    m_documents[number - 1] = nullptr;
    // Without this the document would still be deleted together with this object, although the
    // caller now owns it.
    d->setParent(nullptr);
    return d;
}

QMap<int, QByteArray> zvoModuleProfiles::backupChains() const
{
    QMap<int, QByteArray> chains;
    for (int n = 1; n <= kProfiles; ++n)
        if (const zvoProfileDocument *d = document(n))
            if (!d->backupChain().isNull())
                chains.insert(n, d->backupChain());
    return chains;
}
