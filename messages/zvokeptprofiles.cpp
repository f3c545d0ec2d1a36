/*
 * Carries unsaved profile edits over a lost connection. keep() lists them, moduleIdentified()
 * either waits for the same module's reads or hands the documents out, and profileRead() counts
 * the reads down to moduleBack(). For each answer, contentsFor() has to be asked before
 * profileRead(), which takes the number off the waiting list.
 */
#include "zvokeptprofiles.h"

#include <algorithm>

zvoKeptProfiles::zvoKeptProfiles(zvoModuleProfiles *profiles, QObject *parent)
    : QObject(parent)
    , m_profiles(profiles)
{
}

QList<int> zvoKeptProfiles::keep(const zvoDeviceIdentity &module)
{
    // Profiles kept from an earlier loss of the same module stay kept.
    if (!zvoIdentity::isSame(module, m_module))
        m_kept.clear();
    m_module = module;
    for (const zvoProfileDocument *d : m_profiles->modifiedDocuments())
        if (!m_kept.contains(d->number()))
            m_kept << d->number();
    std::sort(m_kept.begin(), m_kept.end());
    // A loss in the middle of a return starts over: m_kept is still complete, so all its profiles
    // are read again.
    m_unread.clear();
    m_returning = false;
    return m_kept;
}

void zvoKeptProfiles::clear()
{
    m_kept.clear();
    m_unread.clear();
    m_returning = false;
}

void zvoKeptProfiles::drop(int number)
{
    m_kept.removeAll(number);
    m_unread.removeAll(number);
    if (m_returning && m_unread.isEmpty() && m_kept.isEmpty())
        m_returning = false;
}

void zvoKeptProfiles::moduleIdentified(const zvoDeviceIdentity &module)
{
    m_unread.clear();
    m_returning = false;
    if (m_kept.isEmpty())
        return;
    if (zvoIdentity::isSame(module, m_module)) {
        m_returning = true;
        m_unread = m_kept;
        return;
    }
    // Works on copies, so slots of detached() already find nothing kept and cannot disturb the
    // loop.
    const QList<int> kept = m_kept;
    const zvoDeviceIdentity from = m_module;
    m_kept.clear();
    for (int number : kept)
        if (zvoProfileDocument *d = m_profiles->release(number))
            emit detached(number, d, from);
}

zvoModuleProfiles::Contents zvoKeptProfiles::contentsFor(int number) const
{
    return m_returning && m_unread.contains(number) ? zvoModuleProfiles::KeepEdits
                                                    : zvoModuleProfiles::ShowModuleContents;
}

void zvoKeptProfiles::profileRead(int number)
{
    // With 2 and 5 kept, reading 2 leaves 5 waiting, a second read of 2 removes nothing, and
    // reading 5 goes on.
    if (!m_returning || !m_unread.removeAll(number) || !m_unread.isEmpty())
        return;
    QList<int> unsaved;
    for (int n : qAsConst(m_kept))
        if (const zvoProfileDocument *d = m_profiles->document(n))
            if (d->isModified())
                unsaved << n;
    m_kept.clear();
    m_returning = false;
    emit moduleBack(unsaved);
}
