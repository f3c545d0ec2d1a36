// Sending, receiving and the link state.
#include "serial_object.h"

#include <string.h>

namespace {

_zvo_link_t g_default_link;
_zvo_link_t *g_link = &g_default_link;

inline uint8_t *raw(_zvo_serial_data_t *f) { return reinterpret_cast<uint8_t *>(f); }

void reset_all_queues(_zvo_serial_queue_t *rx, _zvo_serial_queue_t *tx)
{
    serial_queue_reset(rx, 0);
    serial_queue_reset(rx, 1);
    serial_queue_reset(tx, 0);
    serial_queue_reset(tx, 1);
}

// Removes the frames of an unfinished message from the end of receive queue
// 0: everything behind the last frame that ends a message.
void drop_unfinished(_zvo_serial_queue_t *rx)
{
    if (!rx || !rx->storage0 || !rx->capacity0)
        return;
    uint16_t keep = rx->read0;
    for (uint16_t i = rx->read0; i != rx->write0; i = (uint16_t)((i + 1u) % rx->capacity0))
        if (!(rx->storage0[i].flags & SERIAL_FRAME_MORE))
            keep = (uint16_t)((i + 1u) % rx->capacity0);
    rx->write0 = keep;
}

void queue_control(_zvo_serial_queue_t *tx, uint8_t code)
{
    serial_send(tx, SERIAL_FRAME_CONTROL, SERIAL_CONTROL_OBJECT, 15, 1, &code, 1);
}

inline void to_text(const _zvo_link_t *L, const uint8_t *bytes, size_t n)
{
    if (n && L->text)
        L->text(bytes, n, L->text_user);
}

// A payload length that no sent frame has: the header is not a frame's.
// serial_send never makes a frame without payload (the first frame carries
// the message header, a later one at least one data byte). Taking an empty
// one for foreign keeps text that ends in a 0xA0 (UTF-8 "a grave" is C3 A0)
// right in front of a frame whole: that 0xA0 would otherwise read the
// frame's own first bytes as a header with length 0.
inline bool length_is_foreign(uint16_t plen) { return plen == 0 || plen > SERIAL_MAX_PAYLOAD; }

// Bytes that go through the receiver a second time: what followed the first
// start byte of a frame record that turned out not to be a frame. They come
// before the rest of the chunk.
struct Replay {
    uint8_t bytes[SERIAL_FRAME_SIZE];
    size_t at = 0;
    size_t length = 0;
};

// The record in L->frame was no frame (abandoned header, or bad check): the
// bytes from its next start byte on are fed through the receiver again, in
// front of what is still waiting. The bytes before that point go to the text
// sink when `text` is set (an abandoned header), else they are dropped.
void resync(_zvo_link_t *L, bool text, Replay &r)
{
    const uint8_t *buf = raw(&L->frame);
    size_t count = L->count;
    if (count > SERIAL_FRAME_SIZE)
        count = SERIAL_FRAME_SIZE;
    L->count = 0;
    size_t from = count;
    if (count > 1) {
        const void *p = memchr(buf + 1, SERIAL_START_BYTE, count - 1);
        if (p)
            from = (size_t)(static_cast<const uint8_t *>(p) - buf);
    }
    if (text)
        to_text(L, buf, from);
    if (from == count)
        return;
    // The record ended either inside the replayed bytes (then it lies within
    // them and the result is shorter than they were) or in the chunk (then
    // nothing is left to replay): the result always fits in one record.
    const size_t head = count - from;
    size_t rest = r.length - r.at;
    if (head + rest > sizeof r.bytes)
        rest = sizeof r.bytes - head;   // cannot happen; never write past the copy
    memmove(r.bytes + head, r.bytes + r.at, rest);
    memcpy(r.bytes, buf + from, head);
    r.at = 0;
    r.length = head + rest;
}

// Handles the whole frame in L->frame. Returns false for a bad check.
bool take_frame(_zvo_link_t *L, uint16_t plen, _zvo_serial_queue_t *rx, _zvo_serial_queue_t *tx, int &event)
{
    const uint32_t before = L->chain;
    const uint32_t seed = L->frame.sequence == 0 ? SERIAL_CRC_SEED : L->chain;
    const uint32_t result = serial_crc32(L->frame.payload, plen, seed);
    L->chain = result;
    const uint16_t check = (uint16_t)((L->frame.check_hi << 8) | L->frame.check_lo);
    if (check != (uint16_t)result) {
        L->chain = seed;
        queue_control(tx, SERIAL_CODE_NAK);
        event = SERIAL_EVENT_NAK;
        return false;
    }

    const uint8_t fflags = L->frame.flags;
    bool reset = false;
    if (fflags & SERIAL_FRAME_RESET) {
        serial_sub_clear();
        L->flags &= ~(SERIAL_LINK_AWAIT_ACK | SERIAL_LINK_IN_FRAME | SERIAL_LINK_PEER_INCOMPLETE);
        L->discarding = 0;
        reset_all_queues(rx, tx);
        ++L->resets;
        reset = true;
    }

    if (fflags & SERIAL_FRAME_CONTROL) {
        const uint8_t code = L->frame.payload[SERIAL_MSG_HEADER_SIZE];
        if (code == SERIAL_CODE_ACK) {
            L->flags &= ~SERIAL_LINK_AWAIT_ACK;
            ++L->acks;
            event = SERIAL_EVENT_ACK;
        } else if (code == SERIAL_CODE_NAK) {
            L->flags |= SERIAL_LINK_NAK_RECEIVED;
            ++L->naks;
            event = SERIAL_EVENT_NAK;
        }
        L->chain = reset ? result : before;
        return true;
    }

    const bool more = (fflags & SERIAL_FRAME_MORE) != 0;
    if (L->frame.sequence == 0) {
        // A new message: fragments of an unfinished one are dropped, never
        // glued to this one.
        drop_unfinished(rx);
        L->discarding = 0;
    }
    bool complete = false;
    if (!L->discarding) {
        if (serial_queue_push(rx, &L->frame, 0)) {
            complete = !more;
        } else {
            // No room: the message cannot be whole any more.
            drop_unfinished(rx);
            L->discarding = more ? 1 : 0;
        }
    } else if (!more) {
        L->discarding = 0;
    }
    if (!(fflags & SERIAL_FRAME_NOACK))
        queue_control(tx, SERIAL_CODE_ACK);
    if (more) {
        L->flags |= SERIAL_LINK_PEER_INCOMPLETE;
    } else {
        L->flags &= ~SERIAL_LINK_PEER_INCOMPLETE;
        if (complete)
            event = SERIAL_EVENT_MESSAGE;
    }
    return true;
}

} // namespace

