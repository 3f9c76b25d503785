// Reed-Solomon coder of the Micro QR encoder: GF(2^m) tables and a generator
// polynomial built at run time, and the shift-register division that yields
// the error correction codewords; beside it the same code for the symbols'
// one field and root, from tables computed at compile time, which the stream
// builders use.
#ifndef QRSYM_MICROQR_MICRO_RS_H
#define QRSYM_MICROQR_MICRO_RS_H

#include <cstdint>

namespace qrsym {

// The coder's library-wide state. The three arrays are heap blocks owned by
// the state from MicroRsInitField / MicroRsMakeGenerator until MicroRsFree.
// Not reentrant: one stream is coded at a time.
struct MicroRsState {
    int nFieldMax;    // 2^m - 1, the modulus of exponent sums
    int nPolynomial;  // field polynomial, 285 (0x11D) for GF(256)
    int nSymbolBits;  // m
    int nEcCount;     // degree n of the current generator
    int* pLog;        // 2^m entries: pLog[x] = e with alpha^e = x (x >= 1)
    int* pExp;        // 2^m - 1 entries: pExp[e] = alpha^e
    int* pGenerator;  // n + 1 coefficients, index j for x^j; index n is 1
};

extern MicroRsState g_microRs;

// Builds the log and exp tables of GF(2^m) for the given field polynomial
// (m is the polynomial's degree, 2 to 8: codewords are bytes). Releases any tables held before.
// Returns false, with nothing held, when the polynomial is unusable or an
// allocation fails.
bool MicroRsInitField(int polynomial);

// Builds the generator of degree n (n >= 1) with the roots alpha^first to
// alpha^(first + n - 1). Needs the field tables. Returns false, the field
// tables still held, when they are missing, n < 1 or the allocation fails.
bool MicroRsMakeGenerator(int n, int first);

// Writes the n error correction codewords of the k data codewords into ec
// (at least n bytes), highest remainder coefficient first. Needs the field
// and the generator; without them ec is left untouched.
void MicroRsRemainder(int k, const uint8_t* data, uint8_t* ec);

// Releases the tables and the generator; safe to call at any time.
void MicroRsFree();

// The same code over GF(256) with the field polynomial 285 and the first root
// exponent 0, which is what every Micro QR symbol uses, from tables computed
// at compile time: no state, no allocation, no table building per stream.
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
// into ec, highest remainder coefficient first: the codewords MicroRsRemainder
// gives after MicroRsInitField (285) and MicroRsMakeGenerator (n, 0).
void MicroRsEncode(int n, int k, const uint8_t* data, uint8_t* ec);

}  // namespace qrsym

#endif
