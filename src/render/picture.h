// A symbol's picture as every drawing format sees it: the modules with a
// quiet zone around them, the colours, the size in pixels and, for the
// vector formats, the physical extent; and the output the formats write to.
#ifndef QRSYM_RENDER_PICTURE_H
#define QRSYM_RENDER_PICTURE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qrsym {

// The modules of a symbol: row-major, one byte a module, non-zero dark.
struct ModuleView {
    const uint8_t* modules;
    int32_t width;
    int32_t height;
};

// The drawing formats, numbered as the qrsym API numbers them.
enum DrawFormat : int {
    kFormatBmp = 0,
    kFormatPng,
    kFormatSvg,
    kFormatEps,
    kFormatUtf8,
    kFormatAscii,
    kFormatAnsi,
    kFormatAnsiUtf8,
    kFormatAnsi256,
    kFormatXpm,
    kFormatAnsi256Utf8,
    kFormatCount
};

struct FormatTraits {
    const char* name;
    const char* extension;
    const char* mediaType;
    bool text;
    bool vector;
    bool built;
};

// What each format is; format in 0..kFormatCount-1.
const FormatTraits& TraitsOf(int format);

// Units of a vector picture's physical extent.
enum LengthUnit : int { kUnitPx = 0, kUnitMm, kUnitIn, kUnitPt };

// How a vector picture states its physical extent.
enum ExtentKind : int {
    kExtentNone = 0,  // none: the pixel coordinates alone
    kExtentDpi,       // pixels / dpi inches
    kExtentLength,    // extentX x extentY in extentUnit, exactly
};

// A style as the formats take it: every default resolved, every field in its
// range (the api layer checks them).
struct PictureStyle {
    int32_t quietZone;    // modules, 0..255
    int32_t moduleSize;   // pixels a module, 1..255
    uint32_t foreground;  // 0xRRGGBBAA
    uint32_t background;  // 0xRRGGBBAA
    bool invert;          // the colours change places over the whole picture
    int32_t dpi;          // recorded where the format has a field; 0 none
    int32_t extentKind;   // ExtentKind of a vector picture
    double extentX;       // kExtentLength: the picture's width and height in
    double extentY;       //   extentUnit
    int32_t extentUnit;   // LengthUnit
    bool svgFragment;     // SVG without the XML declaration
    // Styled modules (styled.h): the shapes, the finder patterns' dark colour
    // (0: the foreground) and where the finder patterns lie (7 x 7 modules
    // from each top-left corner, finderCount of them).
    int32_t moduleShape = 0;
    int32_t finderShape = 0;
    uint32_t finderColour = 0;
    int32_t finderCount = 0;
    int32_t finderX[3] = {0, 0, 0};
    int32_t finderY[3] = {0, 0, 0};
    bool pngRgba = false;  // PNG in 8-bit RGBA whatever the colours
};

// The raster size a physical side asks for: the whole module size nearest
// to sizeMm millimetres across `across` modules at dpi. Returns it, or 0
// when it falls outside 1..255 (the caller reports it).
int32_t ModuleSizeForSide(double sizeMm, int32_t across, int32_t dpi);

// A length for a file's text: up to six decimals, trailing zeros and a
// trailing point left out ("20", "8.123457"). Returns out.
const char* FormatDecimal(double value, char* out, size_t room);

// Writes value in decimal at `at` (20 bytes of room) and returns the end;
// the bytes printf's %lld writes, without its cost on the common lines.
char* PutInteger(char* at, int64_t value);

// Writes "#rrggbb" of a 0xRRGGBBAA colour at `at` (7 bytes) and returns the end.
char* PutHexColour(char* at, uint32_t rgba);

// Pixels across and down: (modules + 2 * quiet zone) * module size.
inline int64_t PictureWidth(const ModuleView& v, const PictureStyle& s) {
    return (int64_t(v.width) + 2 * int64_t(s.quietZone)) * s.moduleSize;
}
inline int64_t PictureHeight(const ModuleView& v, const PictureStyle& s) {
    return (int64_t(v.height) + 2 * int64_t(s.quietZone)) * s.moduleSize;
}