_zvo_link_t *serial_link_use(_zvo_link_t *link)
{
    _zvo_link_t *prev = g_link;
    g_link = link ? link : &g_default_link;
    return prev;
}

_zvo_link_t *serial_link_current(void) { return g_link; }

uint32_t serial_link_flags(void) { return g_link->flags; }

void serial_link_set_flags(uint32_t flags) { g_link->flags = flags; }

void serial_link_init(void)
{
    g_link->flags = 0;
    g_link->subs = nullptr;
    g_link->sub_count = 0;
}

void serial_link_reset_state(void)
{
    const serial_text_t text = g_link->text;
    void *const user = g_link->text_user;
    memset(g_link, 0, sizeof(*g_link));
    g_link->text = text;
    g_link->text_user = user;
}

void serial_link_set_text_sink(serial_text_t sink, void *user)
{
    g_link->text = sink;
    g_link->text_user = sink ? user : nullptr;
}

_zvo_serial_data_t *serial_take_for_send(_zvo_serial_queue_t *tx, int peek, uint8_t queue)
{
    _zvo_serial_data_t *f = serial_queue_get(tx, peek, queue);
    if (f && queue == 0 && !(f->flags & (SERIAL_FRAME_NOACK | SERIAL_FRAME_CONTROL)))
        g_link->flags |= SERIAL_LINK_AWAIT_ACK;
    return f;
}

