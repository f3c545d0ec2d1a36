// Link frames: the frame record, the link state flags, the check value and
// the sending and receiving routines. Plain library: no allocation, no
// toolkit types, every result is an integer.
//
// A frame on the wire is a 7-byte header and 0..58 payload bytes:
//   0  start 0xA0        1  sequence within the message   2  frame flags
//   3  payload length (big-endian, byte 3 always 0)       5  check (big-endian,
//   low 16 bits of the payload's CRC-32)                  7  payload
// The first frame's payload starts with the 4-byte message header
// (12-bit object id, 4-bit command, 16-bit data length).
#ifndef ZVO_SERIAL_FRAME_H
#define ZVO_SERIAL_FRAME_H

#include <stddef.h>
#include <stdint.h>

#define SERIAL_START_BYTE      0xA0u
#define SERIAL_HEADER_SIZE     7u
#define SERIAL_MAX_PAYLOAD     58u
#define SERIAL_FRAME_SIZE      (SERIAL_HEADER_SIZE + SERIAL_MAX_PAYLOAD)
#define SERIAL_MSG_HEADER_SIZE 4u
#define SERIAL_CRC_SEED        0x30082013u

// Frame flag bits (byte 2 of a frame).
#define SERIAL_FRAME_RESET   0x01u  // receiver resets its link state first
#define SERIAL_FRAME_NOACK   0x10u  // no acknowledgement for this data frame
#define SERIAL_FRAME_MORE    0x40u  // another frame of the same message follows
#define SERIAL_FRAME_CONTROL 0x80u  // ACK/NAK control frame

// Link state flag bits (serial_link_flags()).
#define SERIAL_LINK_AWAIT_ACK       0x01u
#define SERIAL_LINK_IN_FRAME        0x02u
#define SERIAL_LINK_PEER_INCOMPLETE 0x04u
#define SERIAL_LINK_NAK_RECEIVED    0x08u

// Control frames: object 4095, command 15, one data byte.
#define SERIAL_CONTROL_OBJECT 0x0FFFu
#define SERIAL_CODE_ACK       1u
#define SERIAL_CODE_NAK       2u

// Events returned by serial_receive().
#define SERIAL_EVENT_NONE    0
#define SERIAL_EVENT_ACK     1
#define SERIAL_EVENT_NAK     2  // NAK received, or a frame with a bad check
#define SERIAL_EVENT_MESSAGE 3  // the last frame of a data message was queued

// One frame as it travels on the wire, in a fixed 65-byte record.
typedef struct _zvo_serial_data_t {
    uint8_t start;
    uint8_t sequence;
    uint8_t flags;
    uint8_t length_hi;   // always 0 on send
    uint8_t length_lo;
    uint8_t check_hi;
    uint8_t check_lo;
    uint8_t payload[SERIAL_MAX_PAYLOAD];
} _zvo_serial_data_t;

struct _zvo_serial_queue_t;
struct _zvo_subscription_t;

// Receives the bytes of the stream that are not part of a frame, in stream
// order: bytes between frames, and the bytes of a header that was abandoned
// (length 0 or above 58). The bytes are only valid during the call.
typedef void (*serial_text_t)(const uint8_t *bytes, size_t length, void *user);

// Receiver and link state of one end of the link. The library keeps one
// process-wide instance; serial_link_use() switches to another one, so a
// single process can hold both ends (tests) or start from a clean slate.
typedef struct _zvo_link_t {
    uint32_t flags;                        // SERIAL_LINK_* bits
    _zvo_serial_data_t frame;              // frame being collected
    uint32_t count;                        // bytes held in frame
    uint32_t chain;                        // seed for the next frame with sequence > 0
    uint8_t discarding;                    // dropping the rest of a message that lost a frame
    struct _zvo_subscription_t *subs;      // installed subscription table or null
    uint16_t sub_count;
    uint32_t time;                         // time counter of the subscription service
    uint32_t naks;                         // NAKs received so far
    uint32_t resets;                       // link resets received so far
    uint32_t acks;                         // ACKs received so far
    serial_text_t text;                    // bytes outside frames go here (may be null)
    void *text_user;
} _zvo_link_t;

