// MicroQrRequest: one Micro QR encoding request and its finished rows; and
// MicroQrSymbol, the same encode with the symbol in packed rows.
#ifndef QRSYM_MICROQR_MICRO_REQUEST_H
#define QRSYM_MICROQR_MICRO_REQUEST_H

#include <cstdint>

namespace qrsym {

// Modules per side of the largest symbol (M4).
constexpr int kMicroGridSide = 17;

struct MicroQrRequest {
    int32_t nRows;          // symbol rows written, 11..17; 0 on failure
    int32_t nCols;          // equal to nRows
    int32_t nLevel;         // one-based: 1 L, 2 M, 3 Q, 4 H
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

// One encode without text rows: the inputs of a MicroQrRequest (same
// meanings) and the finished symbol as packed rows, the form drawing takes:
// bit c of nRowBits[r] is the module in row r, column c, 1 dark; bits and
// rows from nSize on are 0. The exports and the qrsym API encode through
// one; a MicroQrRequest adds the text rows and the error text to it.
struct MicroQrSymbol {
    int32_t nLevel;
    int32_t nModeReq;
    int32_t nVersion;
    int32_t bOptimalSegments;
    int32_t nMaskRequest;
    int32_t nSize;      // out: modules per side, 11..17; 0 until a symbol is made
    int32_t nMaskUsed;  // out: the mask applied
    uint64_t nRowBits[kMicroGridSide];
};

// A symbol record with these inputs, no symbol yet. The rows are left as they
// are, not zeroed: a successful encode writes every one of them, and nothing
// reads them otherwise.
inline MicroQrSymbol MicroSymbolInputs(int32_t level, int32_t modeReq, int32_t version,
                                       int32_t optimalSegments, int32_t maskRequest) {
    MicroQrSymbol symbol;
    symbol.nLevel = level;
    symbol.nModeReq = modeReq;
    symbol.nVersion = version;
    symbol.bOptimalSegments = optimalSegments;
    symbol.nMaskRequest = maskRequest;
    symbol.nSize = 0;
    symbol.nMaskUsed = 0;
    return symbol;
}

}  // namespace qrsym

#endif
