/*
 * Renders a module grid as BMP, PNG, SVG or text, and picks the writer for the format the options
 * name. WriteForm turns the options into a Drawing, or into a quiet zone counted in modules for
 * the text forms, and passes the grid on. The raster writers look pixels up through PixelMap and
 * rebuild their row buffer only when the module row changes, while SVG walks runs of dark modules.
 * Writers flush before reporting success, so that an error held back by buffering still turns into
 * false.
 */
#include "writers.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qrsym_cli {

namespace {

// Stores the low byte first whatever the host's byte order: 0x1234 becomes 34 12. The caller
// provides room for two bytes.
void PutLe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
    PutLe16(p, v & 0xFFFF);
    PutLe16(p + 2, v >> 16);
}

// Whether image pixel (px, py) shows a dark module.
struct PixelMap {
    // Both members are references, so a map must not outlive the grid and drawing it was made
    // from.
    const ModuleGrid& grid;
    const Drawing& drawing;
    int Width() const { return PictureWidth(grid, drawing); }
    int Height() const { return PictureHeight(grid, drawing); }
    // The module row of image row py, or -1 inside the margin.
    int ModuleRow(int py) const {
        int inner = py - drawing.margin;
        // The range is tested before dividing because integer division rounds toward zero: with
        // module size 3, an offset of -1 would give row 0 and draw the symbol into the margin.
        if (inner < 0 || inner >= drawing.moduleSize * grid.height) return -1;
        return inner / drawing.moduleSize;
    }
    // Takes a pixel column but a module row, as returned by ModuleRow; a row of -1 is light all
    // the way across.
    bool Dark(int px, int moduleRow) const {
        int inner = px - drawing.margin;
        if (moduleRow < 0 || inner < 0 || inner >= drawing.moduleSize * grid.width) return false;
        return grid.Dark(inner / drawing.moduleSize, moduleRow);
    }
};