// Payload length of a frame record (bytes 3..4).
static inline uint16_t serial_frame_payload_length(const _zvo_serial_data_t *f)
{
    return (uint16_t)(((uint16_t)f->length_hi << 8) | f->length_lo);
}

// Bytes of the frame on the wire (header plus payload, at most 65).
static inline uint16_t serial_frame_wire_size(const _zvo_serial_data_t *f)
{
    uint16_t n = serial_frame_payload_length(f);
    return (uint16_t)(SERIAL_HEADER_SIZE + (n > SERIAL_MAX_PAYLOAD ? SERIAL_MAX_PAYLOAD : n));
}

// Reflected CRC-32 (polynomial 0xEDB88320), continued from seed exactly
// like zlib's crc32(seed, data, length). Length 0 returns the seed.
uint32_t serial_crc32(const uint8_t *data, size_t length, uint32_t seed);

// Cuts a message (object id, command, length data bytes) into frames and
// appends them to queue `queue` (0 data, 1 control) of `tx`. Every frame
// carries `flags`. Returns 1 when queued or when length is 0 (nothing is
// queued), 0 when the queue lacks room for the whole message (nothing is
// queued).
int serial_send(struct _zvo_serial_queue_t *tx, uint8_t flags, uint16_t object_id,
                uint8_t command, uint16_t length, const uint8_t *data, uint8_t queue);

// Number of frames serial_send needs for `length` data bytes.
static inline uint16_t serial_frames_needed(uint16_t length)
{
    return (uint16_t)(((uint32_t)length + SERIAL_MSG_HEADER_SIZE + SERIAL_MAX_PAYLOAD - 1) / SERIAL_MAX_PAYLOAD);
}

// Feeds received bytes through the receiver of the current link. Good data
// frames go to queue 0 of `rx`; the ACK/NAK answers go to queue 1 of `tx`.
// Returns the last SERIAL_EVENT_* met in the chunk.
//
// A start byte begins a frame record; inside a record a start byte is data.
// A header whose length is 0 or above 58 is abandoned without a NAK, a
// whole frame with a bad check is answered with a NAK. In both cases the
// bytes of the record from its next start byte on are read again (a frame
// may begin there: a byte lost in front of it, or text with a 0xA0 in it).
// Bytes outside frames go to the text sink in stream order, in runs: the
// bytes skipped while looking for a start byte and the bytes of abandoned
// headers; the bytes of a frame with a bad check are dropped.
//
// After each completed frame (good or bad) the chunk is zeroed from its start
// through the chunk position reached. A frame with the link-reset flag
// empties all four queues of `rx` and `tx` before it is handled and counts in
// the link's `resets`; a received NAK counts in `naks`, a received ACK in
// `acks`.
int serial_receive(uint8_t *chunk, size_t length, struct _zvo_serial_queue_t *rx,
                   struct _zvo_serial_queue_t *tx);

// Sets the link state flags to 0 and forgets the subscription table.
void serial_link_init(void);

// Clears everything of the current link state but its text sink: flags,
// frame buffer, chain value, counters and subscriptions. A fresh connection
// or a test case starts here.
void serial_link_reset_state(void);

// Where the current link hands the bytes outside frames (null: nowhere).
// The sink must not feed bytes to serial_receive itself.
void serial_link_set_text_sink(serial_text_t sink, void *user);

// serial_queue_get on a transmit pair for the old one-frame pump: taking a
// frame from queue 0 whose flags have neither 0x10 nor 0x80 sets the
// awaiting-ACK flag of the current link. serial_transport_step replaces it.
_zvo_serial_data_t *serial_take_for_send(struct _zvo_serial_queue_t *tx, int peek, uint8_t queue);

// Link state flags of the current link.
uint32_t serial_link_flags(void);
void serial_link_set_flags(uint32_t flags);

// Makes `link` the state used by every serial_* function (null: the
// process-wide default). Returns the previous one.
_zvo_link_t *serial_link_use(_zvo_link_t *link);
_zvo_link_t *serial_link_current(void);

#endif
