// The profiles of a module that went while their pages held unsaved edits,
// without widgets.
//
// When a connection ends without the user's say (the module was pulled out,
// the link was lost, the module restarted), the pages of its modified
// documents stay: keep() names them and the module they belong to (its
// identity: serial number and place of its port, and its article number).
// When a module answers again (moduleIdentified):
//  - the same module (zvoIdentity::isSame: the same serial number, or
//    without one the same place and article): its read answers keep the edits of those documents
//    (contentsFor() gives KeepEdits), so that compare and marker show the
//    edits against what the module holds now; once every kept profile has
//    been read (profileRead), moduleBack() names those still differing from
//    the module, for the tool to offer storing them;
//  - another module, or one not known to be the same (neither serial
//    number nor place to go by): the kept documents are taken from the module's set
//    (zvoModuleProfiles::release) and handed out with detached(); their
//    pages stay, bound to no module, and the new module gets documents of
//    its own.
// A page closed by the user drops its profile (drop()); a connection ended
// by the user keeps nothing (clear()).
#ifndef ZVO_KEPTPROFILES_H
#define ZVO_KEPTPROFILES_H

#include "zvodeviceidentity.h"
#include "zvoprofiledocument.h"

#include <QList>
#include <QObject>
#include <QString>

class zvoKeptProfiles : public QObject
{
    Q_OBJECT

public:
    explicit zvoKeptProfiles(zvoModuleProfiles *profiles, QObject *parent = nullptr);

    // The connection to `module` ended; the modified documents stay with
    // their pages. Returns the profile numbers kept.
    QList<int> keep(const zvoDeviceIdentity &module);
    // The user ended the connection (or closed the window): nothing waits.
    void clear();
    // The page of profile `number` was closed: its edits are given up and
    // the next read shows the module's profile.
    void drop(int number);

    QList<int> kept() const { return m_kept; }
    bool isKept(int number) const { return m_kept.contains(number); }
    QString article() const { return m_module.article; }
    zvoDeviceIdentity module() const { return m_module; }
    // The kept profiles are the module's again and wait for its read answers.
    bool isReturning() const { return m_returning; }

    // A module answered: `module` is its identity, article included.
    void moduleIdentified(const zvoDeviceIdentity &module);
    // How a read answer of profile `number` goes into its document.
    zvoModuleProfiles::Contents contentsFor(int number) const;
    // The read answer of profile `number` went into its document.
    void profileRead(int number);

signals:
    // Another module answered: the document of profile `number` of the
    // module that went (`from`) is the caller's now (give it a parent), its
    // page belongs to no module any more.
    void detached(int number, zvoProfileDocument *document, const zvoDeviceIdentity &from);
    // The module is back and every kept profile was read again; `unsaved`
    // (profile numbers) still differ from what the module holds.
    void moduleBack(const QList<int> &unsaved);

private:
    zvoModuleProfiles *m_profiles;
    zvoDeviceIdentity m_module;
    QList<int> m_kept;
    QList<int> m_unread;
    bool m_returning = false;
};

#endif
