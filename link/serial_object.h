// Object layer: command numbers, object tables, dispatch with its result
// codes, the subscription service, small message builders and the date key.
#ifndef ZVO_SERIAL_OBJECT_H
#define ZVO_SERIAL_OBJECT_H

#include "serial_queue.h"

// Commands (bits 3..0 of message header byte 1).
#define SERIAL_CMD_READ        0
#define SERIAL_CMD_WRITE       1
#define SERIAL_CMD_STORE       2
#define SERIAL_CMD_REPORT      3
#define SERIAL_CMD_DEFAULTS    11
#define SERIAL_CMD_UNSUBSCRIBE 12
#define SERIAL_CMD_SUBSCRIBE   13
#define SERIAL_CMD_CONFIRM     14
#define SERIAL_CMD_RESPONSE    15

#define SERIAL_OBJECT_END  0x0000u  // ends an object table
#define SERIAL_OBJECT_FREE 0x0FFEu  // marks a free subscription entry

// Result codes of serial_dispatch (any other value is a handler's result).
#define SERIAL_DISPATCH_REFUSED      1   // command not accepted for the object
#define SERIAL_DISPATCH_UNKNOWN      2   // unknown object id, or empty table
#define SERIAL_DISPATCH_NO_HANDLER   3   // known object without handler
#define SERIAL_DISPATCH_SUB_ADDED    4
#define SERIAL_DISPATCH_SUB_FULL     5
#define SERIAL_DISPATCH_SUB_REMOVED  7
#define SERIAL_DISPATCH_SUB_MISSING  8
#define SERIAL_DISPATCH_TOO_LONG     9   // message longer than the buffer, dropped whole
#define SERIAL_DISPATCH_NO_MESSAGE   10  // nothing queued, or shorter than a message header

typedef int (*serial_handler_t)(uint8_t *message, void *context);

typedef struct _zvo_object_t {
    uint16_t id;
    uint16_t interval;          // default report interval
    serial_handler_t handler;   // may be null
    uint16_t mask;              // bit n set: command n accepted
} _zvo_object_t;

typedef struct _zvo_subscription_t {
    uint16_t id;                // SERIAL_OBJECT_FREE when free
    serial_handler_t handler;
    uint16_t interval;
    uint32_t last;
} _zvo_subscription_t;

// The PC's object table: 22 objects accepting commands 14 and 15, then 0.
#define SERIAL_PC_OBJECT_COUNT 22
extern const _zvo_object_t serial_pc_objects[SERIAL_PC_OBJECT_COUNT + 1];

// Object id and command of a message buffer.
static inline uint16_t serial_message_object(const uint8_t *m)
{
    return (uint16_t)((((uint16_t)m[0] << 8) | m[1]) >> 4);
}
static inline uint8_t serial_message_command(const uint8_t *m) { return (uint8_t)(m[1] & 0x0F); }
static inline uint16_t serial_message_length(const uint8_t *m)
{
    return (uint16_t)(((uint16_t)m[2] << 8) | m[3]);
}

// Drains one message from `rx` into `buffer` (of `size` bytes), validates
// it against `table` and runs its command. Returns a SERIAL_DISPATCH_* code
// or the handler's result.
int serial_dispatch(const _zvo_object_t *table, uint8_t *buffer, uint16_t size, void *context,
                    _zvo_serial_queue_t *rx);

// Subscription service over a caller-owned table.
void serial_sub_init(uint16_t count, _zvo_subscription_t *table);
void serial_sub_clear(void);
int serial_sub_add(uint16_t object_id, uint16_t interval, serial_handler_t handler);  // 4 or 5
int serial_sub_remove(uint16_t object_id);                                           // 7 or 8
void serial_sub_tick(void *context);
// Time counter that serial_sub_tick compares against; the table's owner advances it.
void serial_sub_set_time(uint32_t time);
uint32_t serial_sub_time(void);

// Message builders on the data queue of `tx`. Return serial_send's result.
int serial_send_confirm(_zvo_serial_queue_t *tx, uint16_t object_id, uint8_t b0, uint8_t b1, uint8_t b2);
int serial_send_subscribe(_zvo_serial_queue_t *tx, uint16_t object_id, uint16_t interval);
int serial_send_unsubscribe(_zvo_serial_queue_t *tx, uint16_t object_id);

// (year + 2000) * 372 + month * 31 + day for a two-digit year.
int64_t serial_date_key(int year, int month, int day);

#endif
