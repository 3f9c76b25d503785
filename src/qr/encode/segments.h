// QR Code segment encoders: numeric, alphanumeric, byte and Kanji data
// segments, and the Structured Append and ECI headers.
#ifndef QRSYM_QR_ENCODE_SEGMENTS_H
#define QRSYM_QR_ENCODE_SEGMENTS_H

#include "qr/encode/bit_string.h"
#include "qr/encode/request.h"

namespace qrsym {

// Mode ids, shared by nMode and the segment kinds.
enum : int {
    MODE_ALPHANUMERIC = 0,
    MODE_BYTE = 1,
    MODE_NUMERIC = 2,
    MODE_KANJI = 3,
    MODE_AUTOMATIC = 4,
};

// Character count indicator width for a version and a column
// (1 numeric, 2 alphanumeric, 3 byte, 4 Kanji; 0 gives the group's last version).
int QRCodeCountBits(int version, int column);

bool IsNumeric(int value);
bool IsAlphanumeric(int value);
// A double-byte value in one of the Kanji ranges whose second byte is 0x40 or
// more, i.e. one that Kanji mode can represent.
bool IsKanji(int value);

// Value 0..44 of a character of the alphanumeric set.
int QRCodeAlnumValue(int character);

// Decimal number spelt by n (1..3) digit characters; 0 for any other n.
int DigitsToNumber(const char* digits, int n);

// Data encoders: take values from `start` while fewer than `count` are taken
// and each passes the encoder's class (the byte encoder takes exactly count),
// write mode indicator, count and data bits, and return start + taken.
int QRCodeEncodeNumeric(const int* values, int start, int count, int version, BitString* bits);
int QRCodeEncodeAlphanumeric(const int* values, int start, int count, int version, BitString* bits);
int QRCodeEncodeByte(const int* values, int start, int count, int version, BitString* bits);
int QRCodeEncodeKanji(const int* values, int start, int count, int version, BitString* bits);

// Structured Append header (when bStructuredAppend is set): 0011, index - 1,
// total - 1, parity of the first `count` values.
void QRCodeEncodeStructuredAppend(const QrRequest* request, BitString* bits, const int* values,
                                  int count);

// ECI header (when nEci >= 0).
void QRCodeEncodeEci(const QrRequest* request, BitString* bits);

// ECI header for an explicit assignment number (0..999999).
void QRCodeEncodeEciNumber(int eci, BitString* bits);

}  // namespace qrsym

#endif
