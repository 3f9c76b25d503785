// Reed-Solomon coder of the Micro QR encoder: the error correction codewords
// of a symbol's data codewords, by the library's one GF(256) division (the
// field polynomial 285 and the first root exponent 0 that every Micro QR
// symbol uses, with generators computed at compile time).
#ifndef QRSYM_MICROQR_MICRO_RS_H
#define QRSYM_MICROQR_MICRO_RS_H

#include <cstdint>

namespace qrsym {

// The most error correction codewords of a Micro QR symbol (M4-Q).
constexpr int kMicroMaxEcCodewords = 14;

// Writes the n (1 .. 14) error correction codewords of the k data codewords
// into ec, highest remainder coefficient first, and returns true; false,
// writing nothing, for a count outside 1 .. 14. No state, no
// allocation.
[[nodiscard]] bool MicroRsEncode(int n, int k, const uint8_t* data, uint8_t* ec);

}  // namespace qrsym

#endif
