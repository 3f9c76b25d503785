// Codeword placement: the two-column zigzag walk of QR Code symbols.
#ifndef QRSYM_QR_MATRIX_PLACEMENT_H
#define QRSYM_QR_MATRIX_PLACEMENT_H

#include <cstdint>

#include "qr/matrix/module_matrix.h"

namespace qrsym {

struct PlacementCursor {
    int32_t nX;
    int32_t nY;
    int32_t nDir;  // -1 up, +1 down
};

// One step of the walk: along the column, turning into the next column pair
// at the top and bottom edges; the pair (8, 7) is followed by (5, 4), so
// column 6 (vertical timing) is never entered.
void AdvanceCursor(const ModuleMatrix* m, PlacementCursor* c);

// Places g_nCodewordCount codewords (0..255 each, most significant bit first)
// into the MODULE_EMPTY cells as DATA_DARK / DATA_LIGHT, in the zigzag order
// from the bottom-right corner; free cells left over (the remainder bits) stay
// MODULE_EMPTY. More codewords than free cells: placing stops at the left edge.
void QRCodePlaceCodewords(ModuleMatrix* m, const int* codewords);

// The same for `count` codewords.
void QRCodePlaceCodewords(ModuleMatrix* m, const int* codewords, int count);

}  // namespace qrsym

#endif
