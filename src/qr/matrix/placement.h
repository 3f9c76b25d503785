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

void AdvanceCursor(const ModuleMatrix* m, PlacementCursor* c);

// Places g_nCodewordCount codewords into the MODULE_EMPTY cells.
void QRCodePlaceCodewords(ModuleMatrix* m, const int* codewords);

}  // namespace qrsym

#endif
