#include "microqr/micro_rs.h"

#include "core/reed_solomon.h"

namespace qrsym {

void MicroRsEncode(int n, int k, const uint8_t* data, uint8_t* ec) {
    // Every count from 1 to 14 has a generator, so the division always runs.
    RsEncodeBlocks(data, k, 1, n, ec);
}

}  // namespace qrsym
