// A clean link end for each test case: fresh state, empty queues with the
// program's capacities, and helpers to move frames onto the wire.
#ifndef ZVO_TEST_LINKFIXTURE_H
#define ZVO_TEST_LINKFIXTURE_H

#include "serial_object.h"

#include <QByteArray>
#include <QVector>
#include <cstring>

struct LinkEnd {
    _zvo_serial_data_t rxStore[64];
    _zvo_serial_data_t txStore0[64];
    _zvo_serial_data_t txStore1[15];
    _zvo_serial_queue_t rx;
    _zvo_serial_queue_t tx;
    _zvo_link_t state;

    LinkEnd()
    {
        std::memset(rxStore, 0, sizeof rxStore);
        serial_queue_setup(&rx, rxStore, 64, nullptr, 0);
        serial_queue_setup(&tx, txStore0, 64, txStore1, 15);
        std::memset(&state, 0, sizeof state);
        previous = serial_link_use(&state);
    }
    ~LinkEnd() { serial_link_use(previous); }
    _zvo_link_t *previous = nullptr;

    // Removes every frame of transmit queue q and returns them as wire bytes.
    QByteArray drainWire(uint8_t q)
    {
        QByteArray out;
        while (const _zvo_serial_data_t *f = serial_queue_get(&tx, 0, q))
            out.append(reinterpret_cast<const char *>(f), serial_frame_wire_size(f));
        return out;
    }
    // Frames of transmit queue q as separate wire strings, without removing them.
    QVector<QByteArray> peekFrames(uint8_t q) const
    {
        QVector<QByteArray> out;
        const _zvo_serial_data_t *store = q == 0 ? tx.storage0 : tx.storage1;
        const uint16_t cap = q == 0 ? tx.capacity0 : tx.capacity1;
        uint16_t i = q == 0 ? tx.read0 : tx.read1;
        const uint16_t w = q == 0 ? tx.write0 : tx.write1;
        for (; i != w; i = static_cast<uint16_t>((i + 1) % cap))
            out.append(QByteArray(reinterpret_cast<const char *>(&store[i]), serial_frame_wire_size(&store[i])));
        return out;
    }
    void use() { serial_link_use(&state); }
    int receive(QByteArray &bytes)
    {
        use();
        return serial_receive(reinterpret_cast<uint8_t *>(bytes.data()), static_cast<size_t>(bytes.size()), &rx, &tx);
    }
};

inline QByteArray wireOf(const _zvo_serial_data_t *f)
{
    return QByteArray(reinterpret_cast<const char *>(f), serial_frame_wire_size(f));
}

#endif
