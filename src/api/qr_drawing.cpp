#include "api/qr_drawing.h"

#include "base/allocation.h"

namespace qrsym {
namespace {

// A cell is drawn dark when its value has the dark nibble (an empty cell,
// -1, has it too: only unfinished matrices hold one).
inline unsigned DrawnDark(int32_t value, int) {
    return (value & 0xF0) != 0;
}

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
    uint64_t bits[kMatrixStride][kMatrixRowWords];
    uint64_t* const out[1] = {bits[0]};
    PackModuleMatrix(*matrix, out, kMatrixRowWords, DrawnDark);
    const ModuleRows rows{bits[0], kMatrixRowWords, matrix->nWidth, matrix->nHeight};
    ReleaseBlock(matrix);
    return DrawModuleRows(style, rows);
}

}  // namespace qrsym
