// BCH-coded words of format and version information, computed from their
// generator polynomials over GF(2).
#ifndef QRSYM_CORE_BCH_WORDS_H
#define QRSYM_CORE_BCH_WORDS_H

#include <cstdint>

namespace qrsym {

// Remainder of value (a polynomial over GF(2)) divided by generator, whose
// highest set bit is at position degree.
inline constexpr int32_t Gf2Remainder(int32_t value, int32_t generator, int degree) {
    for (int bit = 30; bit >= degree; --bit) {
        if ((value >> bit) & 1) value ^= generator << (bit - degree);
    }
    return value;
}

// 15-bit word of 5 data bits (0..31) and their (15,5) BCH bits with generator
// x^10 + x^8 + x^5 + x^4 + x^2 + x + 1: the format information of QR Code and
// Micro QR before each one's mask pattern.
inline constexpr int32_t Bch15Word(int data) {
    return (data << 10) | Gf2Remainder(data << 10, 0x537, 10);
}

// 18-bit word of 6 data bits (0..63) and their (18,6) BCH bits with generator
// x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1: QR Code's version
// information, and the rMQR format information before its masks.
inline constexpr int32_t Bch18Word(int data) {
    return (data << 12) | Gf2Remainder(data << 12, 0x1F25, 12);
}

}  // namespace qrsym

#endif
