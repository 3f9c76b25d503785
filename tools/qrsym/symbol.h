// Making the symbol through the library's C interface.
#ifndef QRSYM_TOOLS_SYMBOL_H
#define QRSYM_TOOLS_SYMBOL_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "options.h"
#include "qrsym/qrsym.h"
#include "qrsym/workspace.h"

namespace qrsym_cli {

// The library prints diagnostics (mask scores and the like) on standard
// output. This moves file descriptor 1 to standard error (verbose) or to
// /dev/null for the rest of the run and returns a stream on the real standard
// output for what the program itself writes; null when that fails.
std::FILE* SeparateLibraryOutput(bool verbose);

// A finished symbol, one byte per module, row by row; 1 = dark. QR Code and
// Micro QR symbols are square, rMQR symbols wider than high.
struct ModuleGrid {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> dark;
    bool Dark(int x, int y) const { return dark[static_cast<size_t>(y) * width + x] != 0; }
};

// The WorkSpace for the options and the data (at most QRSYM_MAX_DATA bytes;
// the QR Code path takes them through nDataLength, zero bytes included).
WorkSpace MakeWorkSpace(const Options& o, const std::string& data);

// Encodes ws and reads the module grid from a bitmap drawn with one pixel
// per module and no margin, so that pixel (x, y) is module (x, y). Returns
// false when the library makes no symbol. Leaves no bitmap held.
bool EncodeModuleGrid(const WorkSpace& ws, bool micro, ModuleGrid* grid);

// The qrsym API's options for the command line's settings. GS1 data is
// segmented for the shortest bit stream, which also writes a '%' in its data
// the way a reader under FNC1 gives it back.
qrsym_options ApiOptions(const Options& o);

// Encodes data on the reentrant qrsym API into *grid; false with the
// library's sentence on the cause in *why.
bool EncodeApiGrid(const qrsym_options& options, const std::string& data, ModuleGrid* grid,
                   std::string* why);

// QR Code: the largest number of leading data bytes (a multiple of unit)
// that ws's settings can still encode, found by asking the library; -1 when
// not even empty data fits.
long LongestQrPrefix(const WorkSpace& ws, const std::string& data, int unit);

}  // namespace qrsym_cli

#endif
