#include "qr/matrix/placement.h"

#include "qr/ecc/codewords.h"

namespace qrsym {

namespace {

// The column a cursor turns into at an edge.
inline int NextColumn(int x) {
    return x - ((x == 7 || x == 8) ? 3 : 2);
}

}  // namespace

void ForEachFreeCell(const ModuleMatrix& m, const FreeCellVisitor& visit) {
    // The walk of two cursors in strict alternation, the right one starting
    // on the last column and the left one a column to its left: they share
    // the row and the direction and turn together, so the walk visits the
    // cells (right, y), (left, y) row by row through each pair of columns,
    // upward and downward in turn. In a symbol (odd width) the left column
    // is always the right one minus one and the pair (8, 7) is followed by
    // (5, 4).
    const int h = m.nHeight;
    bool upward = true;
    for (int right = m.nWidth - 1, left = m.nWidth - 2; right >= 0;
         right = NextColumn(right), left = NextColumn(left), upward = !upward) {
        // A left cursor outside the symbol ends the walk on its first step,
        // after the right cursor's first cell.
        const int sides = left >= 0 ? 2 : 1;
        const int rows = left >= 0 ? h : (h > 0 ? 1 : 0);
        const int columns[2] = {right, left};
        for (int k = 0; k < rows; ++k) {
            const int y = upward ? h - 1 - k : k;
            for (int side = 0; side < sides; ++side) {
                if (m.cells[columns[side]][y] != MODULE_EMPTY) continue;
                if (!visit(columns[side], y)) return;
            }
        }
        if (left < 0) return;
    }
}

void QRCodePlaceCodewords(ModuleMatrix* m, const int* codewords) {
    QRCodePlaceCodewords(m, codewords, g_nCodewordCount);
}

void QRCodePlaceCodewords(ModuleMatrix* m, const int* codewords, int count) {
    if (count <= 0) return;
    int index = 0;
    int bit = 7;
    // The walk only tests cells it has not visited yet, so writing the
    // visited ones as it goes changes nothing of the order.
    ForEachFreeCell(*m, [&](int x, int y) {
        m->cells[x][y] = ((codewords[index] >> bit) & 1) ? DATA_DARK : DATA_LIGHT;
        if (--bit < 0) {
            if (++index == count) return false;
            bit = 7;
        }
        return true;
    });
}

}  // namespace qrsym
