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
//  - NAK for the frame in flight: the frame is sent again at once (the
//    receiver rolled its chain back, so the repeat passes its check).
//  - No ACK within the time-out: the frame is sent again, and the time-out
//    doubles for each further repeat (see "Time-outs" below).
//  - A later fragment (sequence > 0) that is NAKed after it was repeated may
//    already be part of the peer's chain (its first ACK was lost); the whole
//    message is then sent again from its first frame (sequence 0, fixed seed;
//    the receiver drops the unfinished leftovers).
//  - A message is given up when no ACK came for SERIAL_TRANSPORT_GIVE_UP_MS
//    since its frame in flight was first sent (or since the message's last
//    ACK) and it was sent at least twice (a caller that did not step for
//    that long, a busy program, gets one more try), or when it met max_attempts NAKs without an ACK in between, or
//    when it was restarted from its first frame max_attempts times. The step
//    then reports SERIAL_TX_FAILED with the message's object id and command,
//    and the next message sent carries the link-reset flag in its first
//    frame (only there: on a later fragment it would make the receiver drop
//    the earlier ones), so both ends start afresh. The flag stays on that
//    frame's repeats until the frame is acknowledged.
//
// Time-outs. The module acknowledges a frame on receipt, before it handles
// the message; over a USB serial port the round trip is a few milliseconds,
// but a module may acknowledge late (driver latency, a busy module), and a
// module that writes its flash after a store may not serve the line at all
// for a while. So the time-out follows the measured round trip:
//  - Each frame acknowledged after its first send gives a round-trip sample
//    (send to ACK). The smoothed round trip is srtt += (sample - srtt) / 8,
//    the first sample taken as it is. A frame sent more than once gives no
//    sample (the ACK may answer any of its copies), except the very first
//    one of a link, measured from its first send: an upper bound is better
//    than nothing while a slow module makes every first send time out.
//  - The time-out of a first send is four times the smoothed round trip,
//    never below SERIAL_TRANSPORT_TIMEOUT_MS (25 ms, the fixed time-out of
//    old: a clean, fast line recovers as quickly as before) and never above
//    SERIAL_TRANSPORT_TIMEOUT_MAX_MS, however long the round trip. Each repeat of
//    the same frame after a time-out doubles it, up to
//    SERIAL_TRANSPORT_TIMEOUT_MAX_MS; the doubled time-out stays for the
//    next frames until one is acknowledged after its first send. A slow
//    module is thus not flooded with copies of a frame it will take anyway.
//  - Right after a message that makes the module write its flash (a store,
//    profile or module factory defaults; "peer busy" until the next ACK),
//    the module may not serve the line for a while, and what is sent
//    meanwhile waits in its receive buffer: every early repeat would reach
//    it as a message of its own (a second store, another flash write). So
//    the first frame after such a message waits twice the time the module
//    stayed busy last time (measured send to ACK, halved towards each new
//    measurement, SERIAL_TRANSPORT_TIMEOUT_BUSY_MS / 2 before the first),
//    at most SERIAL_TRANSPORT_TIMEOUT_BUSY_MS, and at least the ordinary
//    time-out.
//  - Giving up goes by time, not by the number of repeats: 3 s without an
//    ACK is far beyond any round trip a working module shows (serial
//    configuration tools commonly allow 1 to 3 s per request), while a user
//    still learns within moments that a message did not get through. Right
//    after a message that makes the module write its flash (a store,
//    profile or module factory defaults) the limit is
//    SERIAL_TRANSPORT_GIVE_UP_BUSY_MS, until the module acknowledges again.
//  - An ACK may answer an earlier copy of a repeated frame; the answers to
//    the later copies then still come. Without sequence numbers in the ACK
//    such a late answer would be taken for the next frame's. So when the ACK
//    of a repeated frame came later after its last copy than the round trip
//    explains (more than twice the smoothed round trip plus 5 ms), the next
//    data frame waits until one answer per further copy has come, at most
//    the spread of the copies plus SERIAL_TRANSPORT_STALE_MARGIN_MS, and
//    never longer than SERIAL_TRANSPORT_TIMEOUT_MAX_MS: an answer that late
//    counts as lost everywhere else too, and a module that was off the line
//    after a store answers the copies it buffered back to back. (Copies of
//    the first frame after a store go out 2.5 s apart: their spread may
//    come close to the give-up time.)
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

