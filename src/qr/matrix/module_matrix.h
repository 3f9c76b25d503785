// ModuleMatrix: the QR Code symbol under construction, one cell per module.
#ifndef QRSYM_QR_MATRIX_MODULE_MATRIX_H
#define QRSYM_QR_MATRIX_MODULE_MATRIX_H

#include <cstdint>

namespace qrsym {

// Module values: the high nibble says dark, the value says the kind.
enum : int32_t {
    MODULE_EMPTY = -1,
    DATA_LIGHT = 0,
    DATA_DARK = 0x10,
    TIMING_LIGHT = 1,
    TIMING_DARK = 0x20,
    SEPARATOR_LIGHT = 3,
    ALIGNMENT_DARK = 0x30,
    FINDER_LIGHT = 4,
    FINDER_DARK = 0x40,
    FORMAT_LIGHT = 5,
    FORMAT_DARK = 0x50,
    VERSION_LIGHT = 6,
    VERSION_DARK = 0x60,
};

constexpr int kMatrixStride = 300;
// 64-bit words of one row of the widest matrix.
constexpr int kMatrixRowWords = (kMatrixStride + 63) / 64;

struct ModuleMatrix {
    int32_t cells[kMatrixStride][kMatrixStride];  // cells[x][y]
    int32_t nVersion;
    int32_t nWidth;
    int32_t nHeight;
};

inline bool IsDarkModule(int32_t value) {
    return value != MODULE_EMPTY && (value & 0xF0) != 0;
}

// PackModuleMatrix with `Stride` words a row.
template <int N, int Stride, typename Bit>
void PackModuleRows(const ModuleMatrix& m, uint64_t* const (&out)[N], Bit bit) {
    uint64_t* rows[N];
    for (int j = 0; j < N; ++j) {
        rows[j] = out[j];
        for (long i = 0; i < long(m.nHeight) * Stride; ++i) rows[j][i] = 0;
    }
    // Eight columns at a time, so that each row word is updated once per
    // eight cells.
    int x = 0;
    for (; x + 8 <= m.nWidth; x += 8) {
        const int k = x >> 6;
        const int shift = x & 63;
        for (int y = 0; y < m.nHeight; ++y) {
            uint64_t bytes[N] = {};
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < N; ++j) bytes[j] |= uint64_t(bit(m.cells[x + i][y], j)) << i;
            for (int j = 0; j < N; ++j) rows[j][y * Stride + k] |= bytes[j] << shift;
        }
    }
    for (; x < m.nWidth; ++x)
        for (int y = 0; y < m.nHeight; ++y)
            for (int j = 0; j < N; ++j)
                rows[j][y * Stride + (x >> 6)] |= uint64_t(bit(m.cells[x][y], j)) << (x & 63);
}

// The cells of the matrix as packed rows, one set of rows per output:
// bit x % 64 of out[j][y * stride + x / 64] is bit(cells[x][y], j) (0 or 1),
// for x < nWidth and y < nHeight; the bits past nWidth are 0. The packed-row
// functions of the encoder read a cell matrix through this view. Needs
// 0 <= nWidth <= 64 * stride, stride 1 .. kMatrixRowWords and nHeight >= 0.
template <int N, typename Bit>
void PackModuleMatrix(const ModuleMatrix& m, uint64_t* const (&out)[N], int stride, Bit bit) {
    switch (stride) {
        case 1:
            return PackModuleRows<N, 1>(m, out, bit);
        case 2:
            return PackModuleRows<N, 2>(m, out, bit);
        case 3:
            return PackModuleRows<N, 3>(m, out, bit);
        case 4:
            return PackModuleRows<N, 4>(m, out, bit);
        default:
            return PackModuleRows<N, kMatrixRowWords>(m, out, bit);
    }
}

// Row v: v, number of alignment patterns, centre coordinates ascending.
extern const int32_t alignmentTable[41][9];

// Leading columns of a row of alignmentTable that belong to it.
int AlignmentCoordinateCount(int version);

// Writes value into x0..x1 by y0..y1 (inclusive); nothing for an empty range.
void FillModuleRect(ModuleMatrix* m, int x0, int y0, int x1, int y1, int32_t value);
// y0 == y1: the row run x0..x1; y0 < y1: the column run y0..y1 at x0 (x1 is
// ignored); y0 > y1: nothing.
void DrawModuleLine(ModuleMatrix* m, int x0, int y0, int x1, int y1, int32_t value);
// The 7 x 7 finder pattern with its top-left module at (x, y).
void DrawFinderPattern(ModuleMatrix* m, int x, int y);
// The 5 x 5 alignment pattern with its top-left module at (x, y).
void DrawAlignmentPattern(ModuleMatrix* m, int x, int y);
// Every alignment pattern of the version whose centre is not on a finder
// pattern (the finders must already be drawn).
void PlaceAlignmentPatterns(ModuleMatrix* m, int version);

// Lays down the function patterns of a fresh symbol and reserves the format
// and version areas; the cells left MODULE_EMPTY are the data cells, 8 per
// codeword plus the remainder bits. Needs version 1..40 and width = height =
// 17 + 4 * version; cells outside the symbol are not touched.
void QRCodeInitMatrix(ModuleMatrix* m, int width, int height, int version);

}  // namespace qrsym

#endif