// The libpng part; only plain data lives here because libpng reports
// errors by longjmp.
bool EncodePng(std::FILE* out, const PixelMap& map, png_byte* row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error in any later call jumps back here with a nonzero value, and both structures
    // are released. png and info are set before setjmp and not changed until the final destroy, so
    // their values are still valid after the jump. The row buffer belongs to WritePng, so the jump
    // skips no destructor.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const png_uint_32 width = static_cast<png_uint_32>(map.Width());
    const png_uint_32 height = static_cast<png_uint_32>(map.Height());
    png_init_io(png, out);
    // Deflate level 4: on these two-colour pictures it is about as fast as
    // the fastest levels (deflate is the largest cost of a small symbol's
    // file after the encoding, and the default level 6 takes a third more),
    // while its files stay within a few per cent of level 6 at every size;
    // levels 1 to 3 make large symbols' files twice as big.
    png_set_compression_level(png, 4);
    // One bit per pixel, used as an index into the palette of two.
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2];
    // Index 0 is the background and 1 the foreground, so a set bit in a row means dark. The alpha
    // entries below must keep the same order.
    const uint32_t colours[2] = {map.drawing.background, map.drawing.foreground};
    for (int i = 0; i < 2; ++i) {
        palette[i].red = Red(colours[i]);
        palette[i].green = Green(colours[i]);
        palette[i].blue = Blue(colours[i]);
    }
    png_set_PLTE(png, info, palette, 2);
    if (map.drawing.backgroundAlpha != 255 || map.drawing.foregroundAlpha != 255) {
        png_byte alpha[2] = {map.drawing.backgroundAlpha, map.drawing.foregroundAlpha};
        png_set_tRNS(png, info, alpha, 2, nullptr);
    }
    if (map.drawing.dpi > 0) {
        // pHYs counts whole pixels per metre and an inch is 0.0254 m: 300 dpi gives 11811.02,
        // stored as 11811.
        const png_uint_32 perMetre = static_cast<png_uint_32>(map.drawing.dpi / 0.0254 + 0.5);
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    // Eight pixels to a byte, rounded up: 83 pixels take 11 bytes. WritePng sizes the buffer by
    // the same formula.
    const size_t rowBytes = (width + 7) / 8;
    // ModuleRow gives -1 for the margin, so the start value must be something else for the first
    // row to be filled.
    int packedRow = -2;  // the module row whose pixels row holds
    for (png_uint_32 py = 0; py < height; ++py) {
        const int moduleRow = map.ModuleRow(static_cast<int>(py));
        if (moduleRow != packedRow) {  // the rows of one module row are alike
            for (size_t i = 0; i < rowBytes; ++i) row[i] = 0;
            const int s = map.drawing.moduleSize;
            // Margin rows keep the zeros just written, which are the background index.
            if (moduleRow >= 0)
                for (int mx = 0; mx < map.grid.width; ++mx) {
                    if (!map.grid.Dark(mx, moduleRow)) continue;
                    const int from = map.drawing.margin + mx * s;
                    // The leftmost pixel is the highest bit: pixel 10 falls in byte 1 with mask
                    // 0x80 >> 2 = 0x20.
                    for (int px = from; px < from + s; ++px)
                        row[px >> 3] |= static_cast<png_byte>(0x80 >> (px & 7));
                }
            packedRow = moduleRow;
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// An SVG fill: colour, and its opacity when not opaque.
std::string SvgFill(uint32_t c, uint8_t alpha) {
    // The longest result, with an opacity such as 0.00392, is 37 characters and fits.
    char text[48];
    int n = std::snprintf(text, sizeof text, "fill=\"#%02x%02x%02x\"", Red(c), Green(c), Blue(c));
    // Appends at n, over the terminating null of the first part.
    if (alpha != 255)
        std::snprintf(text + n, sizeof text - n, " fill-opacity=\"%.3g\"", alpha / 255.0);
    return text;
}

}  // namespace

// Runs are as long as possible, so two in a row are always parted by a light module: dark, dark,
// light, dark gives f(0, y, 2) and f(3, y, 1). A row with no dark module makes no call.
void ForEachDarkRun(const ModuleGrid& grid, const std::function<void(int x, int y, int run)>& f) {
    for (int y = 0; y < grid.height; ++y) {
        int x = 0;
        while (x < grid.width) {
            if (!grid.Dark(x, y)) {
                ++x;
                continue;
            }
            int run = 1;
            while (x + run < grid.width && grid.Dark(x + run, y)) ++run;
            f(x, y, run);
            x += run;
        }
    }
}

bool WriteBmp(std::FILE* out, const ModuleGrid& grid, const Drawing& drawing) {
    const PixelMap map{grid, drawing};
    const int width = map.Width();
    const int height = map.Height();
    // BMP rows are padded to a multiple of four bytes: 83 pixels need 249 bytes and take 252.
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    // Fields not set below stay zero, which in this header means no compression, no stated
    // resolution and no palette.
    uint8_t header[54] = {'B', 'M'};
    // The whole file's size: 54 header bytes plus the padded rows, so 54 + 252 * 83 = 20970 for a
    // picture 83 pixels square.
    PutLe32(header + 2, 54 + stride * static_cast<uint32_t>(height));
    PutLe32(header + 10, 54);
    PutLe32(header + 14, 40);
    PutLe32(header + 18, static_cast<uint32_t>(width));
    // A positive height marks the rows as stored bottom up, which the loop below has to match.
    PutLe32(header + 22, static_cast<uint32_t>(height));
    PutLe16(header + 26, 1);
    PutLe16(header + 28, 24);
    if (std::fwrite(header, sizeof header, 1, out) != 1) return false;
    // BMP stores a pixel as blue, green, red. Opacity has no place in this form and is not used.
    const uint8_t colours[2][3] = {
        {Blue(drawing.background), Green(drawing.background), Red(drawing.background)},
        {Blue(drawing.foreground), Green(drawing.foreground), Red(drawing.foreground)},
    };
    // Filling touches only the first 3 * width bytes, so the padding stays zero in every row.
    std::vector<uint8_t> bytes(stride, 0);
    int filledRow = -2;                         // the module row whose pixels bytes holds
    for (int py = height - 1; py >= 0; --py) {  // bottom row first
        const int moduleRow = map.ModuleRow(py);
        if (moduleRow != filledRow) {  // the rows of one module row are alike
            for (int px = 0; px < width; ++px)
                std::memcpy(&bytes[3 * static_cast<size_t>(px)],
                            colours[map.Dark(px, moduleRow) ? 1 : 0], 3);
            filledRow = moduleRow;
        }
        if (std::fwrite(bytes.data(), stride, 1, out) != 1) return false;
    }
    return std::fflush(out) == 0;
}

bool WritePng(std::FILE* out, const ModuleGrid& grid, const Drawing& drawing) {
    PixelMap map{grid, drawing};
    // Allocated outside EncodePng, so it is freed normally even when libpng leaves that function's
    // work by longjmp.
    std::vector<png_byte> row((static_cast<size_t>(map.Width()) + 7) / 8);
    return EncodePng(out, map, row.data()) && std::fflush(out) == 0;
}

bool WriteSvg(std::FILE* out, const ModuleGrid& grid, const Drawing& drawing) {
    const int width = PictureWidth(grid, drawing);
    const int height = PictureHeight(grid, drawing);
    const int s = drawing.moduleSize;
    char extentX[32];
    char extentY[32];
    // Only the outer size changes with the resolution: 83 pixels at 300 dpi become 0.276667in. The
    // viewBox stays in pixels, so the path needs no scaling.
    if (drawing.dpi > 0) {
        std::snprintf(extentX, sizeof extentX, "%.6gin", static_cast<double>(width) / drawing.dpi);
        std::snprintf(extentY, sizeof extentY, "%.6gin", static_cast<double>(height) / drawing.dpi);
    } else {
        std::snprintf(extentX, sizeof extentX, "%d", width);
        std::snprintf(extentY, sizeof extentY, "%d", height);
    }
    std::fprintf(out,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%s\" "
                 "height=\"%s\" viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\">\n",
                 extentX, extentY, width, height);
    if (drawing.backgroundAlpha != 0)
        std::fprintf(out, "<rect width=\"%d\" height=\"%d\" %s/>\n", width, height,
                     SvgFill(drawing.background, drawing.backgroundAlpha).c_str());
    std::fprintf(out, "<path %s d=\"",
                 SvgFill(drawing.foreground, drawing.foregroundAlpha).c_str());
    // One closed rectangle per horizontal run of dark modules.
    ForEachDarkRun(grid, [&](int x, int y, int run) {
        // Move to the top left corner, then right, down, back left and close. A run of 7 at the
        // grid's origin with module size 3 and margin 10 gives M10 10h21v3h-21z.
        std::fprintf(out, "M%d %dh%dv%dh-%dz", drawing.margin + x * s, drawing.margin + y * s,
                     run * s, s, run * s);
    });
    std::fputs("\"/>\n</svg>\n", out);
    return std::fflush(out) == 0 && !std::ferror(out);
}

bool WriteText(std::FILE* out, const ModuleGrid& grid, int quiet, bool utf8, bool invert,
               const char* lineStart, const char* lineEnd) {
    const int spanX = grid.width + 2 * quiet;
    const int spanY = grid.height + 2 * quiet;
    // Takes coordinates that include the quiet zone. Anything outside the grid counts as light, so
    // invert fills the quiet zone too.
    auto ink = [&](int x, int y) {
        x -= quiet;
        y -= quiet;
        bool dark = x >= 0 && y >= 0 && x < grid.width && y < grid.height && grid.Dark(x, y);
        return dark != invert;
    };
    std::string line;
    for (int y = 0; y < spanY; y += utf8 ? 2 : 1) {
        line = lineStart;
        for (int x = 0; x < spanX; ++x) {
            if (!utf8) {
                line += ink(x, y) ? "##" : "  ";
                continue;
            }
            bool top = ink(x, y);
            // With an odd number of rows the last line has no lower row; it is treated as light,
            // which is ink exactly when invert is set. A 21-row symbol with quiet 4 has 29 rows
            // and takes 15 lines.
            bool bottom = y + 1 < spanY ? ink(x, y + 1) : invert;
            if (top && bottom) {
                line += "\xE2\x96\x88";  // U+2588 full block
            } else if (top) {
                line += "\xE2\x96\x80";  // U+2580 upper half block
            } else if (bottom) {
                line += "\xE2\x96\x84";  // U+2584 lower half block
            } else {
                line += ' ';
            }
        }
        line += lineEnd;
        line += '\n';
        // The line holds at least its newline, so the size is never zero and one item written
        // means success.
        if (std::fwrite(line.data(), line.size(), 1, out) != 1) return false;
    }
    return std::fflush(out) == 0;
}

bool WriteForm(const Options& o, const ModuleGrid& grid, std::FILE* out) {
    // The values are positional and must follow the member order of Drawing. When a physical side
    // was asked for, the resolution is the effective one that ChooseModuleSize also reckons with.
    const Drawing drawing{o.moduleSize,
                          o.margin,
                          o.foreground,
                          o.background,
                          o.foregroundAlpha,
                          o.backgroundAlpha,
                          o.sideInches > 0 ? EffectiveDpi(o) : o.dpi};
    // Text forms count the margin in modules, rounded up: a margin of 10 pixels at module size 3
    // gives 4. The module size must be above zero here.
    const int quiet = (o.margin + o.moduleSize - 1) / o.moduleSize;
    switch (o.format) {
        case Format::kBmp:
            return WriteBmp(out, grid, drawing);
        case Format::kPng:
            return WritePng(out, grid, drawing);
        case Format::kSvg:
            return WriteSvg(out, grid, drawing);
        case Format::kEps:
            return WriteEps(out, grid, drawing);
        case Format::kAscii:
            return WriteText(out, grid, quiet, false, o.invert);
        case Format::kAnsi:
            return WriteAnsi(out, grid, quiet);
        default:
            // The escape codes fix ink as black on white, so dark modules are drawn as ink and
            // o.invert plays no part.
            if (o.terminalColours)
                return WriteText(out, grid, quiet, true, false, kBlackOnWhite, kColourReset);
            return WriteText(out, grid, quiet, true, o.invert);
    }
}

}  // namespace qrsym_cli
