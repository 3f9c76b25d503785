// Micro QR stream builders: the complete bit sequence of one symbol (mode
// indicator, count, data, terminator, padding, then the error correction
// codewords) as '0'/'1' characters.
#ifndef QRSYM_MICROQR_MICRO_CODEWORDS_H
#define QRSYM_MICROQR_MICRO_CODEWORDS_H

#include "core/optimal_segment.h"

namespace qrsym {

// Builds the stream of a symbol of the version (1..4) holding the
// zero-terminated data in one segment of the mode (mode id) at the level
// (1 = L, 2 = M, 3 = Q; M1 takes only 1) into stream, a buffer of
// kMicroStreamCapacity characters, which it empties first. On success the
// stream holds exactly the version's data module count of bits (36, 80, 132
// or 192) and the result is MICRO_OK. The data must suit the mode (digits for
// numeric, the alphanumeric set, whole Kanji pairs) and fit the version's
// capacity at the level; otherwise, and for a mode or level the version does
// not offer, the result is MICRO_TOO_LONG. Nothing is allocated. On any
// failure the stream is left empty. The data is read no further than one byte past the
// version's capacity.
int MicroQRCreateCodewords(char* stream, const char* data, int version, int mode, int level);

// The same for exactly `length` bytes of data, zero bytes included.
int MicroQRCreateCodewords(char* stream, const unsigned char* data, int length, int version,
                           int mode, int level);

// The same for several segments written in order: segment k holds the
// bytes data[nStart .. nStart + nLength) in mode nMode (a mode id; Kanji
// takes whole pairs). MICRO_TOO_LONG, with the stream empty, when the
// version or level is not offered, a segment's mode is not offered by the
// version, its data does not suit the mode or its count does not fit the
// count indicator, or the segments pass the data capacity.
int MicroQRCreateCodewordsSegments(char* stream, const char* data, const DataSegment* segments,
                                   int count, int version, int level);

// The builders of the four versions; M1 always encodes numeric data.
int MicroQRCreateCodewordsM1(char* stream, const char* data);
int MicroQRCreateCodewordsM2(char* stream, const char* data, int mode, int level);
int MicroQRCreateCodewordsM3(char* stream, const char* data, int mode, int level);
int MicroQRCreateCodewordsM4(char* stream, const char* data, int mode, int level);

}  // namespace qrsym

#endif
