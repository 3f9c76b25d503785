// The Micro QR Reed-Solomon coder with tables built at run time.
#ifndef QRSYM_TESTS_MICROQR_MICRO_RS_REFERENCE_H
#define QRSYM_TESTS_MICROQR_MICRO_RS_REFERENCE_H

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

}  // namespace qrsym

#endif
