// Codeword placement: the two-column zigzag walk of QR Code symbols.
#ifndef QRSYM_QR_MATRIX_PLACEMENT_H
#define QRSYM_QR_MATRIX_PLACEMENT_H

#include <cstdint>
#include <functional>

#include "qr/matrix/module_matrix.h"

namespace qrsym {

// Called with (x, y) for each free cell in placement order; returns false to
// stop the walk.
using FreeCellVisitor = std::function<bool(int x, int y)>;

// Visits the MODULE_EMPTY cells in the zigzag order from the bottom-right
// corner: two columns at a time, upward and downward in turn, the right
// cell of a row before the left, column 6 (the timing column) skipped.
void ForEachFreeCell(const ModuleMatrix& m, const FreeCellVisitor& visit);

// Places g_nCodewordCount codewords (0..255 each, most significant bit first)
// into the MODULE_EMPTY cells as DATA_DARK / DATA_LIGHT, in the zigzag order
// from the bottom-right corner; free cells left over (the remainder bits) stay
// MODULE_EMPTY. More codewords than free cells: placing stops at the left edge.
void QRCodePlaceCodewords(ModuleMatrix* m, const int* codewords);

// The same for `count` codewords.
void QRCodePlaceCodewords(ModuleMatrix* m, const int* codewords, int count);

}  // namespace qrsym

#endif
