// Automatic mode segmentation: labels every value with a segment kind by
// bounded look-ahead and writes the runs as segments.
#ifndef QRSYM_QR_ENCODE_AUTO_SEGMENT_H
#define QRSYM_QR_ENCODE_AUTO_SEGMENT_H

#include "base/bit_string.h"

namespace qrsym {

// Lengths of one look-ahead for versions up to 8, 9 to 26 and 27 to 40.
struct LookAheadLengths {
    int nUpTo8;
    int nUpTo26;
    int nUpTo40;
};

// First value at or after start, among the next K, that does not continue the
// class ("B", "EB", "K", "A", "EA" or "N"); -1 when K values continue it; -2
// when the data ended first. K counts characters as the segment would write
// them: with fnc1, a '%' of an alphanumeric class ("A", "EA") counts two.
int QRCodeLookAhead(const LookAheadLengths& lengths, const char* cls, int version,
                    const int* values, int count, int start, bool fnc1 = false);

// Number of consecutive values from start whose label is kind; labels[0]
// holds the value count, labels[k + 1] the label of value k.
int QRCodeRunLength(int start, const int* labels, int kind);

// Labels the count values and appends their segments to bits. Returns false
// (writing nothing) when the label array cannot be allocated. Values that are
// neither byte nor Kanji values are written as bytes (low 8 bits). fnc1: the
// symbol has an FNC1 indicator, so alphanumeric segments write a '%' as two
// (QRCodeEncodeAlphanumericFnc1) and the look-aheads count it so.
bool QRCodeEncodeAuto(const int* values, int count, int version, bool fnc1, BitString* bits);

}  // namespace qrsym

#endif
