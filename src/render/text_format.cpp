// The text forms for terminals: one character cell (UTF-8: half a cell) a
// module, the quiet zone in light modules around the symbol.
#include <cstdio>
#include <cstdlib>

#include "render/formats.h"

namespace qrsym {

namespace {

// The escape codes that draw UTF-8 text black on white on any terminal.
const char kBlackOnWhite[] = "\x1b[30;47m";
const char kColourReset[] = "\x1b[0m";

// Whether picture cell (x, y) is drawn: dark modules, or with invert the
// light ones and the quiet zone.
struct Cells {
    const ModuleView& v;
    int32_t q;
    bool invert;
    bool Ink(int32_t x, int32_t y) const {
        x -= q;
        y -= q;
        const bool dark = x >= 0 && y >= 0 && x < v.width && y < v.height &&
                          v.modules[size_t(y) * size_t(v.width) + size_t(x)] != 0;
        return dark != invert;
    }
};

// UTF-8 half blocks (two module rows a line) or ASCII ("##" a module), each
// line between lineStart and lineEnd. Below an odd last row the cells count
// as light.
void HalfBlocksOrHashes(const Cells& c, bool utf8, const char* lineStart, const char* lineEnd,
                        TextOut* out) {
    const int32_t spanX = c.v.width + 2 * c.q;
    const int32_t spanY = c.v.height + 2 * c.q;
    for (int32_t y = 0; y < spanY; y += utf8 ? 2 : 1) {
        out->Put(lineStart);
        for (int32_t x = 0; x < spanX; ++x) {
            if (!utf8) {
                out->Put(c.Ink(x, y) ? "##" : "  ", 2);
                continue;
            }
            const bool top = c.Ink(x, y);
            const bool bottom = y + 1 < spanY ? c.Ink(x, y + 1) : c.invert;
            if (top && bottom) {
                out->Put("\xE2\x96\x88", 3);  // U+2588 full block
            } else if (top) {
                out->Put("\xE2\x96\x80", 3);  // U+2580 upper half block
            } else if (bottom) {
                out->Put("\xE2\x96\x84", 3);  // U+2584 lower half block
            } else {
                out->Put(' ');
            }
        }
        out->Put(lineEnd);
        out->Put('\n');
    }
}

// Two spaces a module on a black (dark) or white (light) background, one
// line a module row; a colour code only where the colour changes.
void AnsiColours(const Cells& c, TextOut* out) {
    const int32_t spanX = c.v.width + 2 * c.q;
    const int32_t spanY = c.v.height + 2 * c.q;
    for (int32_t y = 0; y < spanY; ++y) {
        char shown = 0;  // the background colour code's last digit in effect
        for (int32_t x = 0; x < spanX; ++x) {
            const char code = c.Ink(x, y) ? '0' : '7';
            if (code != shown) {
                const char set[] = {'\x1b', '[', '4', code, 'm'};
                out->Put(set, sizeof set);
                shown = code;
            }
            out->Put("  ", 2);
        }
        out->Put(kColourReset);
        out->Put('\n');
    }
}

// The index of the 256-colour palette nearest to 0xRRGGBB(AA) by squared
// distance: the 6x6x6 cube (16..231, levels 0, 95, 135, ..., 255) or the grey
// ramp (232..255, 8 to 238 by 10); the cube wins a tie, so that black is 16
// and white 231 as terminals set them. The 16 system colours are left out:
// every terminal theme redefines them.
int NearestAnsi256(uint32_t rgba) {
    static const int kLevels[6] = {0, 95, 135, 175, 215, 255};
    const int rgb[3] = {int(rgba >> 24 & 0xFF), int(rgba >> 16 & 0xFF), int(rgba >> 8 & 0xFF)};
    int cube = 0, cubeDistance = 0;
    for (int c = 0; c < 3; ++c) {
        int best = 0;
        for (int k = 1; k < 6; ++k)
            if (std::abs(kLevels[k] - rgb[c]) < std::abs(kLevels[best] - rgb[c])) best = k;
        cube = cube * 6 + best;
        cubeDistance += (kLevels[best] - rgb[c]) * (kLevels[best] - rgb[c]);
    }
    const int mean = (rgb[0] + rgb[1] + rgb[2]) / 3;
    int grey = mean < 8 ? 0 : (mean - 8 + 5) / 10;
    if (grey > 23) grey = 23;
    int greyDistance = 0;
    for (int c = 0; c < 3; ++c) greyDistance += (8 + 10 * grey - rgb[c]) * (8 + 10 * grey - rgb[c]);
    return greyDistance < cubeDistance ? 232 + grey : 16 + cube;
}

// Two spaces a module on the style's colours as 256-colour backgrounds, one
// line a module row; a colour code only where the colour changes.
void Ansi256Colours(const Cells& c, const PictureStyle& style, TextOut* out) {
    char codes[2][16];  // [0] light (background), [1] ink (foreground)
    const int sizes[2] = {
        std::snprintf(codes[0], sizeof codes[0], "\x1b[48;5;%dm", NearestAnsi256(style.background)),
        std::snprintf(codes[1], sizeof codes[1], "\x1b[48;5;%dm",
                      NearestAnsi256(style.foreground))};
    const int32_t spanX = c.v.width + 2 * c.q;
    const int32_t spanY = c.v.height + 2 * c.q;
    for (int32_t y = 0; y < spanY; ++y) {
        int shown = -1;
        for (int32_t x = 0; x < spanX; ++x) {
            const int code = c.Ink(x, y) ? 1 : 0;
            if (code != shown) {
                out->Put(codes[code], size_t(sizes[code]));
                shown = code;
            }
            out->Put("  ", 2);
        }
        out->Put(kColourReset);
        out->Put('\n');
    }
}

}  // namespace

DrawResult DrawText(int format, const ModuleView& view, const PictureStyle& style, ByteSink* sink) {
    const Cells cells{view, style.quietZone, style.invert};
    TextOut out(sink);
    switch (format) {
        case kFormatAscii:
            HalfBlocksOrHashes(cells, false, "", "", &out);
            break;
        case kFormatAnsi:
            AnsiColours(cells, &out);
            break;
        case kFormatAnsi256:
            Ansi256Colours(cells, style, &out);
            break;
        case kFormatAnsi256Utf8: {
            // The blocks in the foreground colour on the background's.
            char start[32];
            std::snprintf(start, sizeof start, "\x1b[38;5;%d;48;5;%dm",
                          NearestAnsi256(style.foreground), NearestAnsi256(style.background));
            HalfBlocksOrHashes(cells, true, start, kColourReset, &out);
            break;
        }
        case kFormatAnsiUtf8:
            HalfBlocksOrHashes(cells, true, kBlackOnWhite, kColourReset, &out);
            break;
        default:
            HalfBlocksOrHashes(cells, true, "", "", &out);
            break;
    }
    return out.Finish() ? kDrawOk : kDrawWriteFailed;
}

}  // namespace qrsym
