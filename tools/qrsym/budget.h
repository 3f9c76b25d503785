// --budget: the error correction budget of the logo area, as text or JSON.
#ifndef QRSYM_TOOLS_BUDGET_H
#define QRSYM_TOOLS_BUDGET_H

#include <cstdio>

#include "options.h"
#include "symbol.h"

namespace qrsym_cli {

// Prints, for the grid's logo area (or, without one, the largest safe at
// the reserve), each block's touched codewords, correctable errors, the
// errors the logo may take and the reserve left. False when the library
// cannot work it out (no memory) or the stream fails.
bool PrintBudget(const Options& o, const ModuleGrid& grid, std::FILE* out);

}  // namespace qrsym_cli

#endif
