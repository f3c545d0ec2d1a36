// Writes the seed corpus of fuzz_link: small scripts in its op format (see
// fuzz_link.cpp) for valid frames, a multi-frame message, ACK/NAK, text with
// 0xA0, a lossy exchange and garbage.
#include "serial_object.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// The values are the case numbers of the reader's switch, which selects on (op >> 1) & 7, so the
// order must match it; Due is 7, its default case.
enum Op { Raw = 0, Deliver, Step, Dispatch, Send, Collect, Reset, Due };

// Each method appends an op byte and then exactly the argument bytes the reader takes for it. One
// byte too many or too few would turn arguments into ops from there on.
struct Script {
    std::vector<uint8_t> b;
    // Bit 0 is the end, so `end` must be 0 or 1: Send (4) at end 1 gives 9.
    void op(Op o, int end) { b.push_back(static_cast<uint8_t>((o << 1) | end)); }
    void raw(int end, const std::vector<uint8_t> &bytes)
    {
        // The reader takes the length modulo 97, so 96 is the most one op can carry: 100 bytes
        // become ops of 96 and 4.
        for (size_t at = 0; at < bytes.size(); at += 96) {
            const size_t n = std::min<size_t>(96, bytes.size() - at);
            op(Raw, end);
            b.push_back(static_cast<uint8_t>(n));
            b.insert(b.end(), bytes.begin() + at, bytes.begin() + at + n);
        }
    }
    // `to` is the receiving end; the bytes come from the other one. Split 0 hands them over in one
    // piece, damage 0 leaves them intact.
    void deliver(int to, uint8_t split = 0, uint8_t damage = 0)
    {
        op(Deliver, to);
        b.push_back(split);
        b.push_back(damage);
    }
    // The reader multiplies `dt` by 3 ms and adds it to one clock that both ends share.
    void step(int end, uint8_t dt)
    {
        op(Step, end);
        b.push_back(dt);
    }
    void dispatch(int end, bool tiny)
    {
        op(Dispatch, end);
        b.push_back(tiny ? 1 : 0);
    }
    void send(int end, uint8_t flags, uint16_t object, uint8_t command, uint16_t length)
    {
        op(Send, end);
        b.push_back(flags);
        b.push_back(static_cast<uint8_t>(object >> 8));
        b.push_back(static_cast<uint8_t>(object));
        b.push_back(command);
        b.push_back(static_cast<uint8_t>(length >> 8));
        b.push_back(static_cast<uint8_t>(length));
        // The reader takes at most 2048 data bytes from the script and makes up the rest itself;
        // more written here would be read as ops.
        for (uint16_t i = 0; i < length && i < 2048; ++i)
            b.push_back(static_cast<uint8_t>(i * 7 + 0xA0));
    }
    // Both ends step and hand their output over, `rounds` times.
    void exchange(int rounds, uint8_t dt = 4, uint8_t split = 0)
    {
        // End 1 steps with no time added, so a round lasts 3 * dt ms, 12 by default.
        for (int i = 0; i < rounds; ++i) {
            step(0, dt);
            deliver(1, split);
            step(1, 0);
            deliver(0, split);
        }
    }
};

// Builds the frames with the library's own serial_send and copies only each frame's wire size.
// Everything goes through queue 0, control frames too, as the loop reads no other.
std::vector<uint8_t> frameBytes(uint8_t flags, uint16_t object, uint8_t command, const std::vector<uint8_t> &data)
{
    static _zvo_serial_data_t s0[64], s1[15];
    _zvo_serial_queue_t q;
    serial_queue_setup(&q, s0, 64, s1, 15);
    serial_send(&q, flags, object, command, static_cast<uint16_t>(data.size()), data.data(), 0);
    std::vector<uint8_t> out;
    while (const _zvo_serial_data_t *f = serial_queue_get(&q, 0, 0)) {
        const auto *p = reinterpret_cast<const uint8_t *>(f);
        out.insert(out.end(), p, p + serial_frame_wire_size(f));
    }
    return out;
}

