// Stop-and-wait transport with recovery, over a caller-owned context.
//
// The transport sends what serial_send() queued on a transmit pair: every
// frame of the control queue (ACK/NAK) at once, and the data frames one at a
// time, each held in flight until its ACK arrives. Time and output are the
// caller's: serial_transport_step() is called with the current time in
// milliseconds, and bytes go out through the write callback of the context.
// The tool and the module emulator run this same code.
//
// Recovery:
//  - NAK for the frame in flight: the frame is sent again (the receiver
//    rolled its chain back, so the repeat passes its check).
//  - No ACK within the time-out: the frame is sent again.
//  - A later fragment (sequence > 0) that is NAKed after it was repeated may
//    already be part of the peer's chain (its first ACK was lost); the whole
//    message is then sent again from its first frame (sequence 0, fixed seed;
//    the receiver drops the unfinished leftovers).
//  - The attempts per message are bounded. When they run out the message is
//    dropped, the step reports SERIAL_TX_FAILED with the message's object id
//    and command, and the next message sent carries the link-reset flag in
//    its first frame (only there: on a later fragment it would make the
//    receiver drop the earlier ones), so both ends start afresh. The flag
//    stays on that frame's repeats until the frame is acknowledged.
//
// Without sequence numbers in the ACK a lost ACK cannot be told from a lost
// frame: a single-frame message (or the last frame of a longer one) whose
// ACK was lost is sent again and reaches the peer twice. The receiving
// program must take a repeated message as harmless (answers are matched to
// requests, writes are idempotent).
//
// The peer-incomplete flag (the peer sent a fragment with more to come)
// holds back every data frame, as the module expects; when it stays set for
// SERIAL_TRANSPORT_PEER_HOLD_MS the transport clears it: a peer that gave up
// a message must not stall this end. Two ends that start long messages at
// the same moment hold each other for that long.
//
// A data message stays in the transmit queue until its last frame is
// acknowledged (frames flagged "no acknowledgement" leave the queue when they
// are written). The queue's frames are read in place; the queue functions
// themselves know nothing of the transport.
//
// Link state: the context names the link state (_zvo_link_t) whose flags and
// counters it reads: awaiting-ACK, peer-incomplete, the NAK and link-reset
// counters that serial_receive() advances. A link reset received from the
// peer empties the queues; the transport notices it and forgets the message
// in flight.
//
// Plain library: no allocation, no toolkit types.
#ifndef ZVO_SERIAL_TRANSPORT_H
#define ZVO_SERIAL_TRANSPORT_H

#include "serial_queue.h"

// Time-out for an ACK. A frame and its ACK take well under 2 ms at 1 Mbaud
// and the module acknowledges on receipt, before it handles the message.
// Measured against the emulator over a pseudo-terminal, request to ACK takes
// 0.2 to 2.5 ms; USB serial adds a few milliseconds (1 ms USB frames, driver
// latency). 25 ms is ten times the slowest round trip seen, so a repeat is
// rare on a good line, and short enough that a lost ACK costs less than the
// clean start-up of a connection (about 40 ms). A repeat that was not needed
// is harmless: the receiver drops a repeated fragment's leftovers, and the
// message layer drops an answer whose request was answered already.
#define SERIAL_TRANSPORT_TIMEOUT_MS   25u
// Sends of a message without an answer before it is given up: the sends
// since its last acknowledged frame (first send and repeats, restarts
// included). The count starts again with every ACK, so a long message on a
// poor line is not given up for the sum of its losses. With one frame in
// five lost in each direction (a send goes unanswered with p = 0.36) a
// frame is given up about five times in a million. A message is also given
// up when it was restarted from its first frame this many times.
#define SERIAL_TRANSPORT_MAX_ATTEMPTS 12u
// A peer that announced more fragments and then went silent holds the data
// queue no longer than this.
#define SERIAL_TRANSPORT_PEER_HOLD_MS 1000u

// Events of serial_transport_step(), a bit mask.
#define SERIAL_TX_WROTE     0x01  // bytes were written
#define SERIAL_TX_DELIVERED 0x02  // a data message was acknowledged whole
#define SERIAL_TX_FAILED    0x04  // a data message was given up (see failed_*)
#define SERIAL_TX_REPEATED  0x08  // a frame was sent again

// Writes `length` bytes; returns nonzero when they were taken.
typedef int (*serial_write_t)(const uint8_t *bytes, uint16_t length, void *user);

typedef struct _zvo_transport_t {
    _zvo_serial_queue_t *tx;       // data queue 0, control queue 1
    _zvo_link_t *link;             // link state read and updated; null: the current one
    serial_write_t write;
    void *user;
    uint32_t timeout_ms;           // SERIAL_TRANSPORT_TIMEOUT_MS unless changed
    uint16_t max_attempts;         // SERIAL_TRANSPORT_MAX_ATTEMPTS unless changed

    // The message at the head of the data queue.
    uint8_t in_flight;             // frame `next` is out and awaits its ACK
    uint16_t next;                 // index of the frame in flight or to be sent next
    uint16_t attempts;             // sends of this message since its last ACK
    uint8_t repeated;              // frame `next` was already sent before (in this pass)
    uint32_t sent_at;              // time of the last send of the frame in flight
    uint32_t naks_seen;            // link NAK counter when the frame went out
    uint32_t resets_seen;          // link reset counter last seen
    uint8_t reset_next;            // the next first frame carries the link-reset flag
    uint8_t peer_waiting;          // peer-incomplete seen at peer_since
    uint32_t peer_since;
    uint16_t head;                 // read index of the started message in the data queue
    uint16_t head_check;           // check of its first frame: recognises the message
    uint16_t message_restarts;     // restarts of the started message

    // The message given up by the last step that returned SERIAL_TX_FAILED.
    uint16_t failed_object;
    uint8_t failed_command;

    // Counters for the curious (emulator status, benchmarks).
    uint32_t frames_sent;
    uint32_t repeats;
    uint32_t restarts;             // messages sent again from their first frame
    uint32_t failures;
} _zvo_transport_t;

// Sets up `t` over `tx` with the write callback; defaults for time-out and
// attempts; nothing in flight.
void serial_transport_init(_zvo_transport_t *t, _zvo_serial_queue_t *tx, _zvo_link_t *link,
                           serial_write_t write, void *user);

// Forgets the message in flight and any pending link reset (a new
// connection, or the queues were emptied by their owner). The queue is left
// as it is.
void serial_transport_reset(_zvo_transport_t *t);

// One pass: writes the control queue, then handles the data message at the
// head of the data queue (ACK, NAK, time-out, next frame). At most one data
// frame goes out per pass. Returns SERIAL_TX_* bits.
int serial_transport_step(_zvo_transport_t *t, uint32_t now_ms);

// Nonzero while a data message is queued or in flight, or control frames wait:
// the caller keeps calling serial_transport_step().
int serial_transport_busy(const _zvo_transport_t *t);

// Milliseconds from `now_ms` until the next step has something to do on its
// own (a time-out); 0 when a step is due now, 0xFFFFFFFF when nothing waits.
uint32_t serial_transport_due_in(const _zvo_transport_t *t, uint32_t now_ms);

#endif