// Where a format's bytes go: a caller's buffer (counted beyond its end, so
// that the size of a buffer too small is still known) or a file.
class ByteSink {
   public:
    virtual bool Write(const void* bytes, size_t count) = 0;

   protected:
    ~ByteSink() = default;
};

class MemorySink final : public ByteSink {
   public:
    MemorySink(uint8_t* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}
    bool Write(const void* bytes, size_t count) override;
    // The bytes the format made; the buffer holds them when Fits().
    uint64_t Size() const { return size_; }
    bool Fits() const { return buffer_ != nullptr && size_ <= capacity_; }

   private:
    uint8_t* buffer_;
    size_t capacity_;
    uint64_t size_ = 0;
};

// Text output gathered in a block and handed to the sink when it fills.
class TextOut {
   public:
    explicit TextOut(ByteSink* sink) : sink_(sink) {}
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;
    void Put(const char* text, size_t count);
    void Put(const char* text);
    void Put(char c) {
        if (used_ == sizeof block_) Flush();
        block_[used_++] = c;
    }
    // printf-style, for the few lines with real numbers in them.
    void Format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    // At least `count` bytes to write into directly (count <= 256); Used
    // says where the writing ended.
    char* Room(size_t count) {
        if (sizeof block_ - used_ < count) Flush();
        return block_ + used_;
    }
    void Used(char* end) {
        used_ = size_t(end - block_);
    }
    // Hands the rest to the sink; false when any write failed.
    bool Finish();

   private:
    void Flush();
    ByteSink* sink_;
    bool ok_ = true;
    size_t used_ = 0;
    char block_[8192];
};

// The decimal texts of 0, step, 2 * step, ... count * step (each at most 8
// digits), for the formats that write many coordinates of the module grid.
class Multiples {
   public:
    Multiples() = default;
    Multiples(const Multiples&) = delete;
    Multiples& operator=(const Multiples&) = delete;
    ~Multiples();
    // False when no memory is left.
    bool Make(int64_t step, int32_t count);
    // The table for PutMultiple, to be kept in a local: every byte the
    // formats write could otherwise be this object's, and the pointer would
    // be read again after each.
    const char* Table() const { return text_; }

   private:
    char* text_ = nullptr;  // 8 bytes a value: the digits, the length in the last
};

// Writes value k of a Multiples table at `at` (8 bytes of room) and returns
// the end.
inline char* PutMultiple(const char* table, char* at, int32_t k) {
    std::memcpy(at, table + 8 * size_t(k), 8);
    return at + table[8 * size_t(k) + 7];
}

// Outcome of drawing a format.
enum DrawResult : int {
    kDrawOk = 0,
    kDrawWriteFailed,  // the sink refused bytes
    kDrawNoMemory,
    kDrawNotBuilt,  // the format's library is not in this build
};

// The widest picture row in cells: a version-40 symbol (177 modules) with
// two quiet zones of 255, as 64-bit words.
constexpr int kRowWords = (177 + 2 * 255 + 63) / 64;

// Eight module bytes (non-zero dark) as eight bits, the first in bit 0.
inline uint64_t EightModuleBits(const uint8_t* p) {
    uint64_t x = uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16 |
                 uint64_t(p[3]) << 24 | uint64_t(p[4]) << 32 | uint64_t(p[5]) << 40 |
                 uint64_t(p[6]) << 48 | uint64_t(p[7]) << 56;
    x |= x >> 4;
    x |= x >> 2;
    x |= x >> 1;
    x &= 0x0101010101010101u;
    // Byte i's bit lands in bit 56 + i; no two other products meet.
    return (x * 0x0102040810204080u) >> 56;
}

