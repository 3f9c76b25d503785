// Making the symbol through the qrsym API.
#ifndef QRSYM_TOOLS_SYMBOL_H
#define QRSYM_TOOLS_SYMBOL_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "options.h"
#include "qrsym/qrsym.h"

namespace qrsym_cli {

// A finished symbol of the library's, shared by the copies. QR Code and
// Micro QR symbols are square, rMQR symbols wider than high.
struct ModuleGrid {
    int width = 0;
    int height = 0;
    std::shared_ptr<const qrsym_symbol> symbol;
    int kind = QRSYM_KIND_QR;  // the kind, version and level chosen
    int version = 0;
    int level = 0;
    qrsym_logo_area logo{};  // the logo area reserved (width 0: none)
};

// The most data bytes a request can carry, read before the library judges
// it (one byte more is read, so that longer data is known to be longer): one
// encode takes at most 7100 bytes, tilde escapes counted; a sequence what 16
// symbols hold (7089 digits each; eight times that in tilde escapes); the
// longest Micro QR data is 35 digits (M4 at level L); GS1 data loses its
// brackets on the way, so twice that is read. A single symbol's input and
// each record of a batch are read to the same limit.
inline size_t DataLimit(const Options& o) {
    const size_t most = o.structured ? 16 * 7089 * (o.tilde ? 8 : 1) : o.micro ? 35 : 7100;
    return o.gs1 ? 2 * most : most;
}

// The library's options for the command line's settings. verbose sends the
// encoder's diagnostic lines to standard error, and GS1 warnings go there as
// "qrsym: warning: ..." lines.
qrsym_options MakeOptions(const Options& o);

// What --verbose tells of a symbol, from the library's figures: kind,
// version, level and mask; the segments with their modes and lengths; the
// data bits used of the capacity. Lines joined with '\n'.
std::string SymbolSummary(const qrsym_symbol* symbol);

// Encodes data (with options.diagnostic set, as --verbose sets it, a summary
// of the symbol and the time goes to standard error). QRSYM_OK and the grid, or the library's error
// code with *details filled.
int EncodeModuleGrid(const qrsym_options& options, const std::string& data, ModuleGrid* grid,
                     qrsym_error_details* details);

// Splits data over a Structured Append sequence: symbols 0 gives as few
// symbols of options.version as hold it, 1..16 that many of the smallest
// version. QRSYM_OK and one grid per symbol, or the library's error code.
int EncodeSequenceGrids(const qrsym_options& options, const std::string& data, int symbols,
                        std::vector<ModuleGrid>* grids, qrsym_error_details* details);

}  // namespace qrsym_cli

#endif
