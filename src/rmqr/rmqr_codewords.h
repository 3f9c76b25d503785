// rMQR error correction: the data codewords cut into blocks, each block's
// Reed-Solomon codewords, and the interleaved sequence placed in the symbol.
#ifndef QRSYM_RMQR_RMQR_CODEWORDS_H
#define QRSYM_RMQR_RMQR_CODEWORDS_H

#include <cstdint>

namespace qrsym {

// data: the data codewords of the version index and level (RMQR_LEVEL_*).
// Writes the version's total codeword count to out: data codewords column by
// column over the blocks (short blocks first, a long block's last codeword
// after the columns all blocks share), then the EC codewords the same way.
// False, with out unspecified, when the level's EC count per block has no
// generator (the tables are checked for that when they are compiled).
[[nodiscard]] bool RmqrInterleaveCodewords(const uint8_t* data, int index, int level, uint8_t* out);

}  // namespace qrsym

#endif
