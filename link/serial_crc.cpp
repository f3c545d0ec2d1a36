// Reflected CRC-32 (polynomial 0xEDB88320). Short inputs are sliced by
// eight bytes with tables built at compile time; long ones are folded with
// carry-less multiplication where the processor has it (x86-64, checked at
// run time), which is what keeps up with zlib on large blocks.
#include "serial_frame.h"

#include <array>
#include <cstring>

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
// The intrinsics, the target attribute and __builtin_cpu_supports all depend on this condition;
// elsewhere only the tables are used.
#define ZVO_CRC_CLMUL 1
#include <immintrin.h>
#endif

namespace {

using Tables = std::array<std::array<uint32_t, 256>, 8>;

// Row 0 holds the register after one byte n; row k holds it after that byte and k zero bytes. This
// lets eight bytes be looked up independently and combined by XOR.
constexpr Tables makeTables()
{
    Tables t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // One step per bit, lowest bit first. For n = 128 seven shifts give 1, and the eighth
        // shifts that out and leaves 0xEDB88320.
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
        t[0][n] = c;
    }
    // Needs row 0 complete, since the low byte of the previous row can select any of its entries.
    for (uint32_t n = 0; n < 256; ++n)
        for (int k = 1; k < 8; ++k)
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
    return t;
}

constexpr Tables kTables = makeTables();

// Assembled byte by byte, so neither alignment nor the host's byte order matters: 01 02 03 04
// gives 0x04030201.
inline uint32_t load32le(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Takes and returns the inverted register, so it can carry on directly from foldClmul.
uint32_t sliceBy8(uint32_t c, const uint8_t *data, size_t length)
{
    while (length >= 8) {
        // The register is 32 bits wide and therefore only affects the first four bytes.
        const uint32_t lo = load32le(data) ^ c;
        const uint32_t hi = load32le(data + 4);
        // The first byte has seven more behind it and uses row 7; the last has none and uses row
        // 0.
        c = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF]
            ^ kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF]
            ^ kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
        data += 8;
        length -= 8;
    }
    while (length--)
        c = (c >> 8) ^ kTables[0][(c ^ *data++) & 0xFF];
    return c;
}

#ifdef ZVO_CRC_CLMUL
// Folds 64-byte blocks four lanes wide, then to 128, 64 and 32 bits with a
// Barrett reduction. `c` is the inverted register; length >= 64 and a
// multiple of 16.
__attribute__((target("pclmul,sse4.1")))
uint32_t foldClmul(uint32_t c, const uint8_t *buf, size_t len)
{
    // _mm_load_si128 faults on unaligned addresses, hence the alignas on the constants. The data
    // is read with loadu and may start anywhere.
    alignas(16) static const uint64_t k1k2[] = { 0x0154442bd4ull, 0x01c6e41596ull };
    alignas(16) static const uint64_t k3k4[] = { 0x01751997d0ull, 0x00ccaa009eull };
    alignas(16) static const uint64_t k5k0[] = { 0x0163cd6124ull, 0x0000000000ull };
    alignas(16) static const uint64_t poly[] = { 0x01db710641ull, 0x01f7011641ull };

    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf + 0x00));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf + 0x10));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf + 0x20));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf + 0x30));
    // The register enters at the first four message bytes, as in sliceBy8.
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i x0 = _mm_load_si128(reinterpret_cast<const __m128i *>(k1k2));
    buf += 64;
    len -= 64;

    while (len >= 64) {
        // The low-half products must be taken before x1 to x4 are overwritten with the high-half
        // ones. Both are then XORed with the data 64 bytes further on.
        const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        const __m128i x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
        const __m128i x7 = _mm_clmulepi64_si128(x3, x0, 0x00);
        const __m128i x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
        x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
        x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf + 0x00)));
        x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf + 0x10)));
        x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf + 0x20)));
        x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf + 0x30)));
        buf += 64;
        len -= 64;
    }

    x0 = _mm_load_si128(reinterpret_cast<const __m128i *>(k3k4));
    const __m128i rest[3] = { x2, x3, x4 };
    // x1 holds the earliest data, so the lanes must be merged in stream order.
    for (const __m128i &next : rest) {
        const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, next), x5);
    }
    // At most three blocks remain. With len = 304, 240 are left after the first load, three rounds
    // above leave 48, and this loop runs three times.
    while (len >= 16) {
        const __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf))), x5);
        buf += 16;
        len -= 16;
    }

    // 128 -> 64 bits
    __m128i t = _mm_clmulepi64_si128(x1, x0, 0x10);
    // Keeps the low 32 bits of each 64-bit half, because the multiplication always reads 64 bits.
    const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
    x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(k5k0));
    // Saved before x1 is overwritten by the product.
    t = _mm_srli_si128(x1, 4);
    x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), x0, 0x00);
    x1 = _mm_xor_si128(x1, t);

    // Barrett reduction to 32 bits
    x0 = _mm_load_si128(reinterpret_cast<const __m128i *>(poly));
    t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), x0, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), x0, 0x00);
    x1 = _mm_xor_si128(x1, t);
    // The remainder ends up in the second 32-bit lane and is still inverted.
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

// Tests the same two features foldClmul is built for; calling it without them would raise an
// illegal instruction. The answer is looked up once and kept.
bool haveClmul()
{
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return have;
}
#endif

} // namespace

// Inverting on entry and exit lets calls be chained: the result for one block is the seed for the
// next. Null data returns the seed whatever the length.
uint32_t serial_crc32(const uint8_t *data, size_t length, uint32_t seed)
{
    if (!data)
        return seed;
    uint32_t c = ~seed;
#ifdef ZVO_CRC_CLMUL
    // Frame payloads, at most 58 bytes, stay below this limit and use the tables. It also
    // satisfies foldClmul's minimum of 64.
    if (length >= 256 && haveClmul()) {
        // Rounds down to a multiple of 16: of 300 bytes 288 are folded and 12 go to sliceBy8.
        const size_t folded = length & ~static_cast<size_t>(15);
        c = foldClmul(c, data, folded);
        data += folded;
        length -= folded;
    }
#endif
    return ~sliceBy8(c, data, length);
}
