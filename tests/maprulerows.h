#pragma once

// Profiles that break one rule of a map or of the module each, and a good
// one, with the reason both front ends give (empty: taken). The window's
// Send (tst_profilefiles) and zvotonwerk-cli write (tst_cli) run the same
// rows: a file page holding the profile in memory, and the file made of it.
// The window's module pages run them too ("Save" of the module's page
// whose document holds the profile, tst_profilefiles): the same reason,
// except that a module's page holds no map the module lacks.

#include "zvoprofilecodec.h"
#include "zvoremotemessage.h"   // zvoProfile as a test column

#include <QString>
#include <QtTest>

namespace mapRuleRows {

inline zvoProfile good()
{
    zvoProfile p;
    p.optionBits = zvoOptionProfileActive;
    p.maps[zvoMapVolume] = { { 800, 30 }, { 4000, 60 }, { 7200, 80 } };
    p.maps[zvoMapRpmTranslation] = { { 800, 800 }, { 7200, 7200 } };
    p.maps[zvoMapIrregularRun] = { { 600, 60 }, { 2500, 0 } };
    p.maps[zvoMapSpeedVolume] = { { 0, 100 }, { 340, 70 } };
    p.maps[zvoMapEngineRoar] = { { 100, 50 }, { 250, 2150 }, { 3000, 0 } };
    p.maps[zvoMapLoadFluctuation] = { { 600, 0 }, { 7200, 0 } };
    p.maps[zvoMapThrottleVolume] = { { 0, 55 }, { 100, 100 } };
    return p;
}

// Columns: the profile, the maps the module offers (bit 1 << type), the
// reason (in English: the maps by the English catalogue's names), the
// reason a module's page gives.
inline void addColumns()
{
    QTest::addColumn<zvoProfile>("profile");
    QTest::addColumn<quint32>("mapsOffered");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("pageReason");
}

inline void addRows()
{
    const quint32 all = 0xFE;
    QTest::newRow("good") << good() << all << QString() << QString();

    zvoProfile loud = good();
    loud.maps[zvoMapVolume][4000] = 500;
    const QString loudReason = "Volume: the point at x 4000 lies outside the map's limits (x 600 to 7200, "
                               "y 0 to 100).";
    QTest::newRow("volume 500 %") << loud << all << loudReason << loudReason;

    zvoProfile wide = good();
    wide.maps[zvoMapVolume].insert(8000, 50);
    const QString wideReason = "Volume: the point at x 8000 lies outside the map's limits (x 600 to 7200, "
                               "y 0 to 100).";
    QTest::newRow("x outside") << wide << all << wideReason << wideReason;

    zvoProfile close = good();
    close.maps[zvoMapVolume].insert(1000, 40);
    close.maps[zvoMapVolume].insert(1000.5, 41);
    const QString closeReason = "Volume: the point at x 1000 and the next lie closer than 1 apart.";
    QTest::newRow("points closer than the spacing") << close << all << closeReason << closeReason;

    zvoProfile moved = good();
    moved.maps[zvoMapSpeedVolume] = { { 10, 100 }, { 340, 70 } };
    // The editor keeps the ends' x; a profile from elsewhere (a module, a
    // file) may have its ends anywhere within the limits, and is taken.
    QTest::newRow("end inside the limits") << moved << all << QString() << QString();

    zvoProfile many = good();
    many.maps[zvoMapEngineRoar].clear();
    for (int i = 0; i < 16; ++i)
        many.maps[zvoMapEngineRoar].insert(100 + 100 * i, 1000);
    const QString manyReason = "Powerstart: 16 points, the module takes at most 15.";
    QTest::newRow("too many points") << many << all << manyReason << manyReason;

    // (a module's page shows, holds and sends only the maps the module has)
    QTest::newRow("map the module lacks") << good() << (all & ~(1u << zvoMapRpmTranslation))
                                          << "rpm translation: the module has no such map." << QString();

    // read, a file without points holds the default maps: those are sent
    QTest::newRow("no points at all") << zvoProfile() << all << QString() << QString();
}

// The profile as a page holds it once the file of `profile` is opened: the
// maps a file without them reads as are their defaults; the rest exactly
// as given (values no file can hold included).
inline zvoProfile asImported(zvoProfile profile)
{
    for (int type = zvoMapTypeFirst; type <= zvoMapTypeLast; ++type)
        if (profile.maps[type].isEmpty())
            profile.maps[type] = zvoProfileDefaultMap(type);
    return profile;
}

} // namespace mapRuleRows
