/*
 * Decides by release date whether this tool is recent enough for a module, and matches profiles
 * against a module's capabilities. A profile is either cut down to what the module offers or
 * checked for the first reason to refuse it. The functions keep no state, so they can be called in
 * any order.
 */
#include "zvomodulecheck.h"

#include "zvo_version.h"
#include "zvoprofiledocument.h"
#include "zvoprofilefit.h"

#include "serial_object.h"

qint64 zvoOwnReleaseKey()
{
    // The key takes years counted from 2000, so 2016 goes in as 16.
    return serial_date_key(ZVO_RELEASE_YEAR - 2000, ZVO_RELEASE_MONTH, ZVO_RELEASE_DAY);
}

bool zvoApplicationTooOld(const zvoRequiredAppVersion &required)
{
    // Strictly greater: a required release of the same date as this one is accepted.
    return required.dateKey() > zvoOwnReleaseKey();
}

zvoProfile zvoScopeProfile(const zvoProfile &profile, const ProfileCapabilities &caps)
{
    const quint32 maps = zvoProfileDocument::mapMaskOf(caps);
    zvoProfile p;
    // Bit n of the mask stands for map type n; a map whose bit is clear stays empty in the result.
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        if (maps & (1u << type))
            p.maps[type] = profile.maps[type];
    p.optionBits = profile.optionBits & caps.optionBoxes();
    return p;
}

zvoProfileRefusal zvoCheckProfileForModule(const zvoProfile &profile, const ProfileCapabilities &caps)
{
    zvoProfileRefusal r;
    const QList<zvoFitProblem> problems = zvoProfileFit(profile, caps);
    if (problems.isEmpty())
        return r;
    // Only the first problem is reported, so a profile with several faults may be refused again
    // for the next one.
    const zvoFitProblem &p = problems.first();
    r.mapType = p.mapType;
    // The index is clamped to stay inside the maps, while r.mapType keeps the value as reported.
    r.points = profile.maps[qBound(0, p.mapType, zvoMapTypeLast)].size();
    switch (p.kind) {
    case zvoFitProblem::MapMissing: r.reason = zvoProfileRefusal::MapNotOffered; break;
    case zvoFitProblem::TooManyPoints:
        r.reason = zvoProfileRefusal::TooManyPoints;
        r.limit = p.maxPoints;
        break;
    case zvoFitProblem::TooLong: r.reason = zvoProfileRefusal::ChainTooLong; break;
    case zvoFitProblem::NoPoints: r.reason = zvoProfileRefusal::NoPoints; break;
    default: r.reason = zvoProfileRefusal::BreaksRules; break;
    }
    return r;
}

const char *zvoMapName(int type)
{
    switch (type) {
    case zvoMapVolume: return "volume";
    case zvoMapRpmTranslation: return "rpm translation";
    case zvoMapIrregularRun: return "irregular run";
    case zvoMapSpeedVolume: return "speed-dependent volume";
    case zvoMapEngineRoar: return "engine roar";
    case zvoMapLoadFluctuation: return "load fluctuation";
    case zvoMapThrottleVolume: return "throttle-dependent volume";
    default: return "unknown";
    }
}

bool zvoReadAtStartUp(quint16 object)
{
    // The session waits for the answer to each listed object accepted here before start-up
    // completes, so an added object prolongs the exchange. The version objects are absent because
    // they are read before the list arrives.
    switch (object) {
    case ZVO_OBJ_CAPABILITIES: case ZVO_OBJ_ACTIVE_PROFILE: case ZVO_OBJ_CARS: case ZVO_OBJ_SYSTEM_STATUS:
    case ZVO_OBJ_DRIVE_SELECT: case ZVO_OBJ_CC_LEVER: case ZVO_OBJ_ESM: case ZVO_OBJ_IGNORE_DS:
        return true;
    default:
        return zvoIsProfileObject(object);
    }
}
