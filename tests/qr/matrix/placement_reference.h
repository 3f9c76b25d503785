// A cursor of the codeword placement walk, stepped one cell at a time.
#ifndef QRSYM_TESTS_QR_MATRIX_PLACEMENT_REFERENCE_H
#define QRSYM_TESTS_QR_MATRIX_PLACEMENT_REFERENCE_H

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

}  // namespace qrsym

#endif
