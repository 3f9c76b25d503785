/*
 * Builds the fixed part of a QR Code symbol: the symbol's cells are cleared to MODULE_EMPTY, then
 * finders, separators, alignment patterns, format and version areas and timing lines are drawn
 * over them. The order matters, since alignment placement reads cells to detect the finders, and
 * the timing lines go last over the alignment cells they cross. Whatever is still MODULE_EMPTY at
 * the end is left for codeword placement.
 */
#include "qr/matrix/module_matrix.h"

#include "qr/matrix/format_info.h"

namespace qrsym {

// Alignment pattern centre coordinates, ISO/IEC 18004 Annex E, Table E.1.
// Row v: v, number of patterns, coordinates ascending, 0 in the unused slots.
const int32_t alignmentTable[41][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 0, 0, 0, 0, 0, 0, 0},
    {2, 1, 6, 18, 0, 0, 0, 0, 0},
    {3, 1, 6, 22, 0, 0, 0, 0, 0},
    {4, 1, 6, 26, 0, 0, 0, 0, 0},
    {5, 1, 6, 30, 0, 0, 0, 0, 0},
    {6, 1, 6, 34, 0, 0, 0, 0, 0},
    {7, 6, 6, 22, 38, 0, 0, 0, 0},
    {8, 6, 6, 24, 42, 0, 0, 0, 0},
    {9, 6, 6, 26, 46, 0, 0, 0, 0},
    {10, 6, 6, 28, 50, 0, 0, 0, 0},
    {11, 6, 6, 30, 54, 0, 0, 0, 0},
    {12, 6, 6, 32, 58, 0, 0, 0, 0},
    {13, 6, 6, 34, 62, 0, 0, 0, 0},
    {14, 13, 6, 26, 46, 66, 0, 0, 0},
    {15, 13, 6, 26, 48, 70, 0, 0, 0},
    {16, 13, 6, 26, 50, 74, 0, 0, 0},
    {17, 13, 6, 30, 54, 78, 0, 0, 0},
    {18, 13, 6, 30, 56, 82, 0, 0, 0},
    {19, 13, 6, 30, 58, 86, 0, 0, 0},
    {20, 13, 6, 34, 62, 90, 0, 0, 0},
    {21, 22, 6, 28, 50, 72, 94, 0, 0},
    {22, 22, 6, 26, 50, 74, 98, 0, 0},
    {23, 22, 6, 30, 54, 78, 102, 0, 0},
    {24, 22, 6, 28, 54, 80, 106, 0, 0},
    {25, 22, 6, 32, 58, 84, 110, 0, 0},
    {26, 22, 6, 30, 58, 86, 114, 0, 0},
    {27, 22, 6, 34, 62, 90, 118, 0, 0},
    {28, 33, 6, 26, 50, 74, 98, 122, 0},
    {29, 33, 6, 30, 54, 78, 102, 126, 0},
    {30, 33, 6, 26, 52, 78, 104, 130, 0},
    {31, 33, 6, 30, 56, 82, 108, 134, 0},
    {32, 33, 6, 34, 60, 86, 112, 138, 0},
    {33, 33, 6, 30, 58, 86, 114, 142, 0},
    {34, 33, 6, 34, 62, 90, 118, 146, 0},
    {35, 46, 6, 30, 54, 78, 102, 126, 150},
    {36, 46, 6, 24, 50, 76, 102, 128, 154},
    {37, 46, 6, 28, 54, 80, 106, 132, 158},
    {38, 46, 6, 32, 58, 84, 110, 136, 162},
    {39, 46, 6, 26, 54, 82, 110, 138, 166},
    {40, 46, 6, 30, 58, 86, 114, 142, 170},
};

// The count includes the two leading columns, so the coordinates sit at indexes 2 to count - 1.
// Version 7 gives 4 + 1 = 5, the columns 7, 6, 6, 22, 38; version 1 gives 2, so no coordinate
// follows.
int AlignmentCoordinateCount(int version) {
    if (version == 0) return 1;
    if (version == 1) return 2;
    if (version < 2 || version > 40) return 0;
    // Each group of seven versions from version 7 on adds one coordinate.
    return 4 + version / 7;
}

