// Stop-and-wait transport over the transmit queue pair.
#include "serial_transport.h"
#include "serial_object.h"

#include <string.h>

namespace {

inline _zvo_link_t *link_of(const _zvo_transport_t *t)
{
    return t->link ? t->link : serial_link_current();
}

inline uint16_t check_of(const _zvo_serial_data_t *f)
{
    return (uint16_t)((f->check_hi << 8) | f->check_lo);
}

inline bool needs_ack(const _zvo_serial_data_t *f)
{
    return !(f->flags & (SERIAL_FRAME_NOACK | SERIAL_FRAME_CONTROL));
}

// Frame k of the data queue counted from its read index, or null.
const _zvo_serial_data_t *data_frame(const _zvo_serial_queue_t *tx, uint16_t k)
{
    if (k >= serial_queue_count(tx, 0))
        return nullptr;
    return &tx->storage0[(uint16_t)(((uint32_t)tx->read0 + k) % tx->capacity0)];
}

// Removes the first n frames of the data queue.
void drop_frames(_zvo_serial_queue_t *tx, uint16_t n)
{
    const uint16_t count = serial_queue_count(tx, 0);
    if (n > count)
        n = count;
    if (n)
        tx->read0 = (uint16_t)(((uint32_t)tx->read0 + n) % tx->capacity0);
}

// Frames of the message at the head, counted through its last frame from
// frame `from` on; all queued frames when none ends a message.
uint16_t message_frames(const _zvo_serial_queue_t *tx, uint16_t from)
{
    const uint16_t count = serial_queue_count(tx, 0);
    for (uint16_t k = from; k < count; ++k)
        if (!(data_frame(tx, k)->flags & SERIAL_FRAME_MORE))
            return (uint16_t)(k + 1);
    return count;
}

inline bool started(const _zvo_transport_t *t)
{
    return t->in_flight || t->next || t->attempts || t->repeated || t->message_restarts;
}

// The message the transport started is still the one at the head of the
// queue (its owner may have emptied the queue, a link reset surely did).
bool head_valid(const _zvo_transport_t *t)
{
    const _zvo_serial_queue_t *tx = t->tx;
    if (!tx->storage0 || !tx->capacity0 || tx->read0 != t->head || serial_queue_count(tx, 0) <= t->next)
        return false;
    const _zvo_serial_data_t *first = &tx->storage0[tx->read0];
    return first->sequence == 0 && check_of(first) == t->head_check;
}

void forget(_zvo_transport_t *t, _zvo_link_t *L)
{
    if (t->in_flight)
        L->flags &= ~SERIAL_LINK_AWAIT_ACK;
    t->in_flight = 0;
    t->next = 0;
    t->attempts = 0;
    t->repeated = 0;
    t->message_restarts = 0;
}

// Hands one frame to the writer. A write that fails is a frame lost on the
// line: the time-out brings it again.
int put(_zvo_transport_t *t, const _zvo_serial_data_t *f, uint8_t or_flags)
{
    ++t->frames_sent;
    if (!t->write)
        return 0;
    const uint16_t n = serial_frame_wire_size(f);
    int taken;
    if (or_flags) {
        _zvo_serial_data_t copy;
        memcpy(&copy, f, n);
        copy.flags = (uint8_t)(copy.flags | or_flags);
        taken = t->write(reinterpret_cast<const uint8_t *>(&copy), n, t->user);
    } else {
        taken = t->write(reinterpret_cast<const uint8_t *>(f), n, t->user);
    }
    return taken ? SERIAL_TX_WROTE : 0;
}

// Whether the peer's unfinished message holds the data frames back; after
// SERIAL_TRANSPORT_PEER_HOLD_MS of it the flag is cleared.
bool peer_holds(_zvo_transport_t *t, _zvo_link_t *L, uint32_t now)
{
    if (!(L->flags & SERIAL_LINK_PEER_INCOMPLETE)) {
        t->peer_waiting = 0;
        return false;
    }
    if (!t->peer_waiting) {
        t->peer_waiting = 1;
        t->peer_since = now;
        return true;
    }
    if ((uint32_t)(now - t->peer_since) < SERIAL_TRANSPORT_PEER_HOLD_MS)
        return true;
    L->flags &= ~SERIAL_LINK_PEER_INCOMPLETE;
    t->peer_waiting = 0;
    return false;
}

// Milliseconds until the peer hold runs out (0: a step is due to see it).
uint32_t peer_hold_left(const _zvo_transport_t *t, uint32_t now)
{
    if (!t->peer_waiting)
        return 0;
    const uint32_t waited = now - t->peer_since;
    return waited >= SERIAL_TRANSPORT_PEER_HOLD_MS ? 0 : SERIAL_TRANSPORT_PEER_HOLD_MS - waited;
}

int give_up(_zvo_transport_t *t, _zvo_link_t *L)
{
    const _zvo_serial_data_t *first = data_frame(t->tx, 0);
    t->failed_object = 0;
    t->failed_command = 0;
    if (first && first->sequence == 0 && serial_frame_payload_length(first) >= 2) {
        t->failed_object = serial_message_object(first->payload);
        t->failed_command = serial_message_command(first->payload);
    }
    drop_frames(t->tx, message_frames(t->tx, t->next));
    forget(t, L);
    L->flags &= ~SERIAL_LINK_AWAIT_ACK;
    t->reset_next = 1;
    ++t->failures;
    return SERIAL_TX_FAILED;
}

} // namespace

