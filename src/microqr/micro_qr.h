// Micro QR encoder entry point.
#ifndef QRSYM_MICROQR_MICRO_QR_H
#define QRSYM_MICROQR_MICRO_QR_H

#include "microqr/micro_request.h"

namespace qrsym {

// Result codes of MicroQREncodeSymbol; with every code but 0 the text beside
// it is copied into the request's szError.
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

// Encodes the zero-terminated data into request (rows, size); returns a code.
int MicroQREncodeSymbol(MicroQrRequest* request, const char* data);

}  // namespace qrsym

#endif
