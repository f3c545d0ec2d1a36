// Fuzz entry for the link library: two link ends, each with its own link
// state, queues, subscription table and transport, driven by a script that
// the input itself is. Every op byte names an end and an action; the bytes
// after it are its arguments:
//   raw chunk    length n (0..96), then n bytes fed to serial_receive
//   deliver      what the other end's transport wrote, in chunks whose
//                lengths follow from one input byte; one byte may be damaged
//   step         time advance (0..765 ms), then serial_transport_step
//   dispatch     serial_dispatch into a 2048-byte or a 4-byte buffer
//   send         flags, object, command, length; data from the input
//   collect      serial_collect into a buffer of 0..79 bytes
//   reset        transport reset, queue reset or link state reset
//   due          serial_transport_due_in / serial_transport_busy, and the
//                longest wait it may report
// Invariants that no input may break end the run with a trap; the
// sanitizers catch reads and writes past a buffer.
#include "fuzz_link.h"

#include "serial_object.h"
#include "serial_transport.h"

#include <stdlib.h>
#include <string.h>

namespace {

#define FUZZ_CHECK(c) do { if (!(c)) abort(); } while (0)

struct Reader {
    const uint8_t *p;
    size_t n;
    bool empty() const { return n == 0; }
    uint8_t byte()
    {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    uint16_t u16() { const uint16_t hi = byte(); return (uint16_t)((hi << 8) | byte()); }
};

const size_t kWire = 8192;

struct End {
    _zvo_link_t link;
    _zvo_serial_data_t rxs[64], txs0[64], txs1[15];
    _zvo_serial_queue_t rx, tx;
    _zvo_subscription_t subs[4];
    _zvo_transport_t t;
    uint8_t out[kWire];   // bytes written by the transport, not yet delivered
    size_t out_len;
    size_t fed;           // bytes given to serial_receive
    size_t text;          // bytes the text sink got
};

int write_out(const uint8_t *bytes, uint16_t length, void *user)
{
    End *e = static_cast<End *>(user);
    FUZZ_CHECK(length >= SERIAL_HEADER_SIZE && length <= SERIAL_FRAME_SIZE);
    if (e->out_len + length > kWire)
        return 0;   // the line is full: a lost frame
    memcpy(e->out + e->out_len, bytes, length);
    e->out_len += length;
    return 1;
}

void count_text(const uint8_t *bytes, size_t length, void *user)
{
    FUZZ_CHECK(bytes && length > 0);
    static_cast<End *>(user)->text += length;
}

int handler(uint8_t *message, void *)
{
    return message[0] ^ message[1];
}

// The module's side: objects that take every command, subscriptions included.
const _zvo_object_t kModuleObjects[] = {
    { 0x104, 25, handler, 0xFFFF },
    { 0x201, 0, handler, 0x3007 },
    { 0x105, 0, nullptr, 0xFFFF },
    { 0, 0, nullptr, 0 },
};

void setup(End *e, int which)
{
    memset(e, 0, sizeof *e);
    serial_queue_setup(&e->rx, e->rxs, 64, nullptr, 0);
    serial_queue_setup(&e->tx, e->txs0, 64, e->txs1, 15);
    serial_link_use(&e->link);
    serial_link_set_text_sink(count_text, e);
    if (which == 1)
        serial_sub_init(4, e->subs);
    serial_transport_init(&e->t, &e->tx, &e->link, write_out, e);
}

void check(const End *e)
{
    FUZZ_CHECK(serial_queue_count(&e->rx, 0) < 64);
    FUZZ_CHECK(serial_queue_count(&e->tx, 0) < 64);
    FUZZ_CHECK(serial_queue_count(&e->tx, 1) < 15);
    FUZZ_CHECK(e->link.count <= SERIAL_FRAME_SIZE);
    FUZZ_CHECK(e->text <= e->fed);   // no byte goes to the sink twice
}

void receive(End *e, uint8_t *chunk, size_t n)
{
    serial_link_use(&e->link);
    e->fed += n;
    const int event = serial_receive(chunk, n, &e->rx, &e->tx);
    FUZZ_CHECK(event >= SERIAL_EVENT_NONE && event <= SERIAL_EVENT_MESSAGE);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static End ends[2];
    // A buffer of exactly 4 bytes, and one of 2048, on the heap: reads past
    // them are caught.
    uint8_t *small = static_cast<uint8_t *>(malloc(4));
    uint8_t *large = static_cast<uint8_t *>(malloc(2048));
    uint8_t *message = static_cast<uint8_t *>(malloc(4000));
    setup(&ends[0], 0);
    setup(&ends[1], 1);
    Reader r{data, size};
    uint32_t now = 0;
    uint8_t chunk[128];

    while (!r.empty()) {
        const uint8_t op = r.byte();
        End *e = &ends[op & 1];
        End *other = &ends[(op & 1) ^ 1];
        switch ((op >> 1) & 7) {
        case 0: {
            const size_t n = r.byte() % 97;
            size_t k = 0;
            while (k < n && !r.empty())
                chunk[k++] = r.byte();
            receive(e, chunk, k);
            break;
        }
        case 1: {
            // The other end's output reaches this end in chunks; one byte of
            // it may be damaged.
            const uint8_t split = r.byte();
            const uint8_t damage = r.byte();
            if (damage && other->out_len)
                other->out[(damage * 131u) % other->out_len] ^= damage;
            size_t at = 0;
            for (uint32_t k = 1; at < other->out_len; ++k) {
                size_t n = split ? (size_t)((split * k * 37u) >> 3) % 70 + 1 : other->out_len - at;
                if (n > other->out_len - at)
                    n = other->out_len - at;
                uint8_t *piece = static_cast<uint8_t *>(malloc(n));
                memcpy(piece, other->out + at, n);
                receive(e, piece, n);
                free(piece);
                at += n;
            }
            other->out_len = 0;
            break;
        }
        case 2: {
            now += (uint32_t)r.byte() * 3u;
            const int events = serial_transport_step(&e->t, now);
            FUZZ_CHECK((events & ~0x0F) == 0);
            if (events & SERIAL_TX_FAILED)
                FUZZ_CHECK(e->t.reset_next);
            // A frame in flight is a frame of the queue (between steps the
            // queue may be emptied under it: the next step forgets it).
            if (e->t.in_flight)
                FUZZ_CHECK(e->t.next < serial_queue_count(&e->tx, 0));
            break;
        }
        case 3: {
            serial_link_use(&e->link);
            const bool tiny = r.byte() & 1;
            const _zvo_object_t *table = (op & 1) ? kModuleObjects : serial_pc_objects;
            serial_dispatch(table, tiny ? small : large, tiny ? 4 : 2048, nullptr, &e->rx);
            break;
        }
        case 4: {
            const uint8_t flags = r.byte() & (SERIAL_FRAME_NOACK | SERIAL_FRAME_RESET | SERIAL_FRAME_CONTROL);
            const uint16_t object = r.u16() & 0x0FFF;
            const uint8_t command = r.byte() & 0x0F;
            const uint16_t length = r.u16() % 4000;
            for (uint16_t i = 0; i < length; ++i)
                message[i] = i < 2048 && !r.empty() ? r.byte() : (uint8_t)i;
            const uint8_t queue = (flags & SERIAL_FRAME_CONTROL) ? 1 : 0;
            serial_send(&e->tx, flags, object, command, length, message, queue);
            break;
        }
        case 5: {
            const uint16_t n = r.byte() % 80;
            const uint16_t got = serial_collect(&e->rx, large, n);
            FUZZ_CHECK(got <= n || got == SERIAL_COLLECT_OVERFLOW);
            break;
        }
        case 6: {
            const uint8_t which = r.byte() % 4;
            serial_link_use(&e->link);
            if (which == 0)
                serial_transport_reset(&e->t);
            else if (which == 1)
                serial_queue_reset(&e->tx, 0);
            else if (which == 2)
                serial_link_reset_state();
            else
                serial_sub_tick(nullptr);
            break;
        }
        default: {
            const uint32_t due = serial_transport_due_in(&e->t, now);
            const int busy = serial_transport_busy(&e->t);
            if (serial_queue_count(&e->tx, 1))
                FUZZ_CHECK(due == 0 && busy);
            if (!busy)
                FUZZ_CHECK(due == 0xFFFFFFFFu || due == 0);
            // The longest a step is not due while something waits: the
            // time-out of the frame in flight (the longest time-out, or
            // the flash write's after a store), the peer's unfinished
            // message (it holds a repeat too), the late answers to earlier
            // copies of a frame.
            if (due != 0xFFFFFFFFu && due != 0) {
                if (e->t.in_flight) {
                    FUZZ_CHECK(due <= e->t.wait_ms || due <= SERIAL_TRANSPORT_PEER_HOLD_MS);
                    FUZZ_CHECK(e->t.wait_ms <= SERIAL_TRANSPORT_TIMEOUT_MAX_MS
                               || (e->t.peer_busy && e->t.wait_ms <= SERIAL_TRANSPORT_TIMEOUT_BUSY_MS));
                } else {
                    FUZZ_CHECK(due <= SERIAL_TRANSPORT_PEER_HOLD_MS || due <= SERIAL_TRANSPORT_TIMEOUT_MAX_MS);
                }
            }
            break;
        }
        }
        check(&ends[0]);
        check(&ends[1]);
    }
    serial_link_use(nullptr);
    free(small);
    free(large);
    free(message);
    return 0;
}
