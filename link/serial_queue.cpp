/*
 * Keeps two independent ring queues in one structure and reassembles messages from the frames in
 * queue 0. Push, get and the counters reach a queue through ref, which turns the queue number into
 * pointers to that queue's own indices, so a change through them lands in the pair. Equal indices
 * mean empty. Nothing here locks, so calls on one pair must not overlap.
 */
#include "serial_queue.h"

#include <string.h>

namespace {

struct QueueRef {
    _zvo_serial_data_t *storage;
    uint16_t *write;
    uint16_t *read;
    uint16_t capacity;
};

// Refusing a capacity of 0 here is what allows the callers to take remainders by it.
inline bool ref(_zvo_serial_queue_t *p, uint8_t q, QueueRef &r)
{
    if (!p || q > 1)
        return false;
    if (q == 0)
        r = {p->storage0, &p->write0, &p->read0, p->capacity0};
    else
        r = {p->storage1, &p->write1, &p->read1, p->capacity1};
    return r.storage != nullptr && r.capacity > 0;
}

inline uint16_t occupied(uint16_t w, uint16_t r, uint16_t cap)
{
    // Adding the capacity first keeps the difference from going negative after a wrap: capacity 8,
    // write 1, read 6 give 11 - 8 = 3.
    return cap ? (uint16_t)(((uint32_t)cap + w - r) % cap) : 0;
}

} // namespace

void serial_queue_setup(_zvo_serial_queue_t *pair, _zvo_serial_data_t *storage0, uint16_t capacity0,
                        _zvo_serial_data_t *storage1, uint16_t capacity1)
{
    if (!pair)
        return;
    pair->storage0 = storage0;
    pair->capacity0 = storage0 ? capacity0 : 0;
    pair->write0 = pair->read0 = 0;
    pair->storage1 = storage1;
    pair->capacity1 = storage1 ? capacity1 : 0;
    pair->write1 = pair->read1 = 0;
}

int serial_queue_push(_zvo_serial_queue_t *pair, const _zvo_serial_data_t *frame, uint8_t queue)
{
    QueueRef r;
    if (!frame || !ref(pair, queue, r))
        return 0;
    const uint16_t next = (uint16_t)((*r.write + 1u) % r.capacity);
    // Moving write onto read would make a full queue look empty. With capacity 4, read 0 and write
    // 3, next is 0 and the frame is refused.
    if (next == *r.read)
        return 0;
    memcpy(&r.storage[*r.write], frame, sizeof(_zvo_serial_data_t));
    *r.write = next;
    return 1;
}

_zvo_serial_data_t *serial_queue_get(_zvo_serial_queue_t *pair, int peek, uint8_t queue)
{
    QueueRef r;
    if (!ref(pair, queue, r) || *r.write == *r.read)
        return nullptr;
    _zvo_serial_data_t *slot = &r.storage[*r.read];
    if (!peek)
        *r.read = (uint16_t)((*r.read + 1u) % r.capacity);
    return slot;
}

uint16_t serial_queue_count(const _zvo_serial_queue_t *pair, uint8_t queue)
{
    QueueRef r;
    if (!ref(const_cast<_zvo_serial_queue_t *>(pair), queue, r))
        return 0;
    return occupied(*r.write, *r.read, r.capacity);
}

uint16_t serial_queue_free(const _zvo_serial_queue_t *pair, uint8_t queue)
{
    QueueRef r;
    if (!ref(const_cast<_zvo_serial_queue_t *>(pair), queue, r))
        return 0;
    return (uint16_t)(r.capacity - 1u - occupied(*r.write, *r.read, r.capacity));
}

int serial_queue_reset(_zvo_serial_queue_t *pair, uint8_t queue)
{
    if (!pair || queue > 1)
        return 0;
    if (queue == 0)
        pair->write0 = pair->read0 = 0;
    else
        pair->write1 = pair->read1 = 0;
    return 0;
}

uint16_t serial_collect(_zvo_serial_queue_t *rx, uint8_t *buffer, uint16_t size)
{
    // Kept in 32 bits so that the sum compared with size cannot wrap at 65536.
    uint32_t total = 0;
    bool overflow = false;
    for (;;) {
        const _zvo_serial_data_t *f = serial_queue_get(rx, 0, 0);
        if (!f)
            break;
        // The length comes from the frame itself, so it is capped to keep the copy inside the
        // payload array.
        uint16_t n = serial_frame_payload_length(f);
        if (n > SERIAL_MAX_PAYLOAD)
            n = SERIAL_MAX_PAYLOAD;
        // After the first frame that does not fit, nothing more is copied, but the loop goes on
        // removing frames so that the next call starts at a new message.
        if (!overflow && buffer && total + n <= size)
            memcpy(buffer + total, f->payload, n);
        else
            overflow = true;
        total += n;
        if (!(f->flags & SERIAL_FRAME_MORE))
            break;
    }
    return overflow ? (uint16_t)SERIAL_COLLECT_OVERFLOW : (uint16_t)total;
}

int serial_queue_has_message(const _zvo_serial_queue_t *rx)
{
    if (!rx || !rx->storage0 || !rx->capacity0)
        return 0;
    // Looks without removing. serial_collect also stops when the queue runs empty and would return
    // an unfinished message as if it were whole, so this check belongs before it.
    for (uint16_t i = rx->read0; i != rx->write0; i = (uint16_t)((i + 1u) % rx->capacity0))
        if (!(rx->storage0[i].flags & SERIAL_FRAME_MORE))
            return 1;
    return 0;
}
