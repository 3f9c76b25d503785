#include "microqr/micro_rs.h"

namespace qrsym {

namespace {

constexpr bool GeneratorsHaveNoZeroCoefficient() {
    for (int n = 1; n <= kMicroMaxEcCodewords; ++n)
        for (int j = 0; j < n; ++j)
            if (microGenerators.nCoefficient[n][j] == 0) return false;
    return true;
}
static_assert(GeneratorsHaveNoZeroCoefficient(), "a generator coefficient has no logarithm");

}  // namespace

void MicroRsEncode(int n, int k, const uint8_t* data, uint8_t* ec) {
    const uint8_t* g = microGenerators.nLog[n];
    for (int i = 0; i < n; ++i) ec[i] = 0;
    for (int c = 0; c < k; ++c) {
        const int f = data[c] ^ ec[0];
        if (f == 0) {
            for (int i = 0; i < n - 1; ++i) ec[i] = ec[i + 1];
            ec[n - 1] = 0;
            continue;
        }
        const int lf = microGf256.nLog[f];
        for (int i = 0; i < n - 1; ++i)
            ec[i] = static_cast<uint8_t>(ec[i + 1] ^ microGf256.nExp[lf + g[n - 1 - i]]);
        ec[n - 1] = microGf256.nExp[lf + g[0]];
    }
}

}  // namespace qrsym
