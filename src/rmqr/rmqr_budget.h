// The logo budget's view of an rMQR symbol: each module's codeword and each
// codeword's Reed-Solomon block.
#ifndef QRSYM_RMQR_RMQR_BUDGET_H
#define QRSYM_RMQR_RMQR_BUDGET_H

#include "core/logo_budget.h"

namespace qrsym {

// Fills *map for version index 0..31 at RMQR_LEVEL_M or RMQR_LEVEL_H; false
// out of range. Every function module (finder, sub-finder, corner and
// alignment patterns, timing, format information) is protected. The module
// array is the version's, made on first use and kept for the process (safe
// to call from several threads).
bool RmqrBudgetMap(int index, int level, BudgetMap* map);

}  // namespace qrsym

#endif
