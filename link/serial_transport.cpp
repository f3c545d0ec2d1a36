// Stop-and-wait transport over the transmit queue pair.
#include "serial_transport.h"
#include "serial_object.h"
#include "zvo_protocol.h"

#include <string.h>

namespace {

// Largest step up of a round-trip sample over the smoothed round trip (and of
// a busy-time sample over twice the last busy time): a single long sample,
// often a caller that stood still rather than a slow module, moves the
// time-out up by 25 ms at most; a round trip that stays long is learned
// over a few dozen frames, and the doubling of the time-out on repeats
// covers the meantime.
const uint32_t kSampleStepMs = 50u;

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

inline uint32_t srtt_ms(const _zvo_transport_t *t) { return t->srtt8 / 8u; }

// The longest time-out of one send (timeout_ms when an owner set it above
// timeout_max_ms): also the longest wait for late answers to earlier copies.
inline uint32_t longest_wait(const _zvo_transport_t *t)
{
    return t->timeout_max_ms > t->timeout_ms ? t->timeout_max_ms : t->timeout_ms;
}

// The time-out of a first send: four times the smoothed round trip, at
// least timeout_ms, doubled for every repeat since the last clean sample,
// at most the longest time-out. A long round trip does not lift that cap: a
// single first sample taken as it is (a caller that stood still on the
// link's first frame) must not make every frame wait seconds for its ACK.
uint32_t current_wait(const _zvo_transport_t *t)
{
    const uint32_t cap = longest_wait(t);
    uint32_t w = t->srtt8 / 2u;   // 4 x srtt
    if (w < t->timeout_ms)
        w = t->timeout_ms;
    for (uint8_t k = 0; k < t->backoff && w < cap; ++k)
        w *= 2u;
    return w < cap ? w : cap;
}

// The time-out of the frame sent now: after a store, long enough for the
// module's flash write.
uint32_t send_wait(const _zvo_transport_t *t)
{
    const uint32_t w = current_wait(t);
    if (!t->peer_busy)
        return w;
    uint32_t busy = t->busy_ms ? 2u * t->busy_ms : SERIAL_TRANSPORT_TIMEOUT_BUSY_MS;
    if (busy > SERIAL_TRANSPORT_TIMEOUT_BUSY_MS)
        busy = SERIAL_TRANSPORT_TIMEOUT_BUSY_MS;
    return busy > w ? busy : w;
}

// The time-out of a first send without doublings.
uint32_t base_wait(const _zvo_transport_t *t)
{
    uint32_t w = t->srtt8 / 2u;
    if (w < t->timeout_ms)
        w = t->timeout_ms;
    return w < longest_wait(t) ? w : longest_wait(t);
}

inline uint32_t give_up_limit(const _zvo_transport_t *t)
{
    return t->peer_busy ? t->give_up_busy_ms : t->give_up_ms;
}

void take_sample(_zvo_transport_t *t, uint32_t sample)
{
    if (sample > 60000u)
        sample = 60000u;
    if (!t->srtt8) {
        t->srtt8 = sample * 8u + 1u;   // never 0 once measured
        return;
    }
    // One long sample moves the estimate up by a few ms at most: a caller
    // that stood still (a busy program) makes the ACK look late, and must
    // not make every later repeat wait long.
    if (sample > srtt_ms(t) + kSampleStepMs)
        sample = srtt_ms(t) + kSampleStepMs;
    t->srtt8 = t->srtt8 - t->srtt8 / 8u + sample;
}

// The frame in flight was acknowledged at `now`: round-trip sample, and the
// wait for late answers to its earlier copies.
void acknowledged(_zvo_transport_t *t, uint32_t now)
{
    const uint32_t since_first = now - t->first_sent_at;
    const uint32_t since_last = now - t->sent_at;
    // An ACK of a repeated frame that came later after the last copy than
    // the round trip explains answers an earlier copy: the peer was slow,
    // not the copies lost.
    const bool late = t->copies > 1 && since_last > 2u * srtt_ms(t) + 5u;
    if (t->copies <= 1) {
        take_sample(t, since_first);
        t->backoff = 0;
    } else {
        if (late) {
            // A peer that answers a frame d after it came answers the last
            // copy by sent_at + d. The ACK just in answers one of the
            // copies, the first at the earliest, so d <= now - first_sent_at
            // and the last answer is due within the spread of the copies
            // after now; and, as the last copy went out before now, within
            // d. An answer later than the longest time-out is one this end
            // takes for lost anyway (it would have sent the frame again),
            // and a peer that was off the line (writing its flash) answers
            // the copies it buffered meanwhile back to back. So the wait is
            // the spread, at most the longest time-out: copies spread over
            // seconds after a store, or by a caller that stood still
            // between its steps, never hold the next frame longer.
            uint32_t wait = (t->sent_at - t->first_sent_at) + SERIAL_TRANSPORT_STALE_MARGIN_MS;
            if (wait > longest_wait(t))
                wait = longest_wait(t);
            t->stale_left = (uint16_t)(t->copies - 1u);
            t->stale_until = now + wait;
        }
        if (!t->srtt8)
            take_sample(t, since_first);
    }
    if (t->peer_busy) {
        // How long the module was off the line after the store; not known
        // when the first copies were lost.
        if (t->copies <= 1 || late) {
            uint32_t busy = since_first > 60000u ? 60000u : since_first;
            if (t->busy_ms && busy > 2u * t->busy_ms + kSampleStepMs)
                busy = 2u * t->busy_ms + kSampleStepMs;
            t->busy_ms = t->busy_ms ? (t->busy_ms + busy + 1u) / 2u : busy + 1u;
        }
        t->peer_busy = 0;
    }
}

// A message after which the module writes its flash.
bool makes_peer_busy(const _zvo_serial_data_t *first)
{
    if (!first || first->sequence != 0 || serial_frame_payload_length(first) < 2)
        return false;
    const uint8_t command = serial_message_command(first->payload);
    return command == SERIAL_CMD_STORE || command == SERIAL_CMD_DEFAULTS
           || (serial_message_object(first->payload) == ZVO_OBJ_FACTORY_DEFAULTS && command == SERIAL_CMD_WRITE);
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
    t->naked = 0;
    t->copies = 0;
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
    t->backoff = 0;   // both ends start afresh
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
    t->timeout_max_ms = SERIAL_TRANSPORT_TIMEOUT_MAX_MS;
    t->give_up_ms = SERIAL_TRANSPORT_GIVE_UP_MS;
    t->give_up_busy_ms = SERIAL_TRANSPORT_GIVE_UP_BUSY_MS;
    t->max_attempts = SERIAL_TRANSPORT_MAX_ATTEMPTS;
    const _zvo_link_t *L = link_of(t);
    t->naks_seen = L->naks;
    t->resets_seen = L->resets;
    t->answers_seen = L->acks + L->naks;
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
    t->stale_left = 0;
    t->naks_seen = L->naks;
    t->resets_seen = L->resets;
    t->answers_seen = L->acks + L->naks;
}

uint32_t serial_transport_timeout(const _zvo_transport_t *t)
{
    return t ? current_wait(t) : SERIAL_TRANSPORT_TIMEOUT_MS;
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

    // ACKs and NAKs that came since the last step. While nothing is in
    // flight they are late answers to earlier copies of the last frame.
    const uint32_t answers = L->acks + L->naks;
    uint32_t fresh = answers - t->answers_seen;
    t->answers_seen = answers;
    if (t->stale_left && !t->in_flight) {
        t->stale_left = fresh >= t->stale_left ? 0 : (uint16_t)(t->stale_left - fresh);
        fresh = 0;
        if ((int32_t)(now_ms - t->stale_until) >= 0)
            t->stale_left = 0;
    }

    const bool held = peer_holds(t, L, now_ms);
    if (!data_frame(tx, 0))
        return events;

    if (t->in_flight) {
        const _zvo_serial_data_t *f = data_frame(tx, t->next);
        if (!(L->flags & SERIAL_LINK_AWAIT_ACK)) {
            // Acknowledged.
            acknowledged(t, now_ms);
            if (t->stale_left && fresh > 1) {
                // Late answers that came together with the ACK.
                t->stale_left = fresh - 1 >= t->stale_left ? 0 : (uint16_t)(t->stale_left - (fresh - 1));
            }
            t->in_flight = 0;
            t->attempts = 0;
            t->naked = 0;
            t->copies = 0;
            t->repeated = 0;
            if (t->next == 0 && f->sequence == 0)
                t->reset_next = 0;   // it went out with the reset flag if one was due
            if (!(f->flags & SERIAL_FRAME_MORE)) {
                const _zvo_serial_data_t *first = data_frame(tx, 0);
                t->delivered_object = 0;
                t->delivered_command = 0;
                if (first->sequence == 0 && serial_frame_payload_length(first) >= 2) {
                    t->delivered_object = serial_message_object(first->payload);
                    t->delivered_command = serial_message_command(first->payload);
                }
                if (makes_peer_busy(first))
                    t->peer_busy = 1;
                drop_frames(tx, (uint16_t)(t->next + 1));
                forget(t, L);
                events |= SERIAL_TX_DELIVERED;
            } else {
                ++t->next;
            }
        } else {
            const bool nak = L->naks != t->naks_seen;
            // Given up only after a repeat: a program that stood still
            // (a busy event loop) must not give up a frame it sent once.
            const bool overdue = (uint32_t)(now_ms - t->quiet_since) >= give_up_limit(t) && t->attempts >= 2
                                 && (uint32_t)(now_ms - t->sent_at) >= base_wait(t);
            if (!nak && !overdue && (uint32_t)(now_ms - t->sent_at) < t->wait_ms)
                return events;   // still waiting
            t->naks_seen = L->naks;
            if (overdue)
                return events | give_up(t, L);
            if (nak) {
                if (++t->naked >= t->max_attempts)
                    return events | give_up(t, L);
            } else if (current_wait(t) < longest_wait(t) && t->backoff < 31) {
                ++t->backoff;   // a time-out: wait longer for the repeat
            }
            if (nak && t->next > 0 && t->repeated) {
                // The peer may have taken the first send into its chain (its
                // ACK lost): only the message's first frame clears that.
                if (t->message_restarts >= t->max_attempts)
                    return events | give_up(t, L);
                ++t->message_restarts;
                ++t->restarts;
                t->next = 0;
                t->copies = 0;
            }
            t->in_flight = 0;
            t->repeated = 1;
        }
    }

    // The next frame of the message at the head: a first send or a repeat.
    if (held || t->stale_left)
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
    if (!t->copies)
        t->first_sent_at = now_ms;
    ++t->copies;
    if (!t->attempts)
        t->quiet_since = now_ms;
    t->in_flight = 1;
    ++t->attempts;
    t->sent_at = now_ms;
    t->wait_ms = send_wait(t);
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
        const uint32_t quiet = now_ms - t->quiet_since;
        const uint32_t limit = give_up_limit(t);
        if (quiet >= limit) {
            // to be given up, or repeated once first
            const uint32_t least = t->attempts >= 2 ? base_wait(t) : 0;
            return waited >= least ? 0 : least - waited;
        }
        if (waited < t->wait_ms) {
            const uint32_t to_repeat = t->wait_ms - waited;
            const uint32_t to_give_up = limit - quiet;
            return to_repeat < to_give_up ? to_repeat : to_give_up;
        }
        return held ? peer_hold_left(t, now_ms) : 0;
    }
    if (!data_frame(t->tx, t->next))
        return never;   // waits for the rest of the message from its owner
    if (held)
        return peer_hold_left(t, now_ms);
    if (t->stale_left) {
        if (L->acks + L->naks != t->answers_seen)
            return 0;   // answers to count
        const int32_t left = (int32_t)(t->stale_until - now_ms);
        return left > 0 ? (uint32_t)left : 0;
    }
    return 0;
}
