// The text forms for terminals: one character cell (UTF-8: half a cell) a
// module, the quiet zone in light modules around the symbol.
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
