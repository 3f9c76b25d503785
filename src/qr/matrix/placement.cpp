#include "qr/matrix/placement.h"

#include "qr/ecc/codewords.h"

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

void QRCodePlaceCodewords(ModuleMatrix* m, const int* codewords) {
    // cursors[0] walks the right column of the pair, cursors[1] the left one;
    // they move in strict alternation, whether or not a cell is free.
    PlacementCursor cursors[2] = {{m->nWidth - 1, m->nHeight, -1}, {m->nWidth - 2, m->nHeight, -1}};
    int next = 0;
    const int count = g_nCodewordCount;
    for (int i = 0; i < count; ++i) {
        const int codeword = codewords[i];
        for (int bit = 0x80; bit != 0; bit >>= 1) {
            PlacementCursor* c;
            do {
                c = &cursors[next];
                next ^= 1;
                AdvanceCursor(m, c);
                // More codewords than free cells: stop at the left edge
                // instead of writing outside the symbol.
                if (c->nX < 0) return;
            } while (m->cells[c->nX][c->nY] != MODULE_EMPTY);
            m->cells[c->nX][c->nY] = (codeword & bit) ? DATA_DARK : DATA_LIGHT;
        }
    }
}

}  // namespace qrsym
