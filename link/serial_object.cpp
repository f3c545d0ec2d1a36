// Object layer: dispatch, subscriptions, builders, date key.
#include "serial_object.h"

#include <string.h>

// With a null handler in each entry, serial_dispatch on this table answers
// SERIAL_DISPATCH_NO_HANDLER for commands 14 and 15 and SERIAL_DISPATCH_REFUSED for the others.
#define PC_OBJECT(id) { (id), 0, nullptr, 0xC000u }

// The lookup walks entry by entry up to the closing id 0, so the ids need no order, but the
// closing entry has to stay last.
const _zvo_object_t serial_pc_objects[SERIAL_PC_OBJECT_COUNT + 1] = {
    PC_OBJECT(0x001), PC_OBJECT(0x002), PC_OBJECT(0x003), PC_OBJECT(0x005), PC_OBJECT(0x004),
    PC_OBJECT(0x006), PC_OBJECT(0x100), PC_OBJECT(0x101), PC_OBJECT(0x102), PC_OBJECT(0x201),
    PC_OBJECT(0x202), PC_OBJECT(0x203), PC_OBJECT(0x204), PC_OBJECT(0x205), PC_OBJECT(0x206),
    PC_OBJECT(0x104), PC_OBJECT(0x103), PC_OBJECT(0x105), PC_OBJECT(0x106), PC_OBJECT(0x107),
    PC_OBJECT(0x108), PC_OBJECT(0x109), { 0, 0, nullptr, 0 },
};

namespace {

void free_entry(_zvo_subscription_t *e)
{
    e->id = SERIAL_OBJECT_FREE;
    e->handler = nullptr;
    e->interval = 0;
    e->last = 0;
}

// Takes the first free entry without looking for the id elsewhere: adding an id twice fills two
// entries, and serial_sub_remove frees one per call.
int add_entry(uint16_t id, uint16_t interval, serial_handler_t handler)
{
    _zvo_link_t *L = serial_link_current();
    if (!L->subs)
        return SERIAL_DISPATCH_SUB_FULL;
    for (uint16_t i = 0; i < L->sub_count; ++i) {
        _zvo_subscription_t *e = &L->subs[i];
        if (e->id == SERIAL_OBJECT_FREE) {
            e->id = id;
            e->handler = handler;
            e->interval = interval;
            // Counting from 0 rather than from the current time makes the first report due at the
            // next tick when the link's time is already past the interval.
            e->last = 0;
            return SERIAL_DISPATCH_SUB_ADDED;
        }
    }
    return SERIAL_DISPATCH_SUB_FULL;
}

} // namespace

int serial_dispatch(const _zvo_object_t *table, uint8_t *buffer, uint16_t size, void *context,
                    _zvo_serial_queue_t *rx)
{
    const uint16_t n = serial_collect(rx, buffer, size);
    // Tested first because the overflow value 0xFFFF would pass the length check below as a very
    // long message.
    if (n == SERIAL_COLLECT_OVERFLOW)
        return SERIAL_DISPATCH_TOO_LONG;
    if (n < SERIAL_MSG_HEADER_SIZE)
        return SERIAL_DISPATCH_NO_MESSAGE;
    const uint16_t id = serial_message_object(buffer);
    const uint8_t command = serial_message_command(buffer);

    if (!table || table[0].id == SERIAL_OBJECT_END)
        return SERIAL_DISPATCH_UNKNOWN;
    const _zvo_object_t *entry = table;
    while (entry->id != SERIAL_OBJECT_END && entry->id != id)
        ++entry;
    if (entry->id == SERIAL_OBJECT_END)
        return SERIAL_DISPATCH_UNKNOWN;
    if (!(entry->mask & (1u << command)))
        return SERIAL_DISPATCH_REFUSED;
    // Comes before the subscription commands, so an object without a handler cannot be subscribed
    // through a message.
    if (!entry->handler)
        return SERIAL_DISPATCH_NO_HANDLER;

    _zvo_link_t *L = serial_link_current();
    // Without a subscription table, commands 12 and 13 go to the object's handler like the rest.
    if (L->subs && command == SERIAL_CMD_UNSUBSCRIBE)
        return serial_sub_remove(id);
    if (L->subs && command == SERIAL_CMD_SUBSCRIBE) {
        // The interval is optional: bytes 4..5 exist only in a longer message.
        uint16_t interval = 0;
        // High byte first, as serial_send_subscribe writes it: 0x01, 0xF4 give 500.
        if (n >= SERIAL_MSG_HEADER_SIZE + 2 && size >= SERIAL_MSG_HEADER_SIZE + 2)
            interval = (uint16_t)((buffer[4] << 8) | buffer[5]);
        if (interval == 0)
            interval = entry->interval;
        return add_entry(id, interval, entry->handler);
    }
    return entry->handler(buffer, context);
}

