// BitString: the QR Code bit stream, one character '0' or '1' per bit.
#ifndef QRSYM_BASE_BIT_STRING_H
#define QRSYM_BASE_BIT_STRING_H

#include <cstdint>

namespace qrsym {

constexpr int kBitStringCapacity = 60000;

// The bits held are szBits[nFront] .. szBits[nFront + nLength - 1], first bit
// most significant. Taking bits from the front advances nFront instead of
// moving the rest of the stream, so consuming a stream is linear.
// bOverflow is set when an append would pass the capacity: the append is then
// not made and the string keeps its bits, so the encoder can fail the request.
struct BitString {
    char szBits[kBitStringCapacity];
    int32_t nLength;
    int32_t nFront;
    bool bOverflow;
};

// Empties the string and clears the overflow mark.
void BitStringClear(BitString* bits);

// Appends the low n bits of value (n 0..31), most significant first. An
// append past the capacity changes nothing and sets bOverflow.
void BitStringAppend(BitString* bits, int value, int n);

// Appends n zero bits (same capacity rule as BitStringAppend).
void BitStringAppendZeros(BitString* bits, int n);

// Takes n bits (1..8) from the front and returns them as the high bits of a
// byte; when fewer than n remain, the missing bits read as '1' and the string
// becomes empty.
int BitStringTakeFront(BitString* bits, int n);

// Takes the last bit: 128 for '1', 0 for '0' or an empty string.
int BitStringTakeBack(BitString* bits);

// The bit at position i (0 = front) of the held bits, as 0 or 1.
inline int BitStringAt(const BitString* bits, int i) {
    return bits->szBits[bits->nFront + i] == '1' ? 1 : 0;
}

// Sum of 2^(7-i) over the positions i < count (1..8) holding '1'.
int BitsToByte(const char* text, int count);

// Binary value of a zero-terminated '0'/'1' text, first character most
// significant.
int BitsToNumber(const char* text);

}  // namespace qrsym

#endif