void FillModuleRect(ModuleMatrix* m, int x0, int y0, int x1, int y1, int32_t value) {
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) m->cells[x][y] = value;
    }
}

void DrawModuleLine(ModuleMatrix* m, int x0, int y0, int x1, int y1, int32_t value) {
    if (y0 == y1) {
        for (int x = x0; x <= x1; ++x) m->cells[x][y0] = value;
    } else if (y0 < y1) {
        for (int y = y0; y <= y1; ++y) m->cells[x0][y] = value;
    }
}

// Each smaller square overwrites the middle of the one before, which leaves a dark ring, a light
// ring and a dark 3 x 3 centre.
void DrawFinderPattern(ModuleMatrix* m, int x, int y) {
    FillModuleRect(m, x, y, x + 6, y + 6, FINDER_DARK);
    FillModuleRect(m, x + 1, y + 1, x + 5, y + 5, FINDER_LIGHT);
    FillModuleRect(m, x + 2, y + 2, x + 4, y + 4, FINDER_DARK);
}

void DrawAlignmentPattern(ModuleMatrix* m, int x, int y) {
    FillModuleRect(m, x, y, x + 4, y + 4, ALIGNMENT_DARK);
    FillModuleRect(m, x + 1, y + 1, x + 3, y + 3, SEPARATOR_LIGHT);
    m->cells[x + 2][y + 2] = ALIGNMENT_DARK;
}

void PlaceAlignmentPatterns(ModuleMatrix* m, int version) {
    const int count = AlignmentCoordinateCount(version);
    const int32_t* c = alignmentTable[version];
    for (int i = 2; i < count; ++i) {
        for (int j = 2; j < count; ++j) {
            // Only the three centres that fall on a finder pattern are left out.
            const int32_t centre = m->cells[c[j]][c[i]];
            // The last coordinate is the side minus 7, so these centres land on finder corners.
            // Version 2 (side 25, coordinates 6 and 18) skips (6, 6), (18, 6) and (6, 18) and
            // draws only (18, 18).
            if (centre == FINDER_LIGHT || centre == FINDER_DARK) continue;
            DrawAlignmentPattern(m, c[j] - 2, c[i] - 2);
        }
    }
}

void QRCodeInitMatrix(ModuleMatrix* m, int width, int height, int version) {
    m->nWidth = width;
    m->nHeight = height;
    m->nVersion = version;
    // A stale value from earlier use of the block would hide a data cell from the placement walk.
    FillModuleRect(m, 0, 0, width - 1, height - 1, MODULE_EMPTY);

    const int s = width;
    DrawFinderPattern(m, 0, 0);
    DrawModuleLine(m, 7, 0, 7, 7, SEPARATOR_LIGHT);
    DrawModuleLine(m, 0, 7, 7, 7, SEPARATOR_LIGHT);
    DrawFinderPattern(m, s - 7, 0);
    DrawModuleLine(m, s - 8, 0, s - 8, 7, SEPARATOR_LIGHT);
    DrawModuleLine(m, s - 8, 7, s - 1, 7, SEPARATOR_LIGHT);
    DrawFinderPattern(m, 0, s - 7);
    DrawModuleLine(m, 7, s - 8, 7, s - 1, SEPARATOR_LIGHT);
    DrawModuleLine(m, 0, s - 8, 7, s - 8, SEPARATOR_LIGHT);

    PlaceAlignmentPatterns(m, version);
    // Index -1 and the reserve flag below only claim these areas, so that data placement finds
    // them no longer empty.
    QRCodeWriteFormatInfo(m, -1);
    QRCodeWriteVersionInfo(m, version, 1);

    // The lines run between the separators: at side 21 they cover 8 to 12, dark at 8, 10 and 12.
    // Alignment centres have even coordinates, so overwriting patterns on row or column 6 changes
    // the kind of those cells but not which are dark.
    for (int i = 8; i <= width - 9; ++i) m->cells[i][6] = (i % 2 == 0) ? TIMING_DARK : TIMING_LIGHT;
    for (int i = 8; i <= height - 9; ++i) {
        m->cells[6][i] = (i % 2 == 0) ? TIMING_DARK : TIMING_LIGHT;
    }
}

}  // namespace qrsym
