// The placement walk one step at a time, the reference for the library's
// walk by column pairs.
#include "qr/matrix/placement_reference.h"

namespace qrsym {

void AdvanceCursor(const ModuleMatrix* m, PlacementCursor* c) {
    c->nY += c->nDir;
    // Turning at an edge moves to the next column pair; from columns 8 and 7
    // the pair jumps over the vertical timing pattern in column 6.
    if (c->nY < 0) {
        c->nY = 0;
        c->nX -= (c->nX == 7 || c->nX == 8) ? 3 : 2;
        c->nDir = 1;
    }
    if (c->nY >= m->nHeight) {
        c->nY = m->nHeight - 1;
        c->nX -= (c->nX == 7 || c->nX == 8) ? 3 : 2;
        c->nDir = -1;
    }
}

}  // namespace qrsym
