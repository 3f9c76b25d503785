// rMQR bit stream: segments of data in a mode, the FNC1 and ECI headers,
// their lengths for a version, and the finished data codewords.
#ifndef QRSYM_RMQR_RMQR_STREAM_H
#define QRSYM_RMQR_RMQR_STREAM_H

#include <cstdint>

#include "rmqr/rmqr_versions.h"

namespace qrsym {

// The data codewords being written, first bit the most significant bit of
// bytes[0]. Appends past the largest data capacity are dropped and marked.
struct RmqrStream {
    uint8_t bytes[kRmqrMaxDataCodewords];
    int32_t nBits;
    bool bOverflow;
};

void RmqrStreamStart(RmqrStream* stream);

// Appends the low n bits (0..24) of value, most significant first.
void RmqrStreamAppend(RmqrStream* stream, uint32_t value, int n);

// One piece of the stream. Data segments (RMQR_NUMERIC .. RMQR_KANJI) cover
// nLength bytes of the data from nStart and hold nCount characters: digits,
// alphanumeric characters, bytes, or Kanji (two bytes each). Under FNC1
// (bFnc1) an alphanumeric '%' is written doubled and counts twice, and a GS
// byte (0x1D) is written as one '%'. RMQR_ECI carries its
// designator 0..999999 in nStart; RMQR_FNC1_FIRST has no field;
// RMQR_FNC1_SECOND carries the application indicator 0..255 in nStart.
struct RmqrSegment {
    int32_t nMode;
    int32_t nStart;
    int32_t nLength;
    int32_t nCount;
    bool bFnc1;
};

// A data segment of the mode over data[start .. start + length), with its
// character count (fnc1: '%' doubled in alphanumeric mode).
RmqrSegment RmqrDataSegment(int mode, const uint8_t* data, int start, int length, bool fnc1);

// Bits the segment takes in the version: mode indicator, count and data, or
// the header. -1 when its count does not fit the version's count field.
int RmqrSegmentBits(const RmqrSegment& segment, int index);

// Appends the segment; data must hold its bytes and suit its mode.
void RmqrWriteSegment(RmqrStream* stream, const RmqrSegment& segment, const uint8_t* data,
                      int index);

// Ends a stream of at most 8 * dataCodewords bits: a terminator of up to
// three zero bits, zero bits to the byte boundary, then the pad codewords
// 0xEC, 0x11, ... up to dataCodewords.
void RmqrFinishStream(RmqrStream* stream, int dataCodewords);

}  // namespace qrsym

#endif
