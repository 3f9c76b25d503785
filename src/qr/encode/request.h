// QrRequest: one QR Code encoding request, copied from the host's WorkSpace.
#ifndef QRSYM_QR_ENCODE_REQUEST_H
#define QRSYM_QR_ENCODE_REQUEST_H

#include <cstdint>

namespace qrsym {

struct QrRequest {
    int32_t nVersion;    // in: fixed version or search start; out: version built
    int32_t* pEciMarks;  // ECI escapes found by the tilde expansion; null outside it
    int32_t nEcLevel;    // 0 = L, 1 = M, 2 = Q, 3 = H
    int32_t nMode;       // 0 alnum, 1 byte, 2 numeric, 3 Kanji, 4 automatic
    int32_t nEci;        // negative = no ECI header
    int32_t nFnc1;       // 0 none, 1 first position, 2 second position
    int32_t nSaIndex;    // Structured Append position 1..16
    int32_t nSaTotal;    // Structured Append total 1..16
    int32_t nAppIndicator;
    uint8_t bStructuredAppend;
    uint8_t bTilde;
    uint8_t bAutoVersion;
    char szData[7101];    // at most 7100 bytes, then a zero byte
    int32_t nDataLength;  // 0 = up to the first zero byte
    // Automatic mode: the shortest segmentation instead of the look-ahead rules.
    uint8_t bOptimalSegments;
    // Structured Append: non-zero writes nSaParity (0..255) as the parity,
    // for a symbol of a sequence whose parity covers the whole message; zero
    // writes the XOR of this symbol's own data.
    uint8_t bExplicitParity;
    int32_t nSaParity;
};

}  // namespace qrsym

#endif