int serial_send(_zvo_serial_queue_t *tx, uint8_t flags, uint16_t object_id, uint8_t command,
                uint16_t length, const uint8_t *data, uint8_t queue)
{
    const uint16_t needed = serial_frames_needed(length);
    if (!tx || queue > 1 || serial_queue_free(tx, queue) < needed)
        return 0;
    if (length == 0)
        return 1;
    if (!data)
        return 0;

    uint32_t seed = SERIAL_CRC_SEED;
    uint8_t sequence = 0;
    uint32_t remaining = length;
    const uint8_t *src = data;
    while (remaining) {
        _zvo_serial_data_t f;
        memset(&f, 0, sizeof f);
        f.start = SERIAL_START_BYTE;
        uint32_t chunk;
        if (remaining > SERIAL_MAX_PAYLOAD) {
            chunk = SERIAL_MAX_PAYLOAD;
            f.flags = (uint8_t)(flags | SERIAL_FRAME_MORE);
        } else {
            chunk = remaining;
            f.flags = flags;
        }
        uint32_t plen;
        if (sequence == 0) {
            f.payload[0] = (uint8_t)(object_id >> 4);
            f.payload[1] = (uint8_t)(((object_id & 0x0Fu) << 4) | (command & 0x0Fu));
            f.payload[2] = (uint8_t)(remaining >> 8);
            f.payload[3] = (uint8_t)remaining;
            if (chunk > SERIAL_MAX_PAYLOAD - SERIAL_MSG_HEADER_SIZE) {
                f.flags |= SERIAL_FRAME_MORE;
                chunk -= SERIAL_MSG_HEADER_SIZE;
            }
            memcpy(f.payload + SERIAL_MSG_HEADER_SIZE, src, chunk);
            plen = chunk + SERIAL_MSG_HEADER_SIZE;
        } else {
            memcpy(f.payload, src, chunk);
            plen = chunk;
        }
        f.length_hi = 0;
        f.length_lo = (uint8_t)plen;
        f.sequence = sequence++;
        const uint32_t crc = serial_crc32(f.payload, plen, seed);
        f.check_hi = (uint8_t)(crc >> 8);
        f.check_lo = (uint8_t)crc;
        seed = crc;
        serial_queue_push(tx, &f, queue);   // room was reserved above
        src += chunk;
        remaining -= chunk;
    }
    return 1;
}


int serial_receive(uint8_t *chunk, size_t length, _zvo_serial_queue_t *rx, _zvo_serial_queue_t *tx)
{
    int event = SERIAL_EVENT_NONE;
    if (!chunk)
        return event;
    _zvo_link_t *L = g_link;
    uint8_t *buf = raw(&L->frame);
    size_t zeroed = 0;   // chunk[0 .. zeroed) is already cleared
    size_t i = 0;        // next byte of the chunk
    Replay again;        // bytes to read once more, before chunk[i..]

    for (;;) {
        const bool replaying = again.at < again.length;
        const uint8_t *src;
        size_t avail;
        if (replaying) {
            src = again.bytes + again.at;
            avail = again.length - again.at;
        } else if (i < length) {
            src = chunk + i;
            avail = length - i;
        } else {
            break;
        }

        size_t used;
        if (!(L->flags & SERIAL_LINK_IN_FRAME)) {
            // Hunting: everything up to the next start byte is text.
            const void *p = memchr(src, SERIAL_START_BYTE, avail);
            used = p ? (size_t)(static_cast<const uint8_t *>(p) - src) : avail;
            to_text(L, src, used);
            if (p) {
                L->flags |= SERIAL_LINK_IN_FRAME;
                memset(&L->frame, 0, sizeof L->frame);
                buf[0] = SERIAL_START_BYTE;
                L->count = 1;
                ++used;
            }
        } else if (L->count == 0 || L->count >= SERIAL_FRAME_SIZE) {
            L->flags &= ~SERIAL_LINK_IN_FRAME;   // no record in progress after all
            L->count = 0;
            continue;
        } else {
            // Collecting: the header first, then the rest of the frame, in
            // bulk. A start byte inside a frame is data.
            uint32_t want = SERIAL_HEADER_SIZE;
            if (L->count >= SERIAL_HEADER_SIZE)
                want += serial_frame_payload_length(&L->frame);   // checked below: at most 58
            used = want - L->count;
            if (used > avail)
                used = avail;
            memcpy(buf + L->count, src, used);
            L->count += (uint32_t)used;
        }
        if (replaying)
            again.at += used;
        else
            i += used;

        if (!(L->flags & SERIAL_LINK_IN_FRAME) || L->count < SERIAL_HEADER_SIZE)
            continue;
        const uint16_t plen = serial_frame_payload_length(&L->frame);
        if (length_is_foreign(plen)) {
            // Abandoned silently (no NAK): most likely text holding a 0xA0.
            L->flags &= ~SERIAL_LINK_IN_FRAME;
            resync(L, true, again);
            continue;
        }
        if (L->count < plen + SERIAL_HEADER_SIZE)
            continue;

        // A whole frame.
        L->flags &= ~SERIAL_LINK_IN_FRAME;
        const bool good = take_frame(L, plen, rx, tx, event);
        memset(chunk + zeroed, 0, i - zeroed);
        zeroed = i;
        if (good)
            L->count = 0;
        else
            resync(L, false, again);   // a frame may start inside the damaged one
    }
    return event;
}
