// Micro QR encoder entry point.
#ifndef QRSYM_MICROQR_MICRO_QR_H
#define QRSYM_MICROQR_MICRO_QR_H

#include "microqr/micro_request.h"

namespace qrsym {

// Result codes of MicroQREncodeSymbol.
enum : int {
    MICRO_OK = 0,
    MICRO_TOO_LONG = 5,       // "Input data too long"
    MICRO_LEVEL_H = 8,        // "Error correction level H not available for Micro QR symbols"
    MICRO_OUT_OF_MEMORY = 9,  // "Not enough memory"
};

// Encodes the zero-terminated data into request (rows, size); returns a code.
int MicroQREncodeSymbol(MicroQrRequest* request, const char* data);

}  // namespace qrsym

#endif
