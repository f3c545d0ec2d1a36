// Links the link library without Qt and checks a frame round trip.
#include "serial_object.h"

#include <cstdio>
#include <cstring>

// Sends a 100-byte message through one queue, passes its frames as raw bytes to the receiving side
// and compares what is collected there; the exit code is 0 only when everything matches.
int main()
{
    static _zvo_serial_data_t txs0[64], txs1[15], rxs[64];
    _zvo_serial_queue_t tx, rx, peer;
    serial_queue_setup(&tx, txs0, 64, txs1, 15);
    serial_queue_setup(&rx, rxs, 64, nullptr, 0);
    static _zvo_serial_data_t ps0[64], ps1[15];
    serial_queue_setup(&peer, ps0, 64, ps1, 15);
    serial_link_reset_state();

    // Compared with a fixed value, because a round trip within one library cannot show a checksum
    // that is wrong on both sides.
    if (serial_crc32(reinterpret_cast<const uint8_t *>("abc"), 3, SERIAL_CRC_SEED) != 0xB01BF04Bu) {
        std::puts("crc mismatch");
        return 1;
    }
    uint8_t data[100];
    for (int i = 0; i < 100; ++i)
        data[i] = static_cast<uint8_t>(i);
    if (!serial_send(&tx, 0, 0x201, SERIAL_CMD_RESPONSE, 100, data, 0))
        return 1;
    int event = 0;
    while (_zvo_serial_data_t *f = serial_queue_get(&tx, 0, 0)) {
        uint8_t wire[SERIAL_FRAME_SIZE];
        const uint16_t n = serial_frame_wire_size(f);
        std::memcpy(wire, f, n);
        event = serial_receive(wire, n, &rx, &peer);
    }
    uint8_t msg[2048];
    const uint16_t got = serial_collect(&rx, msg, sizeof msg);
    // The event is that of the last frame, 104 is the 100 data bytes plus the 4 before them, and
    // serial_receive must have left two entries in peer's second queue.
    const bool ok = event == SERIAL_EVENT_MESSAGE && got == 104 && serial_message_object(msg) == 0x201
                    && std::memcmp(msg + 4, data, 100) == 0 && serial_queue_count(&peer, 1) == 2;
    std::puts(ok ? "link library without Qt: ok" : "link library without Qt: FAILED");
    return ok ? 0 : 1;
}
