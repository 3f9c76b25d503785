// Codeword assembly: terminator, padding, blocks, error correction and
// interleaving of a QR Code symbol.
#ifndef QRSYM_QR_ECC_CODEWORDS_H
#define QRSYM_QR_ECC_CODEWORDS_H

#include <cstdint>

#include "qr/encode/bit_string.h"

namespace qrsym {

// Length of the array the last successful QRCodeCreateCodewords returned.
extern int32_t g_nCodewordCount;

// Completes the data bit stream of (version 1..40, level 0..3) with
// terminator, fill and pad codewords, adds the EC codewords of every block and
// returns the interleaved sequence of all the version's codewords (caller
// releases it with ReleaseBlock); g_nCodewordCount receives its length and the
// stream is left empty. On failure returns nullptr and changes neither
// g_nCodewordCount nor the stream: "Too many codewords" is printed when the
// stream is longer than the data bits (by any amount) or overflowed its
// buffer; no memory, or a version or level out of range, prints nothing.
int* QRCodeCreateCodewords(BitString* bits, int version, int ecLevel);

}  // namespace qrsym

#endif
