// The logo budget's view of a QR Code symbol: each module's codeword and
// each codeword's Reed-Solomon block.
#ifndef QRSYM_QR_MATRIX_BUDGET_MAP_H
#define QRSYM_QR_MATRIX_BUDGET_MAP_H

#include "core/logo_budget.h"

namespace qrsym {

// Fills *map for version 1..40 at level 0..3 from the version's placement
// walk and block table; false for a version or level out of range, or when
// the version's layout cannot be had (no memory). The module array is the
// version's, made on first use and kept for the process (safe to call from
// several threads).
bool QRCodeBudgetMap(int version, int level, BudgetMap* map);

}  // namespace qrsym

#endif
