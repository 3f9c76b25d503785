// Cell-by-cell mask penalty tests, the reference for the packed scoring.
#ifndef QRSYM_TESTS_QR_MATRIX_MASKING_REFERENCE_H
#define QRSYM_TESTS_QR_MATRIX_MASKING_REFERENCE_H

#include "qr/matrix/module_matrix.h"

namespace qrsym {

// Cell tests on a masked grid; colours by IsDarkModule.
// Length of the run of one colour starting at (x, y), or 0 when (x, y) is not
// the run's first cell.
int RunLengthAlongX(int x, int y, const ModuleMatrix* m, const int* grid);
int RunLengthAlongY(int x, int y, const ModuleMatrix* m, const int* grid);
// Dark, light, dark, dark, dark, light, dark from (x, y), with a light module
// or the symbol edge on both sides.
bool FinderLikeAlongX(int x, int y, const ModuleMatrix* m, const int* grid);
bool FinderLikeAlongY(int x, int y, const ModuleMatrix* m, const int* grid);
// The 2 x 2 square with top-left (x, y) lies inside and has one colour.
bool IsUniformBlock(int x, int y, const ModuleMatrix* m, const int* grid);

}  // namespace qrsym

#endif
