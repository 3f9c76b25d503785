// rMQR encoder: a request (data, level, size, mode, headers) to a finished
// symbol, or a failure that names its cause.
#ifndef QRSYM_RMQR_RMQR_ENCODE_H
#define QRSYM_RMQR_RMQR_ENCODE_H

#include <cstddef>
#include <cstdint>

#include "rmqr/rmqr_matrix.h"
#include "rmqr/rmqr_stream.h"

namespace qrsym {

// Headers (FNC1, ECI) and data segments of the largest stream.
constexpr int kRmqrMaxSegments = 128;

struct RmqrRequest {
    const uint8_t* pData;
    int32_t nLength;        // bytes of data (any bytes)
    int32_t nLevel;         // RMQR_LEVEL_M or RMQR_LEVEL_H
    int32_t nVersion;       // 0 automatic; 1..32 exactly version index + 1
    int32_t nMode;          // 0 automatic: the shortest segmentation over the four
                            // modes (Kanji only without ECI or under ECI 20);
                            // or one segment of RMQR_NUMERIC .. RMQR_KANJI
    int32_t nEci;           // -1 none; 0..999999 an ECI header before the data
    int32_t nFnc1;          // 0 none; 1 first position; 2 second position
    int32_t nAppIndicator;  // second position: 0..99, or a letter's code + 100
    int32_t nHeight;        // automatic size: 0 any, or 7, 9, 11, 13, 15, 17
    int32_t nMaxWidth;      // automatic size: 0 any, or the widest allowed
    int32_t nMinVersion;    // automatic size: 0 any, or the lowest version (index + 1)
    bool bLongestPrefix;    // automatic mode, too long: search the longest prefix that
                            // fits (otherwise the capacity is given as -1)
    // Automatic mode: null, or a mark per data byte of text turned into
    // Shift JIS (SegmentCosts::pKanjiMarks).
    const uint8_t* pKanjiMarks;
};

// Fills every field with the defaults: no data, level M, automatic size and
// mode, no ECI and no FNC1, the longest prefix searched.
void RmqrRequestInit(RmqrRequest* request);

enum : int {
    RMQR_OK = 0,
    RMQR_ERR_LEVEL,          // a level other than M and H
    RMQR_ERR_VERSION,        // a version outside 0..32
    RMQR_ERR_SIZE,           // a height rMQR lacks, or a width bound below every width
    RMQR_ERR_MODE,           // a mode outside 0..4
    RMQR_ERR_ECI,            // an ECI designator outside 0..999999
    RMQR_ERR_FNC1,           // an FNC1 position outside 0..2
    RMQR_ERR_APP_INDICATOR,  // an application indicator outside its range
    RMQR_ERR_MODE_DATA,      // the fixed mode cannot carry a byte of the data
    RMQR_ERR_TOO_LONG,       // no allowed size holds the data
    RMQR_ERR_NO_MEMORY,      // the segment search found no memory
};

struct RmqrFailure {
    int32_t nStatus;
    int32_t nFirstIndex;  // too long: the first size tried
    int32_t nIndex;       // too long: the largest size allowed, the level and
    int32_t nLevel;       //   the mode asked for (0 automatic) whose unit
    int32_t nMode;        //   nGiven and nCapacity count: digits, characters,
                          //   bytes (automatic mode too) or Kanji
    int64_t nGiven;       // too long: the data's length in that unit, and the
    int64_t nCapacity;    //   most that fits: one segment's capacity, or in
                          //   automatic mode the longest prefix of the data that
                          //   fits; -1 when the headers alone do not fit
    int64_t nOffset;      // mode data: the first byte the mode cannot carry (in
    int32_t nValue;       //   Kanji mode the pair's first byte) and its value;
    int32_t nPair;        //   the pair (high * 256 + low), -1 for a lone last byte
};

struct RmqrSymbol {
    int32_t nIndex;  // version index 0..31
    int32_t nLevel;
    int32_t nSegmentCount;
    RmqrSegment segments[kRmqrMaxSegments];  // headers first, then the data
    RmqrMatrix matrix;
};

// Encodes the request into *symbol (RMQR_OK), or fills *failure and returns
// its status. Automatic mode allocates the segment search's work area
// (through the library's allocation hooks) and releases it before
// returning; nothing else is allocated. The request's data is only read.
int RmqrEncode(const RmqrRequest* request, RmqrSymbol* symbol, RmqrFailure* failure);

}  // namespace qrsym

#endif
