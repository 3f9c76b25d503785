// BitString: the QR Code bit stream, packed eight bits to a byte.
#ifndef QRSYM_BASE_BIT_STRING_H
#define QRSYM_BASE_BIT_STRING_H

#include <cstdint>
#include <cstring>

#if defined(_MSC_VER)
#include <stdlib.h>
#endif

namespace qrsym {

constexpr int kBitStringCapacity = 60000;

// The bits held are bit positions nFront .. nFront + nLength - 1 of bytes,
// position p being bit 7 - p % 8 of bytes[p / 8]: the stream's first bit is
// the most significant bit of its first byte, so whole codewords are whole
// bytes. Taking bits from the front advances nFront instead of moving the
// rest of the stream, so consuming a stream is linear. Bits past the end
// within the last byte are zero after an append.
// bOverflow is set when an append would pass the capacity: the append is then
// not made and the string keeps its bits, so the encoder can fail the request.
struct BitString {
    uint8_t bytes[kBitStringCapacity / 8];
    int32_t nLength;
    int32_t nFront;
    bool bOverflow;
};

// Empties the string and clears the overflow mark.
void BitStringClear(BitString* bits);

// Appends the low n bits of value (n 0..31), most significant first. An
// append past the capacity changes nothing and sets bOverflow.
void BitStringAppend(BitString* bits, int value, int n);

// Takes n bits (1..8) from the front and returns them as the high bits of a
// byte; when fewer than n remain, the missing bits read as '1' and the string
// becomes empty.
int BitStringTakeFront(BitString* bits, int n);

// Takes the last bit: 128 for '1', 0 for '0' or an empty string.
int BitStringTakeBack(BitString* bits);

// The bit at position i (0 = front) of the held bits, as 0 or 1.
inline int BitStringAt(const BitString* bits, int i) {
    const int p = bits->nFront + i;
    return (bits->bytes[p >> 3] >> (7 - (p & 7))) & 1;
}

// Bits that may still be appended before the capacity is reached.
inline int BitStringRoom(const BitString* bits) {
    return kBitStringCapacity - bits->nFront - bits->nLength;
}

// Copies the held bits into out as bytes, the first held bit the most
// significant bit of out[0], and zero bits after the last one up to the byte
// boundary; writes (nLength + 7) / 8 bytes.
void BitStringCopyBytes(const BitString* bits, uint8_t* out);

// A writer that appends fields to packed bits (bit position p is bit
// 7 - p % 8 of bytes[p / 8]) through a 64-bit register and stores them four
// bytes at a time. It checks no capacity: the caller makes sure that the
// bytes hold every field it appends. The bits before the start position in
// its byte are kept; the bits after the last one, to the byte boundary, are
// zero. Finish() writes the last bits, returns how many bits were appended
// and ends the writer.
class BitWriter {
   public:
    BitWriter(uint8_t* bytes, int start) {
        const int off = start & 7;
        out_ = bytes + (start >> 3);
        // The bits already in the first byte go round again with the new ones.
        pending_ = off == 0 ? 0 : static_cast<uint64_t>(out_[0] >> (8 - off)) << (64 - off);
        count_ = off;
        written_ = -off;
    }

    // Appends the low n bits (0..31) of value, most significant first.
    void operator()(int value, int n) {
        if (n <= 0) return;
        const uint64_t v = static_cast<uint32_t>(value) & ((1u << n) - 1u);
        pending_ |= v << (64 - count_ - n);
        count_ += n;
        if (count_ >= 32) {
            count_ -= 32;
            Store32();
        }
    }

    // Appends the low 8 bits of each of n values, four to a stored word.
    template <typename Unit>
    void Bytes(const Unit* v, int n) {
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            const uint32_t word = (static_cast<uint32_t>(v[i]) & 0xFFu) << 24 |
                                  (static_cast<uint32_t>(v[i + 1]) & 0xFFu) << 16 |
                                  (static_cast<uint32_t>(v[i + 2]) & 0xFFu) << 8 |
                                  (static_cast<uint32_t>(v[i + 3]) & 0xFFu);
            // Under 32 bits are pending, so the word fits below them and
            // the high 32 bits are complete.
            pending_ |= static_cast<uint64_t>(word) << (32 - count_);
            Store32();
        }
        for (; i < n; ++i) (*this)(static_cast<int>(v[i]) & 0xFF, 8);
    }

    // Writes the bits still in the register (zero bits after them to the
    // byte boundary); returns the bits appended.
    int Finish() {
        for (int b = 0; b < count_; b += 8) {
            *out_++ = static_cast<uint8_t>(pending_ >> 56);
            pending_ <<= 8;
        }
        return written_ + count_;
    }

   private:
    // Stores the high 32 bits of the register, most significant byte first.
    void Store32() {
        uint32_t high = static_cast<uint32_t>(pending_ >> 32);
#if defined(_MSC_VER)
        high = _byteswap_ulong(high);
#elif !defined(__BYTE_ORDER__) || __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        high = __builtin_bswap32(high);
#endif
        std::memcpy(out_, &high, 4);
        out_ += 4;
        pending_ <<= 32;
        written_ += 32;
    }

    uint8_t* out_;      // next byte to store; the register's first bit is its bit 7
    uint64_t pending_;  // bits not yet stored, from bit 63 down
    int count_;         // bits in pending_ (under 32 between appends)
    int written_;       // new bits stored so far (negative: bits of the first byte)
};

// The writer at the end of a BitString, for runs of fields whose total the
// caller has checked against BitStringRoom; Finish() sets the new length.
class BitStringWriter : public BitWriter {
   public:
    explicit BitStringWriter(BitString* bits)
        : BitWriter(bits->bytes, bits->nFront + bits->nLength), bits_(bits) {}

    void Finish() { bits_->nLength += BitWriter::Finish(); }

   private:
    BitString* bits_;
};

// Sum of 2^(7-i) over the positions i < count (1..8) holding '1'.
int BitsToByte(const char* text, int count);

// Binary value of a zero-terminated '0'/'1' text, first character most
// significant.
int BitsToNumber(const char* text);

}  // namespace qrsym

#endif
