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

namespace {

struct PlacementState {
    const int* codewords;
    int count;
    int index;
    int bit;
};

// Moves one cursor a step and writes the next bit if its cell is free.
// Returns false when the walk is over (all bits written, or the cursor left
// the symbol because there were more codewords than free cells).
inline bool StepAndPlace(ModuleMatrix* m, PlacementCursor* c, PlacementState* s) {
    AdvanceCursor(m, c);
    if (c->nX < 0) return false;
    int32_t* cell = &m->cells[c->nX][c->nY];
    if (*cell == MODULE_EMPTY) {
        *cell = (s->codewords[s->index] & s->bit) ? DATA_DARK : DATA_LIGHT;
        s->bit >>= 1;
        if (s->bit == 0) {
            s->bit = 0x80;
            ++s->index;
        }
    }
    return s->index < s->count;
}

}  // namespace

void QRCodePlaceCodewords(ModuleMatrix* m, const int* codewords) {
    // The right cursor walks the right column of the pair, the left cursor
    // the left one; they move in strict alternation, whether or not a cell is
    // free.
    PlacementCursor right = {m->nWidth - 1, m->nHeight, -1};
    PlacementCursor left = {m->nWidth - 2, m->nHeight, -1};
    PlacementState state = {codewords, g_nCodewordCount, 0, 0x80};
    if (state.count <= 0) return;
    while (StepAndPlace(m, &right, &state) && StepAndPlace(m, &left, &state)) {
    }
}

}  // namespace qrsym
