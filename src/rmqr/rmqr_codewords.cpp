#include "rmqr/rmqr_codewords.h"

#include "qr/ecc/reed_solomon.h"
#include "rmqr/rmqr_versions.h"

namespace qrsym {

namespace {

constexpr int MaxBlockCodewords() {
    int most = 0;
    for (int i = 0; i < kRmqrVersionCount; ++i)
        for (int level = 0; level < 2; ++level) {
            const RmqrBlocks& b = rmqrVersions[i].level[level];
            const int length = (b.nDataCodewords + b.nBlocks - 1) / b.nBlocks;
            const int total = length + RmqrEcPerBlock(i, level);
            most = total > most ? total : most;
        }
    return most;
}

constexpr int kMaxBlockCodewords = MaxBlockCodewords();

}  // namespace

void RmqrInterleaveCodewords(const uint8_t* data, int index, int level, uint8_t* out) {
    const RmqrBlocks& b = rmqrVersions[index].level[level];
    const int blocks = b.nBlocks;
    const int shortLength = b.nDataCodewords / blocks;
    const int longBlocks = b.nDataCodewords % blocks;
    const int firstLong = blocks - longBlocks;
    const int ec = RmqrEcPerBlock(index, level);
    const int dataCount = b.nDataCodewords;

    int block[kMaxBlockCodewords];
    int start = 0;
    for (int k = 0; k < blocks; ++k) {
        const int length = shortLength + (k >= firstLong ? 1 : 0);
        for (int j = 0; j < length; ++j) {
            block[j] = data[start + j];
            // Data codeword j of block k: after j full columns, then the
            // blocks before k in column j (a short block has no column
            // shortLength).
            const int at =
                j < shortLength ? j * blocks + k : shortLength * blocks + (k - firstLong);
            out[at] = data[start + j];
        }
        RsEncodeBlock(block, length, ec);
        for (int j = 0; j < ec; ++j)
            out[dataCount + j * blocks + k] = static_cast<uint8_t>(block[length + j]);
        start += length;
    }
}

}  // namespace qrsym
