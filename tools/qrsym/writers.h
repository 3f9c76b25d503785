// The output forms the program writes from the module grid: BMP, PNG, SVG
// and text.
#ifndef QRSYM_TOOLS_WRITERS_H
#define QRSYM_TOOLS_WRITERS_H

#include <cstdint>
#include <cstdio>
#include <functional>

#include "options.h"
#include "symbol.h"

namespace qrsym_cli {

// The parts of a 0xRRGGBB colour.
inline uint8_t Red(uint32_t rgb) {
    return static_cast<uint8_t>(rgb >> 16);
}
inline uint8_t Green(uint32_t rgb) {
    return static_cast<uint8_t>(rgb >> 8);
}
inline uint8_t Blue(uint32_t rgb) {
    return static_cast<uint8_t>(rgb);
}

// How a grid is drawn into pixels: 2 * margin + moduleSize * modules along
// each side.
struct Drawing {
    int moduleSize = 3;
    int margin = 10;
    uint32_t foreground = 0x000000;  // 0xRRGGBB
    uint32_t background = 0xFFFFFF;
    uint8_t foregroundAlpha = 255;  // opacity, 0 transparent
    uint8_t backgroundAlpha = 255;
    int dpi = 0;  // pixels per inch of the print; 0 when not given
};

// The picture's width and height in pixels.
inline int PictureWidth(const ModuleGrid& grid, const Drawing& drawing) {
    return 2 * drawing.margin + drawing.moduleSize * grid.width;
}
inline int PictureHeight(const ModuleGrid& grid, const Drawing& drawing) {
    return 2 * drawing.margin + drawing.moduleSize * grid.height;
}

// Calls f for each horizontal run of dark modules, row by row from the top:
// run modules from (x, y) to the right.
void ForEachDarkRun(const ModuleGrid& grid, const std::function<void(int x, int y, int run)>& f);

// A 24-bit bottom-up BMP of the grid, byte for byte the file the library's
// file exports write for the same symbol, margin, module size and colours
// (zero row padding, no resolution, no palette).
bool WriteBmp(std::FILE* out, const ModuleGrid& grid, const Drawing& drawing);

// A two-colour palette PNG of the grid, with the colours' opacity (a tRNS
// chunk) when one is not opaque and the resolution (pHYs) when dpi is given.
bool WritePng(std::FILE* out, const ModuleGrid& grid, const Drawing& drawing);

// An SVG of the grid: the background as one rectangle (none when fully
// transparent), the dark modules as one path of row runs, drawn with crisp
// edges; width and height in inches when dpi is given.
bool WriteSvg(std::FILE* out, const ModuleGrid& grid, const Drawing& drawing);

// An encapsulated PostScript file of the grid: the background as one
// rectangle (none when transparent), the dark modules as one path of row
// runs. One pixel is one point, or 72 / dpi points when dpi is given; the
// bounding box is the picture's exact extent.
bool WriteEps(std::FILE* out, const ModuleGrid& grid, const Drawing& drawing);

// Text for a terminal with `quiet` light modules around the symbol: UTF-8
// half blocks (two module rows per line) or ASCII ("##" per dark module).
// invert draws the light modules instead of the dark ones. Each line is put
// between lineStart and lineEnd (terminal colour codes).
bool WriteText(std::FILE* out, const ModuleGrid& grid, int quiet, bool utf8, bool invert,
               const char* lineStart = "", const char* lineEnd = "");

// The escape codes that draw UTF-8 text black on white on any terminal.
extern const char kBlackOnWhite[];
extern const char kColourReset[];

// Text in terminal colours: two spaces per module, black or white
// background, one line per module row, `quiet` light modules around.
bool WriteAnsi(std::FILE* out, const ModuleGrid& grid, int quiet);

// The grid in the form, size and colours the options ask for.
bool WriteForm(const Options& o, const ModuleGrid& grid, std::FILE* out);

}  // namespace qrsym_cli

#endif