// The ink cells of one picture row as bits: cell x (quiet zone counted) in
// bit x % 64 of bits[x / 64], set where the foreground colour is drawn (the
// dark modules, or with invert the light modules and the quiet zone); the
// bits from the row's end on are clear. bits holds kRowWords + 1 words.
inline void PictureRowBits(const ModuleView& v, const PictureStyle& s, int32_t moduleRow,
                           uint64_t* bits) {
    const int32_t q = s.quietZone;
    const int32_t across = v.width + 2 * q;
    const int32_t words = (across + 63) / 64;
    const int32_t my = moduleRow - q;
    constexpr int kSymbolWords = (177 + 63) / 64;
    uint64_t symbol[kSymbolWords + 1] = {0};
    if (my >= 0 && my < v.height) {
        const uint8_t* row = v.modules + size_t(my) * size_t(v.width);
        int32_t mx = 0;
        for (; mx + 8 <= v.width; mx += 8)
            symbol[mx / 64] |= EightModuleBits(row + mx) << (mx % 64);
        for (; mx < v.width; ++mx) symbol[mx / 64] |= uint64_t(row[mx] != 0) << (mx % 64);
    }
    // Placed after the quiet zone: shifted up by q bits.
    const int32_t shiftWords = q / 64, shiftBits = q % 64;
    for (int32_t w = 0; w < words; ++w) {
        const int32_t from = w - shiftWords;
        const uint64_t here = from >= 0 && from <= kSymbolWords ? symbol[from] : 0;
        const uint64_t below = from >= 1 && from - 1 <= kSymbolWords ? symbol[from - 1] : 0;
        bits[w] = shiftBits == 0 ? here : here << shiftBits | below >> (64 - shiftBits);
    }
    if (s.invert) {
        for (int32_t w = 0; w < words; ++w) bits[w] = ~bits[w];
        if (across % 64 != 0) bits[words - 1] &= ~(~uint64_t(0) << (across % 64));
    }
    bits[words] = 0;
}

// Calls f(x, y, run) for every run of cells in the foreground colour, row by
// row from the top, in picture modules (the quiet zone counted). The cells
// of a row become bits first, eight modules at a time, so that the runs are
// found without a branch per module.
template <typename F>
void ForEachInkRun(const ModuleView& v, const PictureStyle& s, F f) {
    const int32_t q = s.quietZone;
    const int32_t across = v.width + 2 * q;
    const int32_t words = (across + 63) / 64;
    uint64_t bits[kRowWords + 1];
    for (int32_t y = 0; y < v.height + 2 * q; ++y) {
        const int32_t my = y - q;
        if (my < 0 || my >= v.height) {
            if (s.invert) f(0, y, across);
            continue;
        }
        PictureRowBits(v, s, y, bits);
        // Where a cell differs from the one before it (the cells before the
        // first and from `across` on count as light), runs start and end in
        // turn.
        bool inRun = false;
        int32_t start = 0;
        for (int32_t w = 0; w <= words; ++w) {
            uint64_t change = bits[w] ^ (bits[w] << 1 | (w > 0 ? bits[w - 1] >> 63 : 0));
            while (change != 0) {
                const int32_t at = w * 64 + __builtin_ctzll(change);
                change &= change - 1;
                if (inRun) f(start, y, at - start);
                start = at;
                inRun = !inRun;
            }
        }
    }
}

// The picture's pixel rows at 1 bit a pixel, most significant bit leftmost,
// 1 = foreground colour; (width + 7) / 8 bytes a row, the padding bits zero.
class BitRows {
   public:
    BitRows(const ModuleView& v, const PictureStyle& s);
    // The pixel row of module row moduleRow (quiet zone counted).
    void Row(int32_t moduleRow, uint8_t* out) const;

   private:
    const ModuleView& v_;
    const PictureStyle& s_;
    size_t bytes_;
    // Module sizes up to 8: the m bytes that 8 cells (a bit each, first cell
    // in the lowest bit) become.
    uint8_t spread_[256][8];
};

// The same row as R G B A bytes.
void InkRgbaRow(const ModuleView& v, const PictureStyle& s, int32_t moduleRow, uint8_t* out);

}  // namespace qrsym

#endif
