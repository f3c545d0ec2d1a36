// Throughput of the link library: the check value against zlib, the
// receiver on a long stream of valid frames, the sender, and the transport
// over a clean loopback.
#include "serial_object.h"
#include "serial_transport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The generator starts from the same seed on every call, so runs and both check-value benchmarks
// work on identical bytes.
std::vector<uint8_t> randomBytes(size_t n)
{
    std::mt19937 rng(42);
    std::vector<uint8_t> v(n);
    for (auto &b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

void BM_serial_crc32(benchmark::State &state)
{
    const auto data = randomBytes(static_cast<size_t>(state.range(0)));
    uint32_t crc = SERIAL_CRC_SEED;
    for (auto _ : state) {
        // Each result seeds the next call, so the calls form a dependency chain and cannot be
        // dropped or overlapped. The zlib loop does the same to keep the two figures comparable.
        crc = serial_crc32(data.data(), data.size(), crc);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_serial_crc32)->Arg(64)->Arg(65536);

void BM_zlib_crc32(benchmark::State &state)
{
    const auto data = randomBytes(static_cast<size_t>(state.range(0)));
    uLong crc = SERIAL_CRC_SEED;
    for (auto _ : state) {
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_zlib_crc32)->Arg(64)->Arg(65536);

// Storage and queues live together; the counts given to serial_queue_setup must match the array
// sizes, 64 and 15.
struct Queues {
    _zvo_serial_data_t rxs[64], txs0[64], txs1[15];
    _zvo_serial_queue_t rx, tx;
    Queues()
    {
        serial_queue_setup(&rx, rxs, 64, nullptr, 0);
        serial_queue_setup(&tx, txs0, 64, txs1, 15);
    }
};

// A stream of many full-size single-frame messages, received in 4 KiB chunks.
void BM_serial_receive(benchmark::State &state)
{
    static Queues q;
    std::vector<uint8_t> stream;
    const auto payload = randomBytes(54);
    for (int i = 0; i < 1024; ++i) {
        serial_send(&q.tx, SERIAL_FRAME_NOACK, 0x201, 15, 54, payload.data(), 0);
        const _zvo_serial_data_t *f = serial_queue_get(&q.tx, 0, 0);
        const auto *p = reinterpret_cast<const uint8_t *>(f);
        // Only the frame's wire size is copied, not the whole struct, so the frames lie back to
        // back in the stream.
        stream.insert(stream.end(), p, p + serial_frame_wire_size(f));
    }
    std::vector<uint8_t> chunk(stream.size());
    _zvo_link_t link{};
    serial_link_use(&link);
    for (auto _ : state) {
        // serial_receive gets a writable buffer, so every pass starts from a fresh copy. The copy
        // is inside the timed loop and counts towards the result.
        std::memcpy(chunk.data(), stream.data(), stream.size());
        for (size_t off = 0; off < chunk.size(); off += 4096) {
            // The last chunk may be shorter: 10000 bytes would go in as 4096, 4096 and 1808.
            const size_t n = std::min<size_t>(4096, chunk.size() - off);
            benchmark::DoNotOptimize(serial_receive(chunk.data() + off, n, &q.rx, &q.tx));
            serial_queue_reset(&q.rx, 0);
        }
    }
    // The selected link is a local variable, so it must be deselected before the function returns
    // and its address goes stale.
    serial_link_use(nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(BM_serial_receive);

void BM_serial_send(benchmark::State &state)
{
    static Queues q;
    const auto data = randomBytes(static_cast<size_t>(state.range(0)));
    const int frames = serial_frames_needed(static_cast<uint16_t>(data.size()));
    for (auto _ : state) {
        serial_send(&q.tx, 0, 0x201, 2, static_cast<uint16_t>(data.size()), data.data(), 0);
        // Without the reset, messages would pile up in the 64 slots from one iteration to the
        // next. Its cost is part of the measured time.
        serial_queue_reset(&q.tx, 0);
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_serial_send)->Arg(1)->Arg(54)->Arg(1500);

// One end of a loopback: link state, queues, transport, and the bytes its
// transport wrote.
struct LoopEnd {
    Queues q;
    _zvo_link_t link{};
    _zvo_transport_t t{};
    std::vector<uint8_t> out;
    LoopEnd()
    {
        out.reserve(4096);
        // The transport is handed pointers into this object and the object itself as user data, so
        // a LoopEnd must not be copied or moved.
        serial_transport_init(&t, &q.tx, &link, &LoopEnd::write, this);
    }
    static int write(const uint8_t *bytes, uint16_t length, void *user)
    {
        auto *e = static_cast<LoopEnd *>(user);
        e->out.insert(e->out.end(), bytes, bytes + length);
        return 1;
    }
    // serial_receive takes no link argument, so this end's link has to be selected first;
    // otherwise the bytes would be handled with the other end's state. Clearing the sender's
    // buffer delivers each byte once and keeps its capacity.
    void receive(LoopEnd &from)
    {
        serial_link_use(&link);
        serial_receive(from.out.data(), from.out.size(), &q.rx, &q.tx);
        from.out.clear();
        serial_queue_reset(&q.rx, 0);
    }
};

// Messages of state.range(0) bytes from A to B, every frame acknowledged:
// A steps, B receives and steps (its ACK), A receives. One data frame and
// its ACK per round.
void BM_serial_transport_step(benchmark::State &state)
{
    static LoopEnd a, b;
    const auto data = randomBytes(static_cast<size_t>(state.range(0)));
    uint32_t now = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        if (!serial_queue_count(&a.q.tx, 0))
            serial_send(&a.q.tx, 0, 0x201, 1, static_cast<uint16_t>(data.size()), data.data(), 0);
        serial_transport_step(&a.t, ++now);
        // Counted before b.receive(a), which empties a.out. A round in which A wrote nothing adds
        // 0.
        frames += a.out.size() ? 1 : 0;
        b.receive(a);
        serial_transport_step(&b.t, now);
        a.receive(b);
    }
    serial_link_use(nullptr);
    // Repeated frames would be counted as throughput too, so the figure only holds if there were
    // none.
    if (a.t.repeats || a.t.failures)
        state.SkipWithError("the clean loopback repeated or lost frames");
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_serial_transport_step)->Arg(54)->Arg(1500);

} // namespace

BENCHMARK_MAIN();