// Least time-out for an ACK. A frame and its ACK take well under 2 ms at
// 1 Mbaud and the module acknowledges on receipt, before it handles the
// message. Measured against the emulator over a pseudo-terminal, request to
// ACK takes 0.2 to 2.5 ms; USB serial adds a few milliseconds (1 ms USB
// frames, driver latency). 25 ms is ten times the slowest round trip seen
// on a good line, so a repeat is rare there, and short enough that a lost
// ACK costs less than the clean start-up of a connection. A repeat that was
// not needed is harmless: the receiver drops a repeated fragment's
// leftovers, and the message layer drops an answer whose request was
// answered already.
#define SERIAL_TRANSPORT_TIMEOUT_MS      25u
// Longest time-out of one send, however slow the round trip or however
// often the frame was repeated: a module that acknowledges up to about
// 1.4 s late gets no repeat at all, and a frame lost on such a line is sent
// again well within the give-up time.
#define SERIAL_TRANSPORT_TIMEOUT_MAX_MS  1500u
// Longest time-out of the first frame after a store (see "Time-outs"):
// covers a flash write of up to about 2.4 s without a repeat.
#define SERIAL_TRANSPORT_TIMEOUT_BUSY_MS 2500u
// No ACK this long: the message is given up (see "Time-outs").
#define SERIAL_TRANSPORT_GIVE_UP_MS      3000u
// The same after a store or factory defaults, until the next ACK: writing
// the flash keeps a module off the line for up to a few seconds (all six
// profiles for the module's factory defaults).
#define SERIAL_TRANSPORT_GIVE_UP_BUSY_MS 10000u
// Slack on the wait for late answers to earlier copies of a frame.
#define SERIAL_TRANSPORT_STALE_MARGIN_MS 10u
// NAKs of one message without an ACK in between, and restarts of one
// message from its first frame, before it is given up: a line that damages
// every frame is given up at once instead of being flooded for seconds.
// With one frame in five lost in each direction a message meets 12 NAKs in
// a row about never.
#define SERIAL_TRANSPORT_MAX_ATTEMPTS    12u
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
    uint32_t timeout_ms;           // least time-out, SERIAL_TRANSPORT_TIMEOUT_MS unless changed
    uint32_t timeout_max_ms;       // SERIAL_TRANSPORT_TIMEOUT_MAX_MS unless changed
    uint32_t give_up_ms;           // SERIAL_TRANSPORT_GIVE_UP_MS unless changed
    uint32_t give_up_busy_ms;      // SERIAL_TRANSPORT_GIVE_UP_BUSY_MS unless changed
    uint16_t max_attempts;         // SERIAL_TRANSPORT_MAX_ATTEMPTS unless changed

    // Round trip, kept across serial_transport_reset() (it belongs to the line).
    uint32_t srtt8;                // smoothed round trip in 1/8 ms; 0: no sample yet
    uint8_t backoff;               // doublings of the time-out since the last clean sample
    uint8_t peer_busy;             // a store was acknowledged, no ACK since
    uint32_t busy_ms;              // how long the module stayed busy last (0: not measured)

    // The message at the head of the data queue.
    uint8_t in_flight;             // frame `next` is out and awaits its ACK
    uint16_t next;                 // index of the frame in flight or to be sent next
    uint16_t attempts;             // sends of this message since its last ACK
    uint16_t naked;                // NAKs of this message since its last ACK
    uint16_t copies;               // sends of frame `next` (in this pass)
    uint8_t repeated;              // frame `next` was already sent before (in this pass)
    uint32_t sent_at;              // time of the last send of the frame in flight
    uint32_t first_sent_at;        // time of its first send
    uint32_t quiet_since;          // first send since the message's last ACK
    uint32_t wait_ms;              // time-out of the send in flight
    uint32_t naks_seen;            // link NAK counter when the frame went out
    uint32_t answers_seen;         // link ACK + NAK counters at the last step
    uint16_t stale_left;           // answers to earlier copies still awaited
    uint32_t stale_until;          // ... at most until then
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
    // The message acknowledged whole by the last step that returned
    // SERIAL_TX_DELIVERED (0, 0 when its first frame had no header).
    uint16_t delivered_object;
    uint8_t delivered_command;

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
// as it is; the measured round trip stays.
void serial_transport_reset(_zvo_transport_t *t);

// One pass: writes the control queue, then handles the data message at the
// head of the data queue (ACK, NAK, time-out, next frame). At most one data
// frame goes out per pass. Returns SERIAL_TX_* bits.
int serial_transport_step(_zvo_transport_t *t, uint32_t now_ms);

// The time-out the next first send of a frame would get, in ms.
uint32_t serial_transport_timeout(const _zvo_transport_t *t);

// Nonzero while a data message is queued or in flight, or control frames wait:
// the caller keeps calling serial_transport_step().
int serial_transport_busy(const _zvo_transport_t *t);

// Milliseconds from `now_ms` until the next step has something to do on its
// own (a time-out, a give-up, the end of a hold); 0 when a step is due now,
// 0xFFFFFFFF when nothing waits. It is never longer than one of: the
// time-out of the frame in flight (wait_ms: at most timeout_max_ms, or
// SERIAL_TRANSPORT_TIMEOUT_BUSY_MS for the first frame after a store);
// SERIAL_TRANSPORT_PEER_HOLD_MS while the peer's unfinished message holds
// the next frame or a repeat; timeout_max_ms while late answers to earlier
// copies of the last frame are awaited.
uint32_t serial_transport_due_in(const _zvo_transport_t *t, uint32_t now_ms);

#endif