void serial_transport_init(_zvo_transport_t *t, _zvo_serial_queue_t *tx, _zvo_link_t *link,
                           serial_write_t write, void *user)
{
    if (!t)
        return;
    memset(t, 0, sizeof *t);
    t->tx = tx;
    t->link = link;
    t->write = write;
    t->user = user;
    t->timeout_ms = SERIAL_TRANSPORT_TIMEOUT_MS;
    t->max_attempts = SERIAL_TRANSPORT_MAX_ATTEMPTS;
    const _zvo_link_t *L = link_of(t);
    t->naks_seen = L->naks;
    t->resets_seen = L->resets;
}

void serial_transport_reset(_zvo_transport_t *t)
{
    if (!t)
        return;
    _zvo_link_t *L = link_of(t);
    forget(t, L);
    L->flags &= ~SERIAL_LINK_AWAIT_ACK;
    t->reset_next = 0;
    t->peer_waiting = 0;
    t->naks_seen = L->naks;
    t->resets_seen = L->resets;
}

int serial_transport_step(_zvo_transport_t *t, uint32_t now_ms)
{
    if (!t || !t->tx)
        return 0;
    _zvo_serial_queue_t *tx = t->tx;
    _zvo_link_t *L = link_of(t);
    int events = 0;

    // Acknowledgements first, all of them, oldest first.
    while (const _zvo_serial_data_t *f = serial_queue_get(tx, 0, 1))
        events |= put(t, f, 0);

    // A link reset from the peer emptied the queues; an owner may have too.
    if (L->resets != t->resets_seen) {
        t->resets_seen = L->resets;
        forget(t, L);
    }
    if (started(t) && !head_valid(t))
        forget(t, L);

    const bool held = peer_holds(t, L, now_ms);
    if (!data_frame(tx, 0))
        return events;

    if (t->in_flight) {
        const _zvo_serial_data_t *f = data_frame(tx, t->next);
        if (!(L->flags & SERIAL_LINK_AWAIT_ACK)) {
            // Acknowledged.
            t->in_flight = 0;
            t->attempts = 0;
            t->repeated = 0;
            if (t->next == 0 && f->sequence == 0)
                t->reset_next = 0;   // it went out with the reset flag if one was due
            if (!(f->flags & SERIAL_FRAME_MORE)) {
                drop_frames(tx, (uint16_t)(t->next + 1));
                forget(t, L);
                events |= SERIAL_TX_DELIVERED;
            } else {
                ++t->next;
            }
        } else {
            const bool nak = L->naks != t->naks_seen;
            if (!nak && (uint32_t)(now_ms - t->sent_at) < t->timeout_ms)
                return events;   // still waiting
            t->naks_seen = L->naks;
            if (t->attempts >= t->max_attempts)
                return events | give_up(t, L);
            if (nak && t->next > 0 && t->repeated) {
                // The peer may have taken the first send into its chain (its
                // ACK lost): only the message's first frame clears that.
                if (t->message_restarts >= t->max_attempts)
                    return events | give_up(t, L);
                ++t->message_restarts;
                ++t->restarts;
                t->next = 0;
            }
            t->in_flight = 0;
            t->repeated = 1;
        }
    }

    // The next frame of the message at the head: a first send or a repeat.
    if (held)
        return events;
    const _zvo_serial_data_t *f = data_frame(tx, t->next);
    if (!f)
        return events;   // the rest of the message is not queued yet
    if (!started(t)) {
        t->head = tx->read0;
        t->head_check = check_of(f);
    }
    if (!needs_ack(f)) {
        // Written and gone; nobody waits for it.
        events |= put(t, f, 0);
        if (t->next == 0) {
            drop_frames(tx, 1);
            forget(t, L);
        } else if (!(f->flags & SERIAL_FRAME_MORE)) {
            drop_frames(tx, (uint16_t)(t->next + 1));
            forget(t, L);
            events |= SERIAL_TX_DELIVERED;
        } else {
            ++t->next;
        }
        return events;
    }
    const bool reset = t->reset_next && t->next == 0 && f->sequence == 0;
    events |= put(t, f, reset ? SERIAL_FRAME_RESET : 0);
    if (t->repeated) {
        ++t->repeats;
        events |= SERIAL_TX_REPEATED;
    }
    t->in_flight = 1;
    ++t->attempts;
    t->sent_at = now_ms;
    t->naks_seen = L->naks;
    L->flags |= SERIAL_LINK_AWAIT_ACK;
    return events;
}

int serial_transport_busy(const _zvo_transport_t *t)
{
    if (!t || !t->tx)
        return 0;
    return serial_queue_count(t->tx, 1) > 0 || serial_queue_count(t->tx, 0) > 0;
}

uint32_t serial_transport_due_in(const _zvo_transport_t *t, uint32_t now_ms)
{
    const uint32_t never = 0xFFFFFFFFu;
    if (!t || !t->tx)
        return never;
    if (serial_queue_count(t->tx, 1) > 0)
        return 0;
    const _zvo_link_t *L = link_of(t);
    if (L->resets != t->resets_seen || (started(t) && !head_valid(t)))
        return 0;   // the step forgets the message (and its awaiting-ACK flag)
    if (!data_frame(t->tx, 0))
        return never;
    const bool held = (L->flags & SERIAL_LINK_PEER_INCOMPLETE) != 0;
    if (t->in_flight) {
        if (!(L->flags & SERIAL_LINK_AWAIT_ACK) || L->naks != t->naks_seen)
            return 0;   // an answer to handle
        const uint32_t waited = now_ms - t->sent_at;
        if (waited < t->timeout_ms)
            return t->timeout_ms - waited;
        if (t->attempts >= t->max_attempts)
            return 0;   // to be given up
        return held ? peer_hold_left(t, now_ms) : 0;
    }
    if (!data_frame(t->tx, t->next))
        return never;   // waits for the rest of the message from its owner
    return held ? peer_hold_left(t, now_ms) : 0;
}
