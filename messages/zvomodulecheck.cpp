#include "zvomodulecheck.h"

#include "zvo_version.h"
#include "zvoprofiledocument.h"

#include "serial_object.h"

qint64 zvoOwnReleaseKey()
{
    return serial_date_key(ZVO_RELEASE_YEAR - 2000, ZVO_RELEASE_MONTH, ZVO_RELEASE_DAY);
}

bool zvoApplicationTooOld(const zvoRequiredAppVersion &required)
{
    return required.dateKey() > zvoOwnReleaseKey();
}

zvoProfile zvoScopeProfile(const zvoProfile &profile, const ProfileCapabilities &caps)
{
    const quint32 maps = zvoProfileDocument::mapMaskOf(caps);
    zvoProfile p;
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        if (maps & (1u << type))
            p.maps[type] = profile.maps[type];
    p.optionBits = profile.optionBits & caps.optionBoxes();
    return p;
}

zvoProfileRefusal zvoCheckProfileForModule(const zvoProfile &profile, const ProfileCapabilities &caps)
{
    zvoProfileRefusal r;
    const quint32 maps = zvoProfileDocument::mapMaskOf(caps);
    const int limit = caps.maxPoints();
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type) {
        const QMap<double, double> &map = profile.maps[type];
        if (!(maps & (1u << type))) {
            // Every read fills the maps 4 to 7 with their defaults: those
            // are no content of the file's own.
            if (!map.isEmpty() && map != zvoProfileDefaultMap(type)) {
                r.reason = zvoProfileRefusal::MapNotOffered;
                r.mapType = type;
                r.points = map.size();
                return r;
            }
            continue;
        }
        if (limit > 0 && map.size() > limit) {
            r.reason = zvoProfileRefusal::TooManyPoints;
            r.mapType = type;
            r.points = map.size();
            r.limit = limit;
            return r;
        }
    }
    QByteArray chain;
    if (!zvoBuildProfileChain(zvoScopeProfile(profile, caps), chain)) {
        r.reason = zvoProfileRefusal::ChainTooLong;
        return r;
    }
    if (chain.isEmpty())
        r.reason = zvoProfileRefusal::NoPoints;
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
