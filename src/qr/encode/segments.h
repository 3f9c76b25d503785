// QR Code segment encoders: numeric, alphanumeric, byte and Kanji data
// segments, and the Structured Append and ECI headers, written into a
// BitString with the shared segment rules.
#ifndef QRSYM_QR_ENCODE_SEGMENTS_H
#define QRSYM_QR_ENCODE_SEGMENTS_H

#include "base/bit_string.h"
#include "core/segment_rules.h"
#include "qr/encode/request.h"

namespace qrsym {

// Character count indicator width for a version and a column
// (1 numeric, 2 alphanumeric, 3 byte, 4 Kanji; 0 gives the group's last version).
int QRCodeCountBits(int version, int column);

// Decimal number spelt by n (1..3) digit characters; 0 for any other n.
int DigitsToNumber(const char* digits, int n);

// Data encoders: take values from `start` while fewer than `count` are taken
// and each passes the encoder's class (the byte encoder takes exactly count),
// write mode indicator, count and data bits, and return start + taken.
int QRCodeEncodeNumeric(const int* values, int start, int count, int version, BitString* bits);
int QRCodeEncodeAlphanumeric(const int* values, int start, int count, int version, BitString* bits);

// The alphanumeric encoder for a symbol with FNC1 (first or second
// position), where readers take a single '%' as the field separator (GS):
// every '%' of the data is written as "%%" and counted as two characters,
// and a GS byte (0x1D) is written as one '%'.
int QRCodeEncodeAlphanumericFnc1(const int* values, int start, int count, int version,
                                 BitString* bits);

// Characters an alphanumeric segment spends on the values [start, start +
// count): one each, two for a '%' when FNC1 doubles it.
int QRCodeAlphanumericChars(const int* values, int start, int count, bool fnc1);
int QRCodeEncodeByte(const int* values, int start, int count, int version, BitString* bits);
int QRCodeEncodeKanji(const int* values, int start, int count, int version, BitString* bits);

// Structured Append header (when bStructuredAppend is set): 0011, index - 1,
// total - 1, parity of the first `count` values (nSaParity instead when
// bExplicitParity is set).
void QRCodeEncodeStructuredAppend(const QrRequest* request, BitString* bits, const int* values,
                                  int count);
// The same header with a parity given by the caller (low 8 bits).
void QRCodeEncodeStructuredAppendParity(const QrRequest* request, BitString* bits, int parity);

// ECI header (when nEci >= 0).
void QRCodeEncodeEci(const QrRequest* request, BitString* bits);

// ECI header for an explicit assignment number (0..999999).
void QRCodeEncodeEciNumber(int eci, BitString* bits);

}  // namespace qrsym

#endif
