// The qrsym API's symbol record and the core every encode of the API runs.
#ifndef QRSYM_API_SYMBOL_H
#define QRSYM_API_SYMBOL_H

#include <cstddef>
#include <cstdint>

#include "core/encode_failure.h"
#include "qrsym/qrsym.h"

// A finished symbol: one heap block holding this record, the segments and
// the modules.
struct qrsym_symbol {
    int32_t kind;
    int32_t version;
    int32_t level;
    int32_t mask;
    int32_t width;
    int32_t height;
    int32_t segmentCount;
    int32_t dataBits;      // the data stream's bits, headers included
    int32_t capacityBits;  // the data bits the version and level hold
    qrsym_segment* segments;
    uint8_t* modules;  // row-major, 1 dark
    // The logo area reserved by the encode (width 0: none); its modules are
    // light in `modules`.
    int32_t logoShape;
    int32_t logoX;
    int32_t logoY;
    int32_t logoWidth;
    int32_t logoHeight;
    int32_t logoBorder;
};

namespace qrsym {

// A new symbol with room for width x height modules and `segments` segments
// (fields other than the pointers and sizes unset); null when no memory.
qrsym_symbol* NewSymbol(int width, int height, int segments);

// Encodes data with *options (already read into a whole, current record) and
// returns the symbol, or null with *failure saying why. Touches no
// process-wide state. wantDetails asks for the extra passes that find what
// fits when the data is too long.
qrsym_symbol* EncodeSymbol(const qrsym_options& options, const unsigned char* data,
                           std::size_t length, bool wantDetails, EncodeFailure* failure);

// Splits data over a Structured Append sequence of QR Code symbols (see
// qrsym_encode_sequence) into out[0 .. *count - 1]; false with *failure
// saying why, no symbol left and *count 0.
bool EncodeSequence(const qrsym_options& options, const unsigned char* data, std::size_t length,
                    int symbols, qrsym_symbol** out, int* count, EncodeFailure* failure);

}  // namespace qrsym

#endif
