#ifndef ZVO_PROFILECAPABILITIES_H
#define ZVO_PROFILECAPABILITIES_H

#include <QMetaType>
#include <QtGlobal>

// Copy of the module's profile-capabilities record (ZVO_OBJ_CAPABILITIES): which
// maps and option switches the profiles offer and the point limit per map.
struct ProfileCapabilities {
    quint8 bytes[14] = {};

    bool valid() const { return bytes[0] == 1; }
    bool volumeMap() const { return bytes[2] != 0; }
    bool irregularRunMap() const { return bytes[3] != 0; }
    bool rpmTranslationMap() const { return bytes[4] != 0; }
    qint16 maxPoints() const { return qint16((bytes[7] << 8) | bytes[8]); }
    quint8 optionBoxes() const { return bytes[9]; }
    bool speedVolumeMap() const { return bytes[10] != 0; }
    bool engineRoarMap() const { return bytes[11] != 0; }
    bool loadFluctuationMap() const { return bytes[12] != 0; }
    bool throttleVolumeMap() const { return bytes[13] != 0; }
};
static_assert(sizeof(ProfileCapabilities) == 14, "the record is 14 bytes");
Q_DECLARE_METATYPE(ProfileCapabilities)

#endif
