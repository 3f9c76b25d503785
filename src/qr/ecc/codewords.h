// Codeword assembly: terminator, padding, blocks, error correction and
// interleaving of a QR Code symbol.
#ifndef QRSYM_QR_ECC_CODEWORDS_H
#define QRSYM_QR_ECC_CODEWORDS_H

#include <cstdint>

#include "qr/encode/bit_string.h"

namespace qrsym {

// Length of the array the last successful QRCodeCreateCodewords returned.
extern int32_t g_nCodewordCount;

// Consumes the bit stream and returns the final codeword sequence (caller
// releases it with ReleaseBlock), or nullptr: "Too many codewords" when the
// stream is longer than the data bits, or no memory.
int* QRCodeCreateCodewords(BitString* bits, int version, int ecLevel);

}  // namespace qrsym

#endif
