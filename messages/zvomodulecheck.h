// What the tool checks of a module before it works with it, and what it makes
// of a profile before it goes to a module, as pure functions: the window's
// message layer and the command line program decide alike.
//
//  - The module's software must be newer than ZVO_MIN_MODULE_VERSION
//    (zvoSoftwareVersion::compatible), and the application version the
//    module requires must not be dated after this tool's release
//    (zvoApplicationTooOld).
//  - A profile goes to a module as the profile page would send it after an
//    import: only the maps the module offers (zvoProfileDocument::mapMaskOf)
//    and only its option switches (zvoScopeProfile).
//  - zvoProfileRefusal names the first thing zvoProfileFit finds that the
//    module cannot take: a map it offers with more points than it holds
//    there, points in a map it does not offer (other than the map's
//    defaults, which every read fills in), a chain too long for a profile
//    message, no points at all, or a point breaking its map's rules or a
//    switch the module lacks (BreaksRules; zvoProfileFit names it).
#ifndef ZVO_MODULECHECK_H
#define ZVO_MODULECHECK_H

#include "profilecapabilities.h"
#include "zvoobjectcodec.h"
#include "zvoprofilecodec.h"

#include <QString>

// This tool's release date as the module's compatibility check compares it.
qint64 zvoOwnReleaseKey();
// The module requires an application released after this one.
bool zvoApplicationTooOld(const zvoRequiredAppVersion &required);

// Whether the start-up exchange reads `object` once the module's object
// list names it: the control panel's values, the capability record and the
// profiles. The window and the module session read the same.
bool zvoReadAtStartUp(quint16 object);

// The profile restricted to the maps and option switches `caps` offers.
zvoProfile zvoScopeProfile(const zvoProfile &profile, const ProfileCapabilities &caps);

// Why the module described by `caps` cannot take `profile` (as read from a
// file, before zvoScopeProfile); empty when it can. English, for the caller
// to translate through zvoProfileRefusalText.
struct zvoProfileRefusal {
    enum Reason { None, TooManyPoints, MapNotOffered, ChainTooLong, NoPoints, BreaksRules };
    Reason reason = None;
    int mapType = 0;     // the map at fault
    int points = 0;      // its points
    int limit = 0;       // the module's limit per map
    bool refused() const { return reason != None; }
};
zvoProfileRefusal zvoCheckProfileForModule(const zvoProfile &profile, const ProfileCapabilities &caps);

// A map's name as the profile pages title it (English source text).
const char *zvoMapName(int type);

#endif
