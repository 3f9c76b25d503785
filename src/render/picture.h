// A symbol's picture as every drawing format sees it: the modules with a
// quiet zone around them, the colours, the size in pixels and, for the
// vector formats, the physical extent; and the output the formats write to.
#ifndef QRSYM_RENDER_PICTURE_H
#define QRSYM_RENDER_PICTURE_H

#include <cstddef>
#include <cstdint>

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
};

// The raster size a physical side asks for: the whole module size nearest
// to sizeMm millimetres across `across` modules at dpi. Returns it, or 0
// when it falls outside 1..255 (the caller reports it).
int32_t ModuleSizeForSide(double sizeMm, int32_t across, int32_t dpi);

// A length for a file's text: up to six decimals, trailing zeros and a
// trailing point left out ("20", "8.123457"). Returns out.
const char* FormatDecimal(double value, char* out, size_t room);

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
    void PutInt(int64_t value);
    // printf-style, for the few lines with real numbers in them.
    void Format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    // Hands the rest to the sink; false when any write failed.
    bool Finish();

   private:
    void Flush();
    ByteSink* sink_;
    bool ok_ = true;
    size_t used_ = 0;
    char block_[8192];
};

// Outcome of drawing a format.
enum DrawResult : int {
    kDrawOk = 0,
    kDrawWriteFailed,  // the sink refused bytes
    kDrawNoMemory,
    kDrawNotBuilt,  // the format's library is not in this build
};

// Calls f(x, y, run) for every run of cells in the foreground colour, row by
// row from the top, in picture modules (the quiet zone counted): the dark
// modules, or with invert the light modules and the quiet zone.
template <typename F>
void ForEachInkRun(const ModuleView& v, const PictureStyle& s, F f) {
    const int32_t q = s.quietZone;
    if (!s.invert) {
        for (int32_t y = 0; y < v.height; ++y) {
            const uint8_t* row = v.modules + size_t(y) * size_t(v.width);
            int32_t x = 0;
            while (x < v.width) {
                if (row[x] == 0) {
                    ++x;
                    continue;
                }
                int32_t end = x + 1;
                while (end < v.width && row[end] != 0) ++end;
                f(x + q, y + q, end - x);
                x = end;
            }
        }
        return;
    }
    const int32_t across = v.width + 2 * q;
    for (int32_t y = 0; y < v.height + 2 * q; ++y) {
        const int32_t my = y - q;
        if (my < 0 || my >= v.height) {
            f(0, y, across);
            continue;
        }
        const uint8_t* row = v.modules + size_t(my) * size_t(v.width);
        int32_t x = 0;  // in picture modules
        while (x < across) {
            const int32_t mx = x - q;
            if (mx >= 0 && mx < v.width && row[mx] != 0) {
                ++x;
                continue;
            }
            int32_t end = x + 1;
            while (end < across && (end - q >= v.width || end < q || row[end - q] == 0)) ++end;
            f(x, y, end - x);
            x = end;
        }
    }
}

// One pixel row of the picture, 1 bit a pixel, most significant bit
// leftmost, 1 = foreground colour; (width + 7) / 8 bytes, the padding bits
// zero. moduleRow is a row of the picture in modules (quiet zone counted).
void InkBitRow(const ModuleView& v, const PictureStyle& s, int32_t moduleRow, uint8_t* out);

// The same row as R G B A bytes.
void InkRgbaRow(const ModuleView& v, const PictureStyle& s, int32_t moduleRow, uint8_t* out);

}  // namespace qrsym

#endif
