#include "qr/matrix/matrix_drawing.h"

#include <cstring>

#include "base/allocation.h"

namespace qrsym {
namespace {

constexpr int kWords = (kMatrixStride + 63) / 64;

// A cell is drawn dark when its value has the dark nibble (an empty cell,
// -1, has it too: only unfinished matrices hold one).
inline bool DrawnDark(int32_t value) {
    return (value & 0xF0) != 0;
}

// The colours of a matrix, one bit per module, row by row, taken from the
// matrix's columns eight cells at a time.
struct PackedMatrix {
    uint64_t bits[kMatrixStride][kWords];

    ModuleRows Pack(const ModuleMatrix& m) {
        std::memset(bits, 0, sizeof(bits[0]) * size_t(m.nHeight));
        int x = 0;
        for (; x + 8 <= m.nWidth; x += 8)
            for (int y = 0; y < m.nHeight; ++y) {
                uint64_t byte = 0;
                for (int i = 0; i < 8; ++i) byte |= uint64_t(DrawnDark(m.cells[x + i][y])) << i;
                bits[y][x >> 6] |= byte << (x & 63);
            }
        for (; x < m.nWidth; ++x)
            for (int y = 0; y < m.nHeight; ++y)
                bits[y][x >> 6] |= uint64_t(DrawnDark(m.cells[x][y])) << (x & 63);
        return ModuleRows{bits[0], kWords, m.nWidth, m.nHeight};
    }
};

bool FitsTheStride(const ModuleMatrix& m) {
    return m.nWidth >= 0 && m.nWidth <= kMatrixStride && m.nHeight >= 0 &&
           m.nHeight <= kMatrixStride;
}

}  // namespace

HBITMAP RenderQRCodeBitmap(const DrawStyle& style, ModuleMatrix* matrix) {
    if (matrix == nullptr || !FitsTheStride(*matrix)) {
        ReleaseBlock(matrix);
        return nullptr;
    }
    PackedMatrix packed;
    const ModuleRows rows = packed.Pack(*matrix);
    ReleaseBlock(matrix);
    return DrawModuleRows(style, rows);
}

}  // namespace qrsym
