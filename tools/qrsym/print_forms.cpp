// The forms for print and terminals beside the basic ones: EPS and ANSI text.
#include <cmath>
#include <string>

#include "writers.h"

namespace qrsym_cli {

// A const array at namespace scope has internal linkage by default. The extern declarations in
// writers.h, seen first, are what let WriteForm in writers.cpp link to these two. 30 sets black
// text, 47 a white background.
const char kBlackOnWhite[] = "\x1b[30;47m";
const char kColourReset[] = "\x1b[0m";

namespace {

void PutRgb(std::FILE* out, uint32_t c) {
    std::fprintf(out, "%.4g %.4g %.4g setrgbcolor\n", Red(c) / 255.0, Green(c) / 255.0,
                 Blue(c) / 255.0);
}

}  // namespace

bool WriteEps(std::FILE* out, const ModuleGrid& grid, const Drawing& drawing) {
    const int width = PictureWidth(grid, drawing);
    const int height = PictureHeight(grid, drawing);
    const int s = drawing.moduleSize;
    // Points per pixel: 300 dpi gives 0.24, so a 300-pixel side becomes 72 points.
    const double scale = drawing.dpi > 0 ? 72.0 / drawing.dpi : 1.0;
    const double extentX = width * scale;
    const double extentY = height * scale;
    // The plain bounding box takes whole points, so the extent is rounded up to avoid clipping.
    // Taking off 1e-9 first keeps a product that lands a hair above a whole number from gaining an
    // extra point.
    std::fprintf(out,
                 "%%!PS-Adobe-3.0 EPSF-3.0\n"
                 "%%%%Creator: qrsym %s\n"
                 "%%%%BoundingBox: 0 0 %ld %ld\n",
                 QRSYM_VERSION_TEXT, std::lround(std::ceil(extentX - 1e-9)),
                 std::lround(std::ceil(extentY - 1e-9)));
    if (drawing.dpi > 0)
        std::fprintf(out, "%%%%HiResBoundingBox: 0 0 %.6g %.6g\n", extentX, extentY);
    // The private dictionary keeps R out of the embedding document's names; the end in the trailer
    // closes it.
    std::fputs("%%LanguageLevel: 2\n%%EndComments\n5 dict begin\n", out);
    // From here on coordinates are plain pixels, whatever the resolution.
    if (drawing.dpi > 0) std::fprintf(out, "%.9g %.9g scale\n", scale, scale);
    if (drawing.backgroundAlpha != 0) {
        PutRgb(out, drawing.background);
        std::fprintf(out, "0 0 %d %d rectfill\n", width, height);
    }
    PutRgb(out, drawing.foreground);
    // R draws a run: width x y R, one module high; y counts up from the bottom.
    std::fprintf(out,
                 "/R { moveto dup 0 rlineto 0 %d rlineto neg 0 rlineto closepath } bind def\n"
                 "newpath\n",
                 s);
    int onLine = 0;
    // Rows count down but PostScript's y counts up, so each run is placed by its lower edge: with
    // 21 rows, module size 3 and margin 10 the height is 83 and row 0 starts at 83 - 10 - 3 = 70.
    // A line break after every sixth run keeps lines short.
    ForEachDarkRun(grid, [&](int x, int y, int run) {
        std::fprintf(out, "%d %d %d R%c", run * s, drawing.margin + x * s,
                     height - drawing.margin - (y + 1) * s, ++onLine % 6 == 0 ? '\n' : ' ');
    });
    std::fputs("\nfill\nend\n%%EOF\n", out);
    // The fprintf results above go unchecked; the stream's error flag remembers a failure in them.
    return std::fflush(out) == 0 && !std::ferror(out);
}

bool WriteAnsi(std::FILE* out, const ModuleGrid& grid, int quiet) {
    const int spanX = grid.width + 2 * quiet;
    const int spanY = grid.height + 2 * quiet;
    std::string line;
    for (int y = 0; y < spanY; ++y) {
        line.clear();
        int shown = -1;  // the background colour code in effect
        for (int x = 0; x < spanX; ++x) {
            const int mx = x - quiet, my = y - quiet;
            const bool dark =
                mx >= 0 && my >= 0 && mx < grid.width && my < grid.height && grid.Dark(mx, my);
            const int code = dark ? 40 : 47;  // black or white background
            // An escape is written only where the colour changes. As -1 matches neither code, the
            // first module of a line always sets its own.
            if (code != shown) {
                line += "\x1b[" + std::to_string(code) + "m";
                shown = code;
            }
            line += "  ";
        }
        // Resetting before the newline keeps the background from running on past the picture.
        line += kColourReset;
        line += '\n';
        if (std::fwrite(line.data(), line.size(), 1, out) != 1) return false;
    }
    return std::fflush(out) == 0;
}

}  // namespace qrsym_cli
