#include "microqr/micro_rs.h"

#include "qr/ecc/reed_solomon.h"

namespace qrsym {

void MicroRsEncode(int n, int k, const uint8_t* data, uint8_t* ec) {
    int codewords[kMicroMaxDataCodewords + kMicroMaxEcCodewords];
    for (int c = 0; c < k; ++c) codewords[c] = data[c];
    // Every count from 1 to 14 has a generator, so the division always runs.
    RsEncodeBlock(codewords, k, n);
    for (int i = 0; i < n; ++i) ec[i] = static_cast<uint8_t>(codewords[k + i]);
}

}  // namespace qrsym
