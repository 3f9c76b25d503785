// rMQR module matrix: function patterns, codeword placement, the fixed data
// mask and the two copies of the format information.
#ifndef QRSYM_RMQR_RMQR_MATRIX_H
#define QRSYM_RMQR_RMQR_MATRIX_H

#include <cstdint>

#include "rmqr/rmqr_versions.h"

namespace qrsym {

// Cell bits: dark, and function (finder, timing, alignment, corner patterns,
// separators, format information).
enum : uint8_t { RMQR_DARK = 1, RMQR_FUNCTION = 2 };

// Row-major cells, cell[r * nWidth + c] for row r from the top and column c
// from the left.
struct RmqrMatrix {
    int32_t nHeight;
    int32_t nWidth;
    uint8_t cell[kRmqrMaxModules];
};

// Format words, 18 bits: (level << 5 | index) with its BCH bits, masked for
// the copy beside the finder (left) or beside the sub-pattern (right).
int32_t RmqrFormatWord(int index, int level, bool right);

// A fresh matrix of the version index: function patterns drawn, the format
// areas reserved (light), every other cell a light data cell.
void RmqrInitMatrix(RmqrMatrix* m, int index);

// Places count codewords (most significant bit first) and then zero bits in
// the data cells, in two-column strips from the right, the first upwards.
void RmqrPlaceCodewords(RmqrMatrix* m, const uint8_t* codewords, int count);

// Inverts the data cells where (row / 2 + column / 3) is even.
void RmqrApplyMask(RmqrMatrix* m);

// Writes both copies of the format information of the index and level.
void RmqrWriteFormatInfo(RmqrMatrix* m, int index, int level);

// The whole matrix of the version index and level from its final codeword
// sequence (the version's total count).
void RmqrBuildMatrix(RmqrMatrix* m, int index, int level, const uint8_t* codewords);

}  // namespace qrsym

#endif
