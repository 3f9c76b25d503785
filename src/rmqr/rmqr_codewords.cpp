#include "rmqr/rmqr_codewords.h"

#include "core/reed_solomon.h"
#include "rmqr/rmqr_versions.h"

namespace qrsym {

namespace {

constexpr bool EveryEcCountHasAGenerator() {
    for (int i = 0; i < kRmqrVersionCount; ++i)
        for (int level = 0; level < 2; ++level)
            if (!RsHasGenerator(RmqrEcPerBlock(i, level))) return false;
    return true;
}
static_assert(EveryEcCountHasAGenerator(), "every rMQR block's EC count has a generator");

}  // namespace

bool RmqrInterleaveCodewords(const uint8_t* data, int index, int level, uint8_t* out) {
    const RmqrBlocks& b = rmqrVersions[index].level[level];
    const int blocks = b.nBlocks;
    const int shortLength = b.nDataCodewords / blocks;
    const int longBlocks = b.nDataCodewords % blocks;
    const int firstLong = blocks - longBlocks;
    const int ec = RmqrEcPerBlock(index, level);
    const int dataCount = b.nDataCodewords;

    // The EC codewords of every block, block after block: the short blocks
    // and the long ones are encoded as two runs of equal lengths.
    uint8_t ecStore[kRmqrMaxCodewords];
    if (!RsEncodeBlocks(data, shortLength, firstLong, ec, ecStore) ||
        !RsEncodeBlocks(data + firstLong * shortLength, shortLength + 1, longBlocks, ec,
                        ecStore + firstLong * ec))
        return false;
    int start = 0;
    for (int k = 0; k < blocks; ++k) {
        const int length = shortLength + (k >= firstLong ? 1 : 0);
        for (int j = 0; j < length; ++j) {
            // Data codeword j of block k: after j full columns, then the
            // blocks before k in column j (a short block has no column
            // shortLength).
            const int at =
                j < shortLength ? j * blocks + k : shortLength * blocks + (k - firstLong);
            out[at] = data[start + j];
        }
        for (int j = 0; j < ec; ++j) out[dataCount + j * blocks + k] = ecStore[k * ec + j];
        start += length;
    }
    return true;
}

}  // namespace qrsym
