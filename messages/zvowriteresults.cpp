/*
 * Turns the result codes of write confirmations into message boxes, one by one or gathered per
 * group. begin() adds an open entry to m_results per object, collectResult() and collectFailure()
 * complete entries, and finish() builds the joint box and empties the list, so an empty list means
 * that no group is open. The box for a single confirmation is made without touching that list.
 */
#include "zvowriteresults.h"

#include "zvo_protocol.h"

#include <QStringList>

namespace {

// Reads three bytes, so `result` must hold the code and both details.
QString errorText(const uint8_t *result)
{
    return zvoWriteResults::tr("Error on transfer! Errorcode:")
           + QStringLiteral("%1 %2 %3").arg(result[0]).arg(result[1]).arg(result[2]);
}

} // namespace

QString zvoWriteResults::transferTitle()
{
    return tr("Datatransfer to ECU");
}

zvoResultBox zvoWriteResults::transferResult(const uint8_t *result, const QString &title, const QString &text3,
                                             const QString &text5)
{
    zvoResultBox box;
    box.title = title;
    switch (result[0]) {
    case ZVO_RESULT_APPLIED:
        box.shown = true;
        box.text = text3;
        break;
    case ZVO_RESULT_STORED:
        box.shown = true;
        box.text = text5;
        break;
    case ZVO_RESULT_FAILED:
    case ZVO_RESULT_STORE_FAILED:
        box.shown = true;
        box.kind = zvoResultBox::Critical;
        box.text = errorText(result);
        break;
    default:
        break;
    }
    return box;
}

zvoResultBox zvoWriteResults::begin(const QList<int> &objectIds)
{
    // Finishing comes first, as appending to the old entries would mix two groups in one box.
    const zvoResultBox open = finish(false);
    for (int id : objectIds) {
        Result r;
        r.objectId = id;
        m_results.append(r);
    }
    return open;
}

QString zvoWriteResults::label(int objectId)
{
    switch (objectId) {
    case ZVO_OBJ_DRIVE_SELECT:
        return tr("Comfort profile selector");
    case ZVO_OBJ_CC_LEVER:
        return tr("Cruise control stalk");
    case ZVO_OBJ_IGNORE_DS:
        return tr("Ignore drive select");
    default:
        // Pads to three lower-case hex digits: id 42 gives "Object 0x02a".
        return tr("Object 0x%1").arg(objectId, 3, 16, QLatin1Char('0'));
    }
}

bool zvoWriteResults::collectResult(int objectId, const uint8_t *result, const QString &text3, const QString &text5,
                                    zvoResultBox *box)
{
    for (Result &r : m_results) {
        if (r.objectId != objectId)
            continue;
        // A message the module handled twice (a repeated frame) has one result here.
        if (r.done)
            return true;
        r.done = true;
        switch (result[0]) {
        case ZVO_RESULT_APPLIED:
            r.text = text3;
            break;
        case ZVO_RESULT_STORED:
            r.text = text5;
            break;
        // Unlike in transferResult(), a code without its own case counts as a failure, so the
        // entry still completes.
        default:
            r.failed = true;
            r.text = errorText(result);
            break;
        }
        *box = finish(true);
        return true;
    }
    return false;
}

bool zvoWriteResults::collectFailure(int objectId, const QString &text, zvoResultBox *box)
{
    for (Result &r : m_results) {
        // A completed entry is passed over, so a late failure cannot overwrite its result.
        if (r.objectId != objectId || r.done)
            continue;
        r.done = true;
        r.failed = true;
        r.text = text;
        *box = finish(true);
        return true;
    }
    return false;
}

zvoResultBox zvoWriteResults::finish(bool whenComplete)
{
    zvoResultBox box;
    if (m_results.isEmpty())
        return box;
    bool failed = false;
    bool complete = true;
    bool any = false;
    for (const Result &r : m_results) {
        complete = complete && r.done;
        any = any || r.done;
        failed = failed || r.failed;
    }
    if (whenComplete && !complete)
        return box;
    // Copied because the list is emptied here even when no box results.
    const QList<Result> results = m_results;
    m_results.clear();
    if (!any)
        return box;
    QStringList lines;
    for (const Result &r : results) {
        if (!r.done)
            continue;
        // The group's size decides, not the number of results: one result out of two still gets
        // its label.
        lines << (results.size() == 1 ? r.text : tr("%1: %2").arg(label(r.objectId), r.text));
    }
    box.shown = true;
    box.kind = failed ? zvoResultBox::Critical : zvoResultBox::Information;
    box.title = transferTitle();
    box.text = lines.join(QLatin1Char('\n'));
    return box;
}
