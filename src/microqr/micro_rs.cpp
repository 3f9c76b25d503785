#include "microqr/micro_rs.h"

#include "core/reed_solomon.h"
#include "microqr/micro_versions.h"

namespace qrsym {

namespace {

constexpr bool EveryEcCountHasAGenerator() {
    for (const MicroVersionInfo& v : microVersionTable)
        for (int n : v.nEcCodewords)
            if (n != 0 && (n > kMicroMaxEcCodewords || !RsHasGenerator(n))) return false;
    return true;
}
static_assert(EveryEcCountHasAGenerator(), "every Micro QR symbol's EC count has a generator");

}  // namespace

bool MicroRsEncode(int n, int k, const uint8_t* data, uint8_t* ec) {
    // The callers' stores hold kMicroMaxEcCodewords: a larger count is
    // refused even where the library has its generator.
    if (n > kMicroMaxEcCodewords) return false;
    return RsEncodeBlocks(data, k, 1, n, ec);
}

}  // namespace qrsym
