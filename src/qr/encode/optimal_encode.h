// QR Code's use of the shared optimal segmentation: the costs of a version's
// count-width group, and the shortest segmentation written with QR Code's
// segment encoders.
#ifndef QRSYM_QR_ENCODE_OPTIMAL_ENCODE_H
#define QRSYM_QR_ENCODE_OPTIMAL_ENCODE_H

#include <cstdint>

#include "base/bit_string.h"
#include "core/optimal_segment.h"

namespace qrsym {

// The costs of a QR Code version's count-width group (GS as '%' under FNC1).
SegmentCosts QRCodeSegmentCosts(int version, bool fnc1, bool kanji);

// Writes the shortest segmentation of values[0 .. count) (byte values) for
// the QR Code version into bits with the segment encoders. Returns false,
// writing nothing, when memory for the search cannot be had.
// kanjiMarks: null, or the marks of SegmentCosts::pKanjiMarks for values.
bool QRCodeEncodeOptimal(const int* values, int count, int version, bool fnc1, bool kanji,
                         const uint8_t* kanjiMarks, BitString* bits);

}  // namespace qrsym

#endif