void serial_sub_init(uint16_t count, _zvo_subscription_t *table)
{
    _zvo_link_t *L = serial_link_current();
    L->subs = table;
    L->sub_count = table ? count : 0;
    // The caller's storage may hold anything, and a zeroed entry does not count as free, so the
    // entries are marked before the first add.
    serial_sub_clear();
}

void serial_sub_clear(void)
{
    _zvo_link_t *L = serial_link_current();
    if (!L->subs)
        return;
    for (uint16_t i = 0; i < L->sub_count; ++i)
        free_entry(&L->subs[i]);
}

int serial_sub_add(uint16_t object_id, uint16_t interval, serial_handler_t handler)
{
    return add_entry(object_id, interval, handler);
}

int serial_sub_remove(uint16_t object_id)
{
    _zvo_link_t *L = serial_link_current();
    if (!L->subs)
        return SERIAL_DISPATCH_SUB_MISSING;
    for (uint16_t i = 0; i < L->sub_count; ++i) {
        if (L->subs[i].id == object_id) {
            free_entry(&L->subs[i]);
            return SERIAL_DISPATCH_SUB_REMOVED;
        }
    }
    return SERIAL_DISPATCH_SUB_MISSING;
}

void serial_sub_tick(void *context)
{
    _zvo_link_t *L = serial_link_current();
    if (!L->subs)
        return;
    for (uint16_t i = 0; i < L->sub_count; ++i) {
        _zvo_subscription_t *e = &L->subs[i];
        if (e->id == SERIAL_OBJECT_FREE)
            continue;
        // The comparison is strict: with interval 100 and last 1000, time 1100 is not yet due and
        // 1101 is. As last then takes the current time, several missed intervals yield one report.
        if ((uint32_t)(e->interval + e->last) < L->time) {
            e->last = L->time;
            // Id 0x104 gives the bytes 0x10, 0x43. Only these two exist, and only during the call,
            // so a handler must not read a length or payload when the command is
            // SERIAL_CMD_REPORT.
            uint8_t header[2] = { (uint8_t)(e->id >> 4),
                                  (uint8_t)(((e->id & 0x0Fu) << 4) | SERIAL_CMD_REPORT) };
            if (e->handler)
                e->handler(header, context);
        }
    }
}

void serial_sub_set_time(uint32_t time) { serial_link_current()->time = time; }

uint32_t serial_sub_time(void) { return serial_link_current()->time; }

int serial_send_confirm(_zvo_serial_queue_t *tx, uint16_t object_id, uint8_t b0, uint8_t b1, uint8_t b2)
{
    const uint8_t data[3] = { b0, b1, b2 };
    return serial_send(tx, 0, object_id, SERIAL_CMD_CONFIRM, 3, data, 0);
}

int serial_send_subscribe(_zvo_serial_queue_t *tx, uint16_t object_id, uint16_t interval)
{
    const uint8_t data[2] = { (uint8_t)(interval >> 8), (uint8_t)interval };
    return serial_send(tx, 0, object_id, SERIAL_CMD_SUBSCRIBE, 2, data, 0);
}

int serial_send_unsubscribe(_zvo_serial_queue_t *tx, uint16_t object_id)
{
    const uint8_t data[1] = { 0 };
    // The transport writes a frame with this flag once and waits for no ACK.
    return serial_send(tx, SERIAL_FRAME_NOACK, object_id, SERIAL_CMD_UNSUBSCRIBE, 1, data, 0);
}

int64_t serial_date_key(int year, int month, int day)
{
    // 372 is 12 x 31, which keeps keys rising with the date: 31 December adds 403 to its year's
    // base, the following 1 January 404. Differences are not day counts, as months count 31 days.
    return ((int64_t)year + 2000) * 372 + (int64_t)month * 31 + day;
}
