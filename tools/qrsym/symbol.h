// Making the symbol through the qrsym API.
#ifndef QRSYM_TOOLS_SYMBOL_H
#define QRSYM_TOOLS_SYMBOL_H

#include <cstdint>
#include <string>
#include <vector>

#include "options.h"
#include "qrsym/qrsym.h"

namespace qrsym_cli {

// A finished symbol, one byte per module, row by row; 1 = dark.
struct ModuleGrid {
    int side = 0;
    std::vector<uint8_t> dark;
    bool Dark(int x, int y) const { return dark[static_cast<size_t>(y) * side + x] != 0; }
};

// The library's options for the command line's settings. verbose sends the
// encoder's diagnostic lines to standard error.
qrsym_options MakeOptions(const Options& o);

// Encodes data. QRSYM_OK and the grid, or the library's error code with
// *details filled.
int EncodeModuleGrid(const qrsym_options& options, const std::string& data, ModuleGrid* grid,
                     qrsym_error_details* details);

}  // namespace qrsym_cli

#endif
