// MicroQrRequest: one Micro QR encoding request and its finished rows.
#ifndef QRSYM_MICROQR_MICRO_REQUEST_H
#define QRSYM_MICROQR_MICRO_REQUEST_H

#include <cstdint>

#include "qrsym/gdi.h"

namespace qrsym {

struct MicroQrRequest {
    int32_t nRows;  // symbol rows written, 11..17; 0 on failure
    int32_t nCols;  // equal to nRows
    int32_t nLevel;  // one-based: 1 L, 2 M, 3 Q, 4 H
    char szRows[90][1000];  // '1' dark, '0' light
    char szError[104];
    int32_t nModeReq;  // one-based: 1 alnum, 2 byte, 3 numeric, 4 Kanji, 5 auto
    int32_t nVersion;  // 1..4 = M1..M4, anything else automatic
    // Non-zero: the shortest mix of the modes each version offers instead of
    // one mode for all the data.
    int32_t bOptimalSegments;
    int32_t nMaskRequest;  // 0: the best-scoring mask; 1..4: mask 0..3
    int32_t nMaskUsed;     // out: the mask applied
};

}  // namespace qrsym

#endif
