// Reed-Solomon coder of the Micro QR encoder: the shift-register division
// that yields the error correction codewords, over the symbols' one field and
// root, from tables computed at compile time.
#ifndef QRSYM_MICROQR_MICRO_RS_H
#define QRSYM_MICROQR_MICRO_RS_H

#include <cstdint>

namespace qrsym {

// GF(256) with the field polynomial 285 and the first root exponent 0, which is what every Micro QR
// symbol uses, from tables computed at compile time: no state, no allocation, no table building per
// stream.
constexpr int kMicroMaxEcCodewords = 14;

// Exponents are doubled so that the sum of two logarithms needs no
// reduction; nLog[0] is never read.
struct MicroGf256 {
    uint8_t nExp[2 * 255];
    uint8_t nLog[256];
};

constexpr MicroGf256 MicroMakeGf256() {
    MicroGf256 gf{};
    int x = 1;
    for (int e = 0; e < 255; ++e) {
        gf.nExp[e] = static_cast<uint8_t>(x);
        gf.nExp[e + 255] = static_cast<uint8_t>(x);
        gf.nLog[x] = static_cast<uint8_t>(e);
        x <<= 1;
        if (x & 0x100) x ^= 285;
    }
    return gf;
}

constexpr MicroGf256 microGf256 = MicroMakeGf256();

// Generators with the roots alpha^0 .. alpha^(n-1), n = 1 .. 14: row n,
// index j for x^j (j < n; the leading coefficient is 1), as coefficients and
// as their logarithms (none of them is 0, which the library checks when it is
// compiled).
struct MicroGenerators {
    uint8_t nCoefficient[kMicroMaxEcCodewords + 1][kMicroMaxEcCodewords];
    uint8_t nLog[kMicroMaxEcCodewords + 1][kMicroMaxEcCodewords];
};

constexpr MicroGenerators MicroMakeGenerators() {
    MicroGenerators generators{};
    for (int n = 1; n <= kMicroMaxEcCodewords; ++n) {
        int g[kMicroMaxEcCodewords + 1] = {1};
        for (int step = 0; step < n; ++step) {
            // g(x) * (x + alpha^step)
            g[step + 1] = 1;
            for (int j = step; j >= 0; --j) {
                int product = g[j] == 0 ? 0 : microGf256.nExp[microGf256.nLog[g[j]] + step];
                g[j] = product ^ (j > 0 ? g[j - 1] : 0);
            }
        }
        for (int j = 0; j < n; ++j) {
            generators.nCoefficient[n][j] = static_cast<uint8_t>(g[j]);
            generators.nLog[n][j] = microGf256.nLog[g[j]];
        }
    }
    return generators;
}

constexpr MicroGenerators microGenerators = MicroMakeGenerators();

// Writes the n (1 .. 14) error correction codewords of the k data codewords
// into ec, highest remainder coefficient first.
void MicroRsEncode(int n, int k, const uint8_t* data, uint8_t* ec);

}  // namespace qrsym

#endif
