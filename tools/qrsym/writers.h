// The output forms the program writes from the module grid: BMP, PNG, SVG
// and text.
#ifndef QRSYM_TOOLS_WRITERS_H
#define QRSYM_TOOLS_WRITERS_H

#include <cstdint>
#include <cstdio>

#include "symbol.h"

namespace qrsym_cli {

// How a grid is drawn into pixels: 2 * margin + moduleSize * side a side.
struct Drawing {
    int moduleSize = 3;
    int margin = 10;
    uint32_t foreground = 0x000000;  // 0xRRGGBB
    uint32_t background = 0xFFFFFF;
};

// A 24-bit bottom-up BMP of the grid, byte for byte the file the library's
// file exports write for the same symbol, margin, module size and colours
// (zero row padding, no resolution, no palette).
bool WriteBmp(std::FILE* out, const ModuleGrid& grid, const Drawing& drawing);

// A two-colour palette PNG of the grid.
bool WritePng(std::FILE* out, const ModuleGrid& grid, const Drawing& drawing);

// An SVG of the grid: the background as one rectangle, the dark modules as
// one path of row runs, drawn with crisp edges.
bool WriteSvg(std::FILE* out, const ModuleGrid& grid, const Drawing& drawing);

// Text for a terminal with `quiet` light modules around the symbol: UTF-8
// half blocks (two module rows per line) or ASCII ("##" per dark module).
// invert draws the light modules instead of the dark ones.
bool WriteText(std::FILE* out, const ModuleGrid& grid, int quiet, bool utf8, bool invert);

}  // namespace qrsym_cli

#endif
