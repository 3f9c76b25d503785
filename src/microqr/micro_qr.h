// Micro QR encoder entry point.
#ifndef QRSYM_MICROQR_MICRO_QR_H
#define QRSYM_MICROQR_MICRO_QR_H

#include "core/encode_failure.h"
#include "core/optimal_segment.h"
#include "microqr/micro_request.h"

namespace qrsym {

// Result codes of MicroQREncodeSymbol; with every code but 0 the text beside
// it is copied into a request's szError.
enum : int {
    MICRO_OK = 0,
    MICRO_TOO_LONG = 5,  // "Input data too long"
    MICRO_LEVEL_H = 8,   // "Error correction level H not available for Micro QR symbols"
    // "Not enough memory": a heap block of the encoder could not be had; the
    // encoder then holds nothing and the next request works as usual. (The
    // stream builders take their Reed-Solomon tables from compile-time
    // constants and allocate nothing, so no request meets this code today.)
    MICRO_OUT_OF_MEMORY = 9,
};

// Encodes the zero-terminated data into the symbol's packed rows; returns a
// code. Level H fails; a level outside 1..4 reads as L (and is written back
// as 1); the requested mode counts only for Kanji, and only where Kanji mode
// carries the data exactly.
int MicroQREncodeSymbol(MicroQrSymbol* symbol, const char* data);

// The same into a request: rows, size and mask on success, the text of the
// code in szError on failure, nLevel normalised as above.
int MicroQREncodeSymbol(MicroQrRequest* request, const char* data);

// The encoder core that every interface runs: encodes `length` bytes (zero
// bytes included) in one segment of the mode id, which the data must suit,
// at the symbol's level (1..3), version (1..4, or automatic: the smallest
// that holds the data) and mask request. Fills *f (when not null) with why a
// request fails.
int MicroQREncodeSegment(MicroQrSymbol* symbol, const unsigned char* data, int length, int mode,
                         EncodeFailure* f);

// The most data bytes any Micro QR symbol holds (M4-L numeric).
constexpr int kMicroMostBytes = 35;

// The same with the shortest mix of the segment modes each version offers
// (automatic mode): the smallest version (from the symbol's, when fixed)
// whose mix fits. On success the segments written go to used (room for
// kMicroMostBytes, may be null) and their number to *usedCount. kanjiMarks:
// null, or a mark per data byte of text turned into Shift JIS
// (SegmentCosts::pKanjiMarks).
int MicroQREncodeMixed(MicroQrSymbol* symbol, const unsigned char* data, int length,
                       DataSegment* used, int* usedCount, EncodeFailure* f,
                       const uint8_t* kanjiMarks = nullptr);

// The mode the content allows: numeric for digits only (no data too),
// alphanumeric within the 45-character set, byte otherwise.
int MicroContentMode(const unsigned char* data, int length);

// Offset of the first byte pair Kanji mode cannot carry (or of a lone last
// byte); -1 when it carries all of them.
int MicroFirstKanjiFault(const unsigned char* data, int length);

}  // namespace qrsym

#endif
