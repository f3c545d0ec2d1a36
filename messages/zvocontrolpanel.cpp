/*
 * Turns the module's read answers into lists, texts and values for the views and reports them by
 * signal. Each take method decodes the bytes of one answer, with labels and modes looked up
 * through the coordinator. The car id from the system status picks the drive-select modes, so a
 * status has to be taken before the table. User edits go into the same members the answers fill,
 * so the getters give the edited state.
 */
#include "zvocontrolpanel.h"

#include "listofcarsdataset.h"
#include "zvo_protocol.h"
#include "zvoupdatecoordinator.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPair>

namespace {

// The texts keep the message layer's translation context: the catalogues
// (kept by hand) have them there.
QString layerText(const char *source)
{
    return QCoreApplication::translate("zvoRemoteMessage", source);
}

} // namespace

zvoControlPanel::zvoControlPanel(zvoUpdateCoordinator *update, QObject *parent)
    : QObject(parent)
    , m_update(update)
{
    // Qt needs these types registered before a queued connection can carry them as signal
    // arguments.
    qRegisterMetaType<zvoListEntry>();
    qRegisterMetaType<zvoSystemStatus>();
    qRegisterMetaType<QList<zvoListEntry>>();
}

// ZVO_OBJ_CARS: the cars the module supports, "choose" first.
void zvoControlPanel::takeSupportedCars(const QByteArray &data)
{
    QList<zvoListEntry> cars;
    cars.append({ int(ZVO_CAR_CHOOSE), m_update->shownCarLabel(ZVO_CAR_CHOOSE) });
    for (const quint16 id : zvoDecodeSupportedCars(data).carIds)
        cars.append({ id, m_update->shownCarLabel(id) });
    emit supportedCarsChanged(cars);
}

// ZVO_OBJ_SYSTEM_STATUS: detected car, connections and vehicle signals.
void zvoControlPanel::takeSystemStatus(const QByteArray &data)
{
    m_lastStatus = zvoDecodeStatus(data);
    m_statusKnown = true;
    showSystemStatus();
}

void zvoControlPanel::showSystemStatus()
{
    zvoSystemStatus s;
    const zvoStatusRecord &record = m_lastStatus;
    m_carId = record.carId;
    s.carId = m_carId;
    s.carDetected = m_carId != 0;
    s.carText = s.carDetected ? m_update->shownCarLabel(m_carId) : layerText("No car detected!");
    s.connections = record.connections;
    s.signalBits = record.signalBits;

    // The texts are only marked for translation here; layerText() looks them up on each call, so
    // retranslate() gets them in the new language.
    const struct {
        quint8 bit;
        const char *warning;
    } links[] = {
        { ZVO_CONN_CAN1, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Please check connection to CAN 1<br>") },
        { ZVO_CONN_CAN2, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Please check connection to CAN 2<br>") },
        { ZVO_CONN_ESM, QT_TRANSLATE_NOOP("zvoRemoteMessage", "Please check connection to ESM<br>") },
    };
    for (const auto &l : links)
        if (!record.connected(l.bit))
            s.statusText += layerText(l.warning);
    // Has to be read before the good text goes in, since an empty text means no link was missing.
    // With only CAN 2 missing, the text is that one warning and this is false.
    s.connectionsOk = s.statusText.isEmpty();
    if (s.connectionsOk)
        s.statusText = layerText("Connections ok");
    emit systemStatusChanged(s);
}

void zvoControlPanel::retranslate()
{
    // connectionEnded() leaves the last record in place, so this flag alone keeps an old status
    // from being shown again.
    if (m_statusKnown)
        showSystemStatus();
}

// ZVO_OBJ_DRIVE_SELECT: the drive-select assignment table; the modes to choose from
// are those the car list gives the car detected.
void zvoControlPanel::takeDriveSelectTable(const QByteArray &data)
{
    const QJsonArray modes = selectorModes(m_update->carList(), m_carId);
    // Without modes for the car, the table held so far stays and nothing is reported.
    if (modes.isEmpty())
        return;
    m_selectorModes.clear();
    for (const QJsonValue &v : modes) {
        const QJsonObject mode = v.toObject();
        m_selectorModes.append({ mode.value(QStringLiteral("ID")).toInt(), mode.value(QStringLiteral("Label")).toString() });
    }
    m_selectors.clear();
    for (const quint8 mode : zvoDecodeDriveSelectTable(data).rows)
        m_selectors.append(mode);
    emit driveSelectTableChanged(m_selectors, m_selectorModes);
}

void zvoControlPanel::setSelectorValue(int row, int modeId)
{
    // Only stores the value: repeated modes stay until selectorEdited() or
    // enforceUniqueSelectors() runs.
    if (row >= 0 && row < m_selectors.size())
        m_selectors[row] = modeId;
}

void zvoControlPanel::selectorEdited()
{
    enforceUniqueSelectors();
    emit driveSelectEdited();
}

void zvoControlPanel::clearDriveSelect()
{
    m_selectors.clear();
    m_selectorModes.clear();
}

// The lowest row keeps a repeated mode. With a first mode of id 0, the values 2, 3, 2 become 2, 3,
// 0 and selectorRefused(2, 0, 2) follows. Rows holding 0 are passed over, so they may repeat.
void zvoControlPanel::enforceUniqueSelectors()
{
    const int unassigned = m_selectorModes.isEmpty() ? 0 : m_selectorModes.first().id;
    QMap<int, int> takenBy;   // mode -> the row that holds it
    QList<QPair<int, int>> refused;   // row, the row holding its mode
    QList<int> refusedModes;
    for (int row = 0; row < m_selectors.size(); ++row) {
        int &value = m_selectors[row];
        if (value == 0)
            continue;
        const auto held = takenBy.constFind(value);
        if (held != takenBy.constEnd()) {
            refused.append({ row, held.value() });
            // Kept apart because the next step overwrites the value, and the signal still has to
            // name the refused mode.
            refusedModes.append(value);
            value = unassigned;
        } else {
            takenBy.insert(value, row);
        }
    }
    if (refused.isEmpty())
        return;
    // Sent after the loop and ahead of the refusals, so a slot that handles a refusal already
    // finds the corrected table.
    emit selectorValuesChanged(m_selectors);
    for (int i = 0; i < refused.size(); ++i)
        emit selectorRefused(refused.at(i).first, refused.at(i).second, refusedModes.at(i));
}

// ZVO_OBJ_CC_LEVER and ZVO_OBJ_IGNORE_DS: the two driving options.
void zvoControlPanel::takeOption(int objectId, const QByteArray &data)
{
    const bool on = zvoDecodeOption(data).on;
    // The entry also makes hasOption() true, and setOption() ignores an option until then.
    m_options.insert(objectId, on);
    emit optionChanged(objectId, on);
}

void zvoControlPanel::setOption(int objectId, bool on)
{
    if (!m_options.contains(objectId) || m_options.value(objectId) == on)
        return;
    m_options.insert(objectId, on);
    emit optionChanged(objectId, on);
}

// ZVO_OBJ_ESM: the ESM types the module knows and the one selected.
void zvoControlPanel::takeEsmTypes(const QByteArray &data)
{
    QList<zvoListEntry> types;
    const zvoEsmTypes esm = zvoDecodeEsmTypes(data);
    for (const quint8 id : esm.types)
        types.append({ id, esmLabel(m_update->carList(), id) });
    m_esm = { esm.current, esmLabel(m_update->carList(), esm.current) };
    emit esmTypesChanged(types, esm.current);
}
