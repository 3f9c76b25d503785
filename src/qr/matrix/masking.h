// Data masking and mask selection of QR Code symbols.
#ifndef QRSYM_QR_MATRIX_MASKING_H
#define QRSYM_QR_MATRIX_MASKING_H

#include <cstdint>

#include "qr/matrix/module_matrix.h"

namespace qrsym {

// Scores the eight masks (printing one line each), writes the final format
// and version information and applies the chosen mask. Returns false when a
// masked grid cannot be allocated (the matrix is then unusable).
bool QRCodeMaskSymbol(ModuleMatrix* m, int ecLevel);

// Applies one mask in place without scoring: format information for
// (ecLevel, mask), version information, masked data cells. Used to force a
// mask.
void QRCodeApplyChosenMask(ModuleMatrix* m, int ecLevel, int mask);

// A new masked grid (x-major, index x * nHeight + y), or nullptr.
int* QRCodeApplyMask(const ModuleMatrix* m, int mask);

// The chosen mask 0..7 (prints the eight score lines), or -1 when no memory.
int QRCodeSelectMask(const ModuleMatrix* m);

// Writes the grid back into the cells and releases it.
void CopyMaskedGrid(ModuleMatrix* m, int* grid);

int RunLengthAlongX(int x, int y, const ModuleMatrix* m, const int* grid);
int RunLengthAlongY(int x, int y, const ModuleMatrix* m, const int* grid);
bool FinderLikeAlongX(int x, int y, const ModuleMatrix* m, const int* grid);
bool FinderLikeAlongY(int x, int y, const ModuleMatrix* m, const int* grid);
bool IsUniformBlock(int x, int y, const ModuleMatrix* m, const int* grid);

}  // namespace qrsym

#endif
