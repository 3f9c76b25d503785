#include "base/bit_string.h"

#include <cstring>

namespace qrsym {

void BitStringClear(BitString* bits) {
    // Positions past the held bits are never read, so only the counters are
    // reset; the buffer is not rewritten on every pass of the encoder.
    bits->nLength = 0;
    bits->nFront = 0;
    bits->bOverflow = false;
}

namespace {

// The eight characters of each byte value, first character the most
// significant bit, so that a byte of the stream is written by one copy.
struct ByteTexts {
    char text[256][8];
};

constexpr ByteTexts MakeByteTexts() {
    ByteTexts t{};
    for (int v = 0; v < 256; ++v)
        for (int i = 0; i < 8; ++i) t.text[v][i] = ((v >> (7 - i)) & 1) ? '1' : '0';
    return t;
}

constexpr ByteTexts kByteTexts = MakeByteTexts();

}  // namespace

void BitStringAppend(BitString* bits, int value, int n) {
    if (n <= 0) return;
    int end = bits->nFront + bits->nLength;
    if (n > kBitStringCapacity - end) {
        bits->bOverflow = true;
        return;
    }
    char* out = bits->szBits + end;
    const unsigned v = static_cast<unsigned>(value);
    int rest = n;
    for (; rest >= 8; rest -= 8, out += 8)
        std::memcpy(out, kByteTexts.text[(v >> (rest - 8)) & 0xFF], 8);
    if (rest > 0) {
        // The last bits as the high bits of a byte: its whole text goes out
        // where the buffer has room, the characters past the end unused.
        const unsigned last = (v << (8 - rest)) & 0xFF;
        if (kBitStringCapacity - (end + n - rest) >= 8)
            std::memcpy(out, kByteTexts.text[last], 8);
        else
            std::memcpy(out, kByteTexts.text[last], static_cast<size_t>(rest));
    }
    bits->nLength += n;
}

void BitStringAppendZeros(BitString* bits, int n) {
    if (n <= 0) return;
    int end = bits->nFront + bits->nLength;
    if (n > kBitStringCapacity - end) {
        bits->bOverflow = true;
        return;
    }
    std::memset(bits->szBits + end, '0', static_cast<size_t>(n));
    bits->nLength += n;
}

int BitStringTakeFront(BitString* bits, int n) {
    char taken[8];
    const char* front = bits->szBits + bits->nFront;
    if (bits->nLength > n) {
        std::memcpy(taken, front, static_cast<size_t>(n));
        bits->nFront += n;
        bits->nLength -= n;
    } else {
        int have = bits->nLength < 0 ? 0 : bits->nLength;
        std::memcpy(taken, front, static_cast<size_t>(have));
        for (int i = have; i < n; ++i) taken[i] = '1';
        bits->nLength = 0;
        bits->nFront = 0;
    }
    return BitsToByte(taken, n);
}

int BitStringTakeBack(BitString* bits) {
    if (bits->nLength <= 0) return 0;
    bits->nLength -= 1;
    char c = bits->szBits[bits->nFront + bits->nLength];
    if (bits->nLength == 0) bits->nFront = 0;
    return c == '1' ? 128 : 0;
}

int BitsToByte(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i)
        if (text[i] == '1') value |= 1 << (7 - i);
    return value;
}

int BitsToNumber(const char* text) {
    int value = 0;
    for (const char* p = text; *p != '\0'; ++p) value = (value << 1) | (*p == '1' ? 1 : 0);
    return value;
}

}  // namespace qrsym
