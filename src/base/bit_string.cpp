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

void BitStringAppend(BitString* bits, int value, int n) {
    if (n <= 0) return;
    if (n > BitStringRoom(bits)) {
        bits->bOverflow = true;
        return;
    }
    BitStringWriter writer(bits);
    writer(value, n);
    writer.Finish();
}

int BitStringTakeFront(BitString* bits, int n) {
    int taken = 0;
    const int have = bits->nLength < 0 ? 0 : bits->nLength;
    for (int i = 0; i < n; ++i) {
        const int bit = i < have ? BitStringAt(bits, i) : 1;
        taken |= bit << (7 - i);
    }
    if (have > n) {
        bits->nFront += n;
        bits->nLength -= n;
    } else {
        bits->nLength = 0;
        bits->nFront = 0;
    }
    return taken;
}

int BitStringTakeBack(BitString* bits) {
    if (bits->nLength <= 0) return 0;
    bits->nLength -= 1;
    const int bit = BitStringAt(bits, bits->nLength);
    if (bits->nLength == 0) bits->nFront = 0;
    return bit != 0 ? 128 : 0;
}

void BitStringCopyBytes(const BitString* bits, uint8_t* out) {
    const int length = bits->nLength < 0 ? 0 : bits->nLength;
    const int count = (length + 7) / 8;
    const uint8_t* in = bits->bytes + (bits->nFront >> 3);
    const int shift = bits->nFront & 7;
    if (shift == 0) {
        std::memcpy(out, in, static_cast<size_t>(count));
    } else {
        // Each byte out joins the low bits of one byte in and the high bits
        // of the next; the last one may lie past the held bits (its bits are
        // cleared below), but never past the buffer.
        const int last = (bits->nFront + length - 1) >> 3;
        for (int i = 0; i < count; ++i) {
            const int next = (bits->nFront >> 3) + i + 1 <= last ? in[i + 1] : 0;
            out[i] = static_cast<uint8_t>(in[i] << shift | next >> (8 - shift));
        }
    }
    if (length & 7) out[count - 1] &= static_cast<uint8_t>(0xFF00u >> (length & 7));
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
