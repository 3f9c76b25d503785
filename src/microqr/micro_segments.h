// Micro QR bit stream writer and segment encoders. The stream is a
// zero-terminated text of '0' and '1' characters, one per bit, first bit first.
#ifndef QRSYM_MICROQR_MICRO_SEGMENTS_H
#define QRSYM_MICROQR_MICRO_SEGMENTS_H

namespace qrsym {

// A stream being written into a buffer of kMicroStreamCapacity characters.
// The buffer stays zero-terminated after every append; an append that would
// not leave room for the terminator is refused whole and sets bOverflow, so
// the writer never passes the buffer.
struct MicroStream {
    char* szBits;
    int nLength;     // characters before the terminator
    bool bOverflow;  // some append was refused
};

// Empties buffer (kMicroStreamCapacity characters) and starts a stream in it.
void MicroStreamStart(MicroStream* stream, char* buffer);

// Appends the low `bits` bits of value (0..31 bits), most significant first.
void MicroStreamAppend(MicroStream* stream, unsigned value, int bits);

// Appends n zero bits (nothing for n <= 0).
void MicroStreamAppendZeros(MicroStream* stream, int n);

// Appends the characters of a zero-terminated text as they stand (a fixed
// bit pattern, or a placeholder to be overwritten later).
void MicroStreamAppendText(MicroStream* stream, const char* text);

// Value 0..44 of a character of the alphanumeric set, -1 for any other byte.
int MicroAlphanumericValue(unsigned char c);

// Segment encoders: each appends the data bits of the first `length` bytes
// of data (no mode indicator, no count).
// Numeric: digits in groups of three (10 bits), a final two (7) or one (4).
// Expects digits only.
void MicroQRAppendNumeric(MicroStream* stream, const char* data, int length);
// Alphanumeric: pairs 45 * a + b in 11 bits, a final single in 6. Expects
// characters of the alphanumeric set only.
void MicroQRAppendAlphanumeric(MicroStream* stream, const char* data, int length);
// Byte: 8 bits per byte.
void MicroQRAppendBytes(MicroStream* stream, const char* data, int length);
// Kanji: 13 bits per byte pair; an odd final byte is paired with a zero
// byte. Returns the number of characters encoded, (length + 1) / 2.
int MicroQRAppendKanji(MicroStream* stream, const char* data, int length);

}  // namespace qrsym

#endif