std::vector<uint8_t> text(const char *s) { return std::vector<uint8_t>(s, s + std::char_traits<char>::length(s)); }

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool save(const std::string &dir, const char *name, const Script &s)
{
    const std::string path = dir + "/" + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(s.b.data(), 1, s.b.size(), f) == s.b.size();
    // fclose comes first so that the file is closed after a short write too; it can also report a
    // failure to flush buffered bytes.
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-directory\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;

    Script valid;   // single frames arriving raw, then dispatched on both tables
    valid.raw(1, frameBytes(0, 0x104, SERIAL_CMD_SUBSCRIBE, {0x00, 0x10}));
    valid.raw(1, frameBytes(0, 0x104, SERIAL_CMD_SUBSCRIBE, {0x00}));
    valid.raw(0, frameBytes(0, 0x102, SERIAL_CMD_RESPONSE, {0x02}));
    valid.dispatch(1, false);
    valid.dispatch(1, true);
    valid.dispatch(0, false);
    valid.step(0, 1);
    valid.step(1, 1);
    ok &= save(dir, "valid-frames", valid);

    Script multi;   // a three-frame message over the transports
    multi.send(0, 0, 0x201, SERIAL_CMD_WRITE, 150);
    // Split 23 cuts the output into pieces of 37, 3, 40 and so on, regardless of frame borders.
    multi.exchange(5, 4, 23);
    multi.dispatch(1, false);
    multi.op(Due, 0);
    ok &= save(dir, "multi-frame", multi);

    Script acks;   // a message in flight, answered by raw NAK and ACK frames
    acks.send(0, 0, 0x104, SERIAL_CMD_READ, 1);
    acks.step(0, 1);
    // End 0's output is never delivered here, so these raw frames are the only answers it gets.
    acks.raw(0, frameBytes(SERIAL_FRAME_CONTROL, SERIAL_CONTROL_OBJECT, 15, {SERIAL_CODE_NAK}));
    acks.step(0, 1);
    acks.raw(0, frameBytes(SERIAL_FRAME_CONTROL, SERIAL_CONTROL_OBJECT, 15, {SERIAL_CODE_ACK}));
    acks.step(0, 1);
    acks.op(Due, 0);
    ok &= save(dir, "ack-nak", acks);

    Script words;   // text with 0xA0 around a frame
    words.raw(0, text("voil\xC3\xA0\n") + frameBytes(0, 0x102, SERIAL_CMD_RESPONSE, {0x01}) + text("rpm 900 \xC3\xA0 bient\xC3\xB4t\n"));
    words.raw(0, text("\xC3\xA0") + frameBytes(0, 0x104, SERIAL_CMD_RESPONSE, {1, 2, 3}));
    words.dispatch(0, false);
    ok &= save(dir, "text-a0", words);

    Script lossy;   // damage and time-outs until a message is given up, then a reset
    lossy.send(0, 0, 0x203, SERIAL_CMD_STORE, 120);
    lossy.send(1, 0, 0x104, SERIAL_CMD_RESPONSE, 70);
    for (int i = 0; i < 16; ++i) {
        lossy.step(0, 20);
        // The damage runs 3, 19, up to 243 and is never 0, so any output end 1 receives in this
        // loop has one byte changed.
        lossy.deliver(1, 9, static_cast<uint8_t>(i * 16 + 3));
        lossy.step(1, 20);
        lossy.deliver(0, 0, 0x41);
    }
    lossy.send(0, 0, 0x102, SERIAL_CMD_WRITE, 1);
    lossy.exchange(4);
    lossy.op(Reset, 0);
    // The argument of Reset: 1 empties queue 0 of the end's transmit side.
    lossy.b.push_back(1);
    lossy.op(Due, 1);
    ok &= save(dir, "lossy", lossy);

    Script garbage;   // random bytes
    // The fixed seed makes the same file on each run. About a quarter of the bytes are forced to
    // 0xA0.
    std::mt19937 rng(97);
    for (int i = 0; i < 600; ++i)
        garbage.b.push_back(static_cast<uint8_t>(rng() % 4 == 0 ? 0xA0 : rng()));
    ok &= save(dir, "garbage", garbage);

    if (!ok)
        std::fprintf(stderr, "cannot write the corpus into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
