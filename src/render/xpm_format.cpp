// X PixMap pictures (XPM3): a C array of strings, the header "width height
// colours characters-a-pixel", the two colours, then one string a pixel row.
// ' ' is the background colour and '.' the foreground's, whichever of them
// the modules show after invert.
#include <cstring>

#include "base/allocation.h"
#include "render/formats.h"

namespace qrsym {

namespace {

// A colour as XPM names it: "#RRGGBB", or "None" for alpha 0 (XPM has no
// partial transparency: any other colour is drawn opaque).
void PutColour(TextOut* out, char symbol, uint32_t rgba) {
    if ((rgba & 0xFF) == 0) {
        out->Format("\"%c c None\",\n", symbol);
        return;
    }
    out->Format("\"%c c #%06X\",\n", symbol, unsigned(rgba >> 8));
}

}  // namespace

DrawResult DrawXpm(const ModuleView& view, const PictureStyle& style, ByteSink* sink) {
    const int64_t width = PictureWidth(view, style);
    const int64_t height = PictureHeight(view, style);
    const int32_t m = style.moduleSize;
    // One pixel row between its quotes, with room for the line's end.
    char* line = static_cast<char*>(AllocateBlock(size_t(width) + 4));
    if (line == nullptr) return kDrawNoMemory;
    TextOut out(sink);
    out.Put("/* XPM */\nstatic char *qrsym[] = {\n");
    out.Format("\"%lld %lld 2 1\",\n", static_cast<long long>(width),
               static_cast<long long>(height));
    PutColour(&out, ' ', style.background);
    PutColour(&out, '.', style.foreground);
    const int32_t across = view.width + 2 * style.quietZone;
    const int32_t moduleRows = view.height + 2 * style.quietZone;
    uint64_t bits[kRowWords + 1];
    line[0] = '"';
    for (int32_t y = 0; y < moduleRows; ++y) {
        PictureRowBits(view, style, y, bits);
        char* at = line + 1;
        for (int32_t x = 0; x < across; ++x, at += m)
            std::memset(at, (bits[x / 64] >> (x % 64) & 1) != 0 ? '.' : ' ', size_t(m));
        at[0] = '"';
        for (int32_t k = 0; k < m; ++k) {
            // Every row but the last ends in a comma.
            const bool last = y + 1 == moduleRows && k + 1 == m;
            at[1] = last ? '\n' : ',';
            at[2] = '\n';
            out.Put(line, size_t(at - line) + (last ? 2 : 3));
        }
    }
    out.Put("};\n");
    ReleaseBlock(line);
    return out.Finish() ? kDrawOk : kDrawWriteFailed;
}

}  // namespace qrsym
