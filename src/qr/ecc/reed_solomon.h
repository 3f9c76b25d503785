// Reed-Solomon error correction codewords of one QR Code block.
#ifndef QRSYM_QR_ECC_REED_SOLOMON_H
#define QRSYM_QR_ECC_REED_SOLOMON_H

#include <cstdint>

namespace qrsym {

extern const int32_t gfExp[256];
extern const int32_t gfLog[256];

// Generator polynomial coefficients (field elements, highest degree first,
// leading 1 left out) for n error correction codewords; nullptr for a count
// that has no table.
const int32_t* GeneratorTable(int n);

struct RsEncoder {
    int32_t nModulus;
    const int32_t* pGenerator;
};

void RsInit(RsEncoder* e);
int GfMultiply(const RsEncoder* e, int a, int b);
// Selects the generator for n; a count not in the list selects the one for 68.
void RsSelectGenerator(RsEncoder* e, int n);
// codewords[0..k-1] data in; codewords[k..k+n-1] EC codewords out.
void RsComputeRemainder(RsEncoder* e, int* codewords, int k, int n);

}  // namespace qrsym

#endif
