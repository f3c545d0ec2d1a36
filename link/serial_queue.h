// Frame queues: a pair of fixed-size ring queues of frame records whose
// storage belongs to the caller. One slot always stays free, so a queue of
// capacity c holds at most c - 1 frames. The queues know nothing of the link
// state (serial_take_for_send, which sets a link flag, is in serial_frame.h).
#ifndef ZVO_SERIAL_QUEUE_H
#define ZVO_SERIAL_QUEUE_H

#include "serial_frame.h"

typedef struct _zvo_serial_queue_t {
    _zvo_serial_data_t *storage0;
    uint16_t write0;
    uint16_t read0;
    uint16_t capacity0;
    _zvo_serial_data_t *storage1;   // may be null: queue 1 not used
    uint16_t write1;
    uint16_t read1;
    uint16_t capacity1;
} _zvo_serial_queue_t;

// Returned by serial_collect for a message longer than the buffer.
#define SERIAL_COLLECT_OVERFLOW 0xFFFFu

// Sets up a pair over caller storage (storage1 may be null with capacity 0).
void serial_queue_setup(_zvo_serial_queue_t *pair, _zvo_serial_data_t *storage0, uint16_t capacity0,
                        _zvo_serial_data_t *storage1, uint16_t capacity1);

// Copies `frame` into the queue. Returns 1, or 0 when the queue is full or
// has no storage (nothing changes).
int serial_queue_push(_zvo_serial_queue_t *pair, const _zvo_serial_data_t *frame, uint8_t queue);

// Oldest frame of the queue or null when empty. Unless `peek` is set the
// frame is removed. The slot stays valid until the next push into the queue.
_zvo_serial_data_t *serial_queue_get(_zvo_serial_queue_t *pair, int peek, uint8_t queue);

// Occupied slots, and slots still free (capacity - 1 - occupied).
uint16_t serial_queue_count(const _zvo_serial_queue_t *pair, uint8_t queue);
uint16_t serial_queue_free(const _zvo_serial_queue_t *pair, uint8_t queue);

// Empties the queue. Returns 0.
int serial_queue_reset(_zvo_serial_queue_t *pair, uint8_t queue);

// Drains the next message from queue 0 of `rx` into `buffer` (the first
// frame's payload with the message header, then the payloads of the later
// frames, up to the first frame without the more-fragments bit). Returns the
// number of bytes written, 0 for an empty queue. A message longer than
// `size` is taken from the queue whole, nothing is written past `size`, and
// SERIAL_COLLECT_OVERFLOW is returned.
uint16_t serial_collect(_zvo_serial_queue_t *rx, uint8_t *buffer, uint16_t size);

// 1 when queue 0 of `rx` holds at least one complete message.
int serial_queue_has_message(const _zvo_serial_queue_t *rx);

#endif
