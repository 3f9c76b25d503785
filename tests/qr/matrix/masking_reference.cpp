// The mask penalty rules cell by cell on a masked grid: the plain reading
// of the rules that the packed scoring of the library is checked against.
#include "qr/matrix/masking_reference.h"

namespace qrsym {

namespace {

// The grid is stored column after column with nHeight cells each, so (x, y) sits at x * nHeight +
// y. Only the size is taken from m; colours come from the grid.
inline bool CellDark(const ModuleMatrix* m, const int* grid, int x, int y) {
    return IsDarkModule(grid[x * m->nHeight + y]);
}

constexpr bool kFinderLike[7] = {true, false, true, true, true, false, true};

}  // namespace

int RunLengthAlongX(int x, int y, const ModuleMatrix* m, const int* grid) {
    const bool dark = CellDark(m, grid, x, y);
    // A neighbour of the same colour means the run began earlier. Giving 0 here lets a caller
    // visit all cells and still count each run once.
    if (x >= 1 && CellDark(m, grid, x - 1, y) == dark) return 0;
    int n = 1;
    while (x + n < m->nWidth && CellDark(m, grid, x + n, y) == dark) ++n;
    return n;
}

int RunLengthAlongY(int x, int y, const ModuleMatrix* m, const int* grid) {
    const bool dark = CellDark(m, grid, x, y);
    if (y >= 1 && CellDark(m, grid, x, y - 1) == dark) return 0;
    int n = 1;
    while (y + n < m->nHeight && CellDark(m, grid, x, y + n) == dark) ++n;
    return n;
}

bool FinderLikeAlongX(int x, int y, const ModuleMatrix* m, const int* grid) {
    // Seven cells must fit, so the last possible start is nWidth - 7, which is 14 in a row of 21.
    if (x >= m->nWidth - 6) return false;
    for (int i = 0; i < 7; ++i) {
        if (CellDark(m, grid, x + i, y) != kFinderLike[i]) return false;
    }
    if (x > 0 && CellDark(m, grid, x - 1, y)) return false;
    // A pattern that ends at the edge has x + 7 == nWidth and needs no light cell after it;
    // testing this first keeps the read inside the grid.
    return x + 7 >= m->nWidth || !CellDark(m, grid, x + 7, y);
}

bool FinderLikeAlongY(int x, int y, const ModuleMatrix* m, const int* grid) {
    if (y >= m->nHeight - 6) return false;
    for (int i = 0; i < 7; ++i) {
        if (CellDark(m, grid, x, y + i) != kFinderLike[i]) return false;
    }
    if (y > 0 && CellDark(m, grid, x, y - 1)) return false;
    return y + 7 >= m->nHeight || !CellDark(m, grid, x, y + 7);
}

bool IsUniformBlock(int x, int y, const ModuleMatrix* m, const int* grid) {
    if (x >= m->nWidth - 1 || y >= m->nHeight - 1) return false;
    const bool dark = CellDark(m, grid, x, y);
    return CellDark(m, grid, x + 1, y) == dark && CellDark(m, grid, x, y + 1) == dark &&
           CellDark(m, grid, x + 1, y + 1) == dark;
}

}  // namespace qrsym
