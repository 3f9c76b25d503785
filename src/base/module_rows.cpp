#include "base/module_rows.h"

#include <cstring>

namespace qrsym {

namespace {

// Byte i of entry v is bit i of v: eight modules become eight bytes in one
// copy.
struct BitBytes {
    uint8_t bytes[256][8];
};

constexpr BitBytes MakeBitBytes() {
    BitBytes t{};
    for (int v = 0; v < 256; ++v)
        for (int i = 0; i < 8; ++i) t.bytes[v][i] = uint8_t((v >> i) & 1);
    return t;
}

constexpr BitBytes kBitBytes = MakeBitBytes();

}  // namespace

void ModuleRowsToBytes(const ModuleRows& rows, uint8_t* out) {
    for (int y = 0; y < rows.height; ++y) {
        const uint64_t* words = rows.words + std::size_t(y) * std::size_t(rows.stride);
        int x = 0;
        for (; x + 8 <= rows.width; x += 8, out += 8) {
            const unsigned byte = unsigned(words[x >> 6] >> (x & 63)) & 0xFF;
            std::memcpy(out, kBitBytes.bytes[byte], 8);
        }
        for (; x < rows.width; ++x) *out++ = uint8_t((words[x >> 6] >> (x & 63)) & 1);
    }
}

}  // namespace qrsym
