// The profiles of one module as documents, without widgets.
//
// zvoProfileDocument: one driving profile (maps and option bits, zvoProfile)
// and what the module holds of it.
//  - Owns: the profile as the user edits it; what the module holds (the last
//    profile it sent or confirmed as stored, or "unknown" after factory
//    defaults, a refused store or a store lost with the connection); the
//    chain the next backup takes for it (exactly as the module sent or
//    confirmed it); where the contents came from (module, file, backup);
//    the modified flag.
//  - Modified: the profile differs from what the module holds (an unknown
//    holding counts as different). For a document of a file (no module),
//    from the file's contents. Only the maps and switches the module offers
//    count (setScope). What the module holds changes only with the module's
//    answers (zvoModuleProfiles: moduleSent, writeAnswered, moduleReset,
//    connectionEnded).
//  - Signals: profileChanged (the maps and switches that changed),
//    heldChanged, modifiedChanged, originChanged. Views (plots, point
//    tables, check boxes, compare, the tab marker) follow these and write
//    through setMap / setOptionBits / setProfile; nothing reads a widget.
//
// zvoStoreLedger: the writes of profiles in flight (test, store, factory
// defaults of a profile), per connection, oldest first per profile. The
// module answers the writes of one profile object in the order they were
// sent, so every confirmation belongs to the oldest write of its profile.
//
// zvoModuleProfiles: the six documents of one module with its ledger; the
// one place the message layer and the editor go to for a profile.
//
// Callers:
//  - zvoRemoteMessage::onProfileData: command 15 -> moduleSent(number,
//    chain); command 14 -> writeAnswered(number, result code).
//  - zvoRemoteMessage::sendProfile / factoryDefaultsButton_pressed: after
//    a successful send -> sent(number, command, chain).
//  - onFactoryDefaultsResult (ZVO_OBJ_FACTORY_DEFAULTS, confirmed) -> moduleReset().
//  - zvoRemoteMessage::endConnection -> connectionEnded().
//  - backUpModuleProfiles -> backupChains().
//  - file import / backup restore -> document(n)->load(profile, origin).
//  - zvoMapBinding (a plot's or a point table's edits) -> setMap;
//    zvoPageEditor: its history's steps -> setProfile;
//    the page, the marker and the comparison follow profileChanged,
//    heldChanged and modifiedChanged; what is sent or exported is the
//    document's profile (the maps and switches the page shows).
#ifndef ZVO_PROFILEDOCUMENT_H
#define ZVO_PROFILEDOCUMENT_H

#include "profilecapabilities.h"
#include "zvo_protocol.h"
#include "zvoprofilecodec.h"
#include "zvoprofilefit.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class zvoProfileDocument : public QObject
{
    Q_OBJECT

public:
    enum Origin { FromModule, FromFile, FromBackup };
    // What the document knows of the module's copy.
    enum Holding { HeldUnknown, HeldKnown };
    Q_ENUM(Origin)
    Q_ENUM(Holding)

    static const quint32 kAllMaps = 0xFEu;     // bits 1..7
    static const quint8 kAllOptions = 0x0Fu;

    // A document of profile `number` (1..6) of a module: nothing known yet.
    explicit zvoProfileDocument(int number, QObject *parent = nullptr);
    // A document of a profile file (no module): modified against `fromFile`.
    static zvoProfileDocument *forFile(const QString &path, const zvoProfile &fromFile, QObject *parent = nullptr);

    int number() const { return m_number; }
    bool isFileDocument() const { return m_fileDocument; }
    QString filePath() const { return m_filePath; }

    const zvoProfile &profile() const { return m_profile; }
    Origin origin() const { return m_origin; }

    // Edits (the undo commands make them). Each emits profileChanged when
    // something changed.
    void setProfile(const zvoProfile &profile);
    void setMap(int type, const QMap<double, double> &map);
    void setOptionBits(quint8 bits);
    void setOption(quint8 bit, bool on);
    // New contents from a file or a backup: the profile and its origin. What
    // the module holds stays (the module has not seen it). For a document of
    // a file, loading from a file makes it that file's contents.
    void load(const zvoProfile &profile, Origin origin, const QString &filePath = QString());
    // A document of a file was written to `path`: that is its file now.
    void savedToFile(const QString &path);

    // What the module holds; meaningful only when holding() is HeldKnown.
    Holding holding() const { return m_holding; }
    const zvoProfile &held() const { return m_held; }
    // The chain the next backup of the module holds for this profile; null
    // when the module's copy is not to be backed up (never read in this
    // connection, or reset to factory values by a confirmed store).
    QByteArray backupChain() const { return m_backupChain; }

    // The maps (bit 1 << type) and option bits the module offers: only they
    // count for the modified flag.
    void setScope(quint32 mapMask, quint8 optionMask);
    static quint32 mapMaskOf(const ProfileCapabilities &caps);
    bool isModified() const { return m_modified; }
    // The profile as far as it counts: the maps and switches in scope.
    zvoProfile profileInScope() const;
    // What of that the module of `caps` cannot take (zvoProfileFit: the
    // module's maps, switches and point limit, each map's rules); empty
    // when it fits. Nothing goes to a module before this is empty.
    QList<zvoFitProblem> fit(const ProfileCapabilities &caps) const;

    // The module's answers (normally through zvoModuleProfiles).
    // A read answer: the module holds `chain`; the document shows it, unless
    // `keepEdits` and the document is modified (the module came back and
    // the user's unsaved edits are offered to it).
    void moduleSent(const QByteArray &chain, bool keepEdits = false);
    // The module holds `chain` (a confirmed store); the profile stays.
    void moduleStored(const QByteArray &chain);
    // The module's copy is not known any more; `dropBackup` also removes it
    // from the next backup (it was replaced by factory values).
    void moduleUnknown(bool dropBackup);
    // The connection went: the next backup waits for the next read.
    void connectionEnded();

signals:
    // `mapTypes`: bit (1 << type) per map that changed; `options`: the
    // option bits changed.
    void profileChanged(quint32 mapTypes, bool options);
    void heldChanged();
    void modifiedChanged(bool modified);
    void originChanged(zvoProfileDocument::Origin origin);

private:
    // Returns the maps changed (bit per type) and, in `options`, whether
    // the option bits changed; emits nothing.
    quint32 assignProfile(const zvoProfile &profile, bool *options);
    void replaceProfile(const zvoProfile &profile);
    void setHolding(Holding holding, const zvoProfile &held);
    void updateModified();
    bool sameInScope(const zvoProfile &a, const zvoProfile &b) const;

    int m_number = 0;
    bool m_fileDocument = false;
    QString m_filePath;
    zvoProfile m_profile;
    zvoProfile m_fileContents;
    Origin m_origin = FromModule;
    Holding m_holding = HeldUnknown;
    zvoProfile m_held;
    QByteArray m_backupChain;
    quint32 m_mapMask = kAllMaps;
    quint8 m_optionMask = kAllOptions;
    bool m_modified = false;
};

