// Reed-Solomon error correction over GF(256): the field, the generator
// polynomials and the division that every symbol kind's blocks use.
#ifndef QRSYM_CORE_REED_SOLOMON_H
#define QRSYM_CORE_REED_SOLOMON_H

#include <cstdint>

namespace qrsym {

// gfExp[i] = a^i in GF(256) reduced by x^8 + x^4 + x^3 + x^2 + 1, a = 2
// (gfExp[255] = 1); gfLog[v] = i with a^i = v for v = 1..255 (gfLog[0] = 0).
extern const int32_t (&gfExp)[256];
extern const int32_t (&gfLog)[256];

// EC codeword counts that have a generator polynomial: QR Code's list (7, 10,
// 13, 15 and every even count from 16 to 68 but 38), the counts only rMQR
// blocks use (8, 9, 12, 14) and the rest of the counts 1 to 14, which Micro
// QR's coder takes (its symbols use 2, 5, 6, 8, 10 and 14).
inline constexpr int kRsGeneratorCounts[] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 24,
    26, 28, 30, 32, 34, 36, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68};

// Whether the library has the generator for n EC codewords, so that the
// divisions below accept n; for checking a kind's tables when it is compiled.
constexpr bool RsHasGenerator(int n) {
    for (int count : kRsGeneratorCounts)
        if (count == n) return true;
    return false;
}

// Generator polynomial coefficients (field elements, highest degree first,
// leading 1 left out) for n error correction codewords; nullptr for a count
// that has no table.
const int32_t* GeneratorTable(int n);

struct RsEncoder {
    int32_t nModulus;
    const int32_t* pGenerator;
};

// nModulus = 255, no generator selected.
void RsInit(RsEncoder* e);
// Product of two field elements (0..255): 0 when either is 0, otherwise
// gfExp[(gfLog[a] + gfLog[b]) mod nModulus].
int GfMultiply(const RsEncoder* e, int a, int b);
// Selects the generator for n; a count not in the list selects the one for 68.
void RsSelectGenerator(RsEncoder* e, int n);
// codewords[0..k-1] data in (0..255, unchanged); codewords[k..k+n-1] receive
// the n EC codewords, the remainder of d(x) x^n divided by g_n(x), highest
// degree first. Selects the generator itself. n is 1..68 (nothing is written
// otherwise); the array must hold k + n entries. No allocation.
void RsComputeRemainder(RsEncoder* e, int* codewords, int k, int n);

// The same division for `blocks` blocks of k data codewords each that share
// the count n, the encoders' path: block b's data at data + b * k, its n EC
// codewords to ec + b * n. The blocks are divided side by side, so that
// their table look-ups overlap. n is any count with a generator in the
// library: QR Code's counts, rMQR's 8, 9, 12 and 14 and every count from 1
// to 14 (Micro QR's). Returns false, writing nothing, for a count without
// one.
[[nodiscard]] bool RsEncodeBlocks(const uint8_t* data, int k, int blocks, int n, uint8_t* ec);

}  // namespace qrsym

#endif
