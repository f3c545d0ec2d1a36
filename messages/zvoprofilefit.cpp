#include "zvoprofilefit.h"

bool zvoOffersMap(const ProfileCapabilities &caps, int type)
{
    switch (type) {
    case zvoMapVolume: return caps.volumeMap();
    case zvoMapRpmTranslation: return caps.rpmTranslationMap();
    case zvoMapIrregularRun: return caps.irregularRunMap();
    case zvoMapSpeedVolume: return caps.speedVolumeMap();
    case zvoMapEngineRoar: return caps.engineRoarMap();
    case zvoMapLoadFluctuation: return caps.loadFluctuationMap();
    case zvoMapThrottleVolume: return caps.throttleVolumeMap();
    default: return false;
    }
}

QList<zvoFitProblem> zvoProfileFit(const zvoProfile &profile, const ProfileCapabilities &caps)
{
    QList<zvoFitProblem> problems;
    const int max = caps.maxPoints();
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type) {
        const QMap<double, double> &map = profile.maps[type];
        if (map.isEmpty())
            continue;
        if (!zvoOffersMap(caps, type)) {
            if (map != zvoProfileDefaultMap(type)) {
                zvoFitProblem p;
                p.kind = zvoFitProblem::MapMissing;
                p.mapType = type;
                problems << p;
            }
            continue;
        }
        if (max > 0 && map.size() > max) {
            zvoFitProblem p;
            p.kind = zvoFitProblem::TooManyPoints;
            p.mapType = type;
            p.points = map.size();
            p.maxPoints = max;
            problems << p;
        }
    }
    const quint8 lacking = profile.optionBits & ~caps.optionBoxes() & 0x0F;
    if (lacking) {
        zvoFitProblem p;
        p.kind = zvoFitProblem::OptionsMissing;
        p.options = lacking;
        problems << p;
    }
    return problems;
}

ProfileCapabilities zvoFileCapabilities()
{
    // Record header 7 bytes; the engine-roar map holds at most
    // kMaxEngineRoarEntries entries, the others share what is left.
    const int header = 7;
    int perPoint = 0;
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        if (type != zvoMapEngineRoar)
            perPoint += zvoProfileEntrySize(type);
    const int left = kMaxProfileChain - 7 * header - kMaxEngineRoarEntries * zvoProfileEntrySize(zvoMapEngineRoar);
    const int max = perPoint > 0 ? left / perPoint : 0;
    ProfileCapabilities caps;
    caps.bytes[0] = 1;
    caps.bytes[1] = 6;
    for (int i : { 2, 3, 4, 10, 11, 12, 13 })
        caps.bytes[i] = 1;
    caps.bytes[7] = quint8(max >> 8);
    caps.bytes[8] = quint8(max);
    caps.bytes[9] = zvoOptionProfileActive | zvoOptionPowerStart1 | zvoOptionPowerStart2 | zvoOptionIrregularIdle;
    return caps;
}