// Writes of profiles sent and not answered yet, oldest first per profile.
class zvoStoreLedger
{
public:
    struct Write {
        int profileNumber = 0;
        int command = 0;       // SERIAL_CMD_WRITE (test), _STORE, _DEFAULTS
        QByteArray chain;      // the chain sent (empty for factory defaults)
    };
    struct Answer {
        bool matched = false;  // a write was waiting for this confirmation
        Write write;
        int resultCode = 0;
    };

    void sent(int profileNumber, int command, const QByteArray &chain = QByteArray());
    // The module's confirmation of profile `profileNumber`: the oldest write
    // of that profile, taken off the ledger.
    Answer confirmed(int profileNumber, int resultCode);
    // The connection went: the writes never answered, oldest first.
    QList<Write> clear();

    int pending(int profileNumber) const { return m_writes.value(profileNumber).size(); }
    bool isEmpty() const;

private:
    QMap<int, QList<Write>> m_writes;
};

// The six profile documents of one module and the ledger of its writes.
class zvoModuleProfiles : public QObject
{
    Q_OBJECT

public:
    static const int kProfiles = ZVO_PROFILE_COUNT;

    explicit zvoModuleProfiles(QObject *parent = nullptr);

    // The module's article number (the backups' folder); kept by the owner.
    QString article() const { return m_article; }
    void setArticle(const QString &article) { m_article = article; }

    // The document of profile `number` (1..6); null until made or outside 1..6.
    zvoProfileDocument *document(int number) const;
    // Made on first use (the first read answer makes it, too, and announces
    // it with the module's contents in it: documentAdded).
    zvoProfileDocument *ensureDocument(int number);

    // The documents made so far, by profile number; those modified.
    QList<zvoProfileDocument *> documents() const;
    QList<zvoProfileDocument *> modifiedDocuments() const;

    void setCapabilities(const ProfileCapabilities &caps);
    // The module's capabilities; meaningful once hasCapabilities().
    bool hasCapabilities() const { return m_haveCaps; }
    const ProfileCapabilities &capabilities() const { return m_caps; }

    enum Contents {
        ShowModuleContents,   // the document shows what the module sent
        KeepEdits,            // a modified document keeps its contents
    };
    // A read answer (command 15) of profile `number`.
    zvoProfileDocument *moduleSent(int number, const QByteArray &chain, Contents contents = ShowModuleContents);
    // A write of profile `number` went to the module (test, store, defaults).
    void sent(int number, int command, const QByteArray &chain = QByteArray());
    // A confirmation (command 14) of profile `number` with `resultCode`:
    //  - a store answered "stored" (5): the module holds its chain;
    //  - a store answered otherwise (refused), or a confirmation no write
    //    waited for: what the module holds is not known; the next backup
    //    keeps the last chain known;
    //  - factory defaults, whatever the answer: not known either; a reset
    //    answered "stored" (5) drops the profile from the next backup;
    //  - a test, applied or refused: the stored copy is unchanged.
    zvoStoreLedger::Answer writeAnswered(int number, int resultCode);
    // The module's factory defaults (ZVO_OBJ_FACTORY_DEFAULTS) were confirmed: nothing
    // of it is known, nothing of it goes into the next backup.
    void moduleReset();
    // The connection went. Stores and factory defaults in flight count as
    // not confirmed: the module's copy of their profile is not known. The
    // next backup waits for the next read.
    QList<zvoStoreLedger::Write> connectionEnded();

    // Gives up the document of profile `number` (its page keeps it without
    // the module): the caller owns it; the next read makes a new one.
    // Writes of it in flight stay on the ledger.
    zvoProfileDocument *release(int number);

    // Profile number -> chain, as zvoProfileBackups::write takes them.
    QMap<int, QByteArray> backupChains() const;
    const zvoStoreLedger &ledger() const { return m_ledger; }

signals:
    void documentAdded(int number, zvoProfileDocument *document);

private:
    zvoProfileDocument *make(int number);

    QString m_article;
    zvoProfileDocument *m_documents[kProfiles] = {};
    zvoStoreLedger m_ledger;
    ProfileCapabilities m_caps;
    bool m_haveCaps = false;
};

#endif
