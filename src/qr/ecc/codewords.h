// Codeword assembly: terminator, padding, blocks, error correction and
// interleaving of a QR Code symbol.
#ifndef QRSYM_QR_ECC_CODEWORDS_H
#define QRSYM_QR_ECC_CODEWORDS_H

#include <cstdint>

#include "base/bit_string.h"
#include "base/diagnostics.h"

namespace qrsym {

constexpr int kMaxCodewords = 3706;  // total codewords of version 40
constexpr int kMaxBlocks = 1000;

// Where one block's codewords sit in the data and EC stores.
struct BlockList {
    int32_t count;
    int32_t dataStart[kMaxBlocks];
    int32_t dataLength[kMaxBlocks];  // bDNum
    int32_t ecStart[kMaxBlocks];
    int32_t ecLength[kMaxBlocks];
};

// The working storage of one codeword assembly (about 23 KB), kept by the
// caller so that it need not live on the stack.
struct CodewordScratch {
    uint8_t data[kMaxCodewords];
    uint8_t ec[kMaxCodewords];
    BlockList blocks;
};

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

// The same work in the caller's scratch storage, printing through sink and
// giving the length in *count instead of g_nCodewordCount, which it leaves
// alone.
int* QRCodeCreateCodewords(BitString* bits, int version, int ecLevel, CodewordScratch* scratch,
                           const DiagnosticSink& sink, int32_t* count);

}  // namespace qrsym

#endif
