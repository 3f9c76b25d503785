// Drawing a finished symbol's module rows into a new bitmap in the display's
// pixel format: a light margin around squares of s x s pixels.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "render/gdi_fill.h"
#include "render/render.h"

namespace qrsym {
namespace {

// Sets the pixels of [left, right) x [top, bottom), already clipped to the
// bitmap, to one colour.
void PaintRect(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) SetPixel(dc, x, y, color);
}

// Paints the whole picture of a symbol of cols x rows modules into a size x
// size bitmap through SetPixel. The background band covers every pixel with
// x <= m, y <= m, x >= size - m or y >= size - m; the modules are painted over
// it, so the margin ends up exactly m pixels wide. Runs of modules of one
// colour in a row are painted as one rectangle; the pixels are those of
// painting each module on its own.
template <typename IsDark>
void PaintSymbol(HDC dc, int size, int m, int s, COLORREF background, COLORREF foreground, int cols,
                 int rows, IsDark isDark) {
    int inner = m + 1 < size ? m + 1 : size;  // columns / rows 0..m
    int outer = size - m > 0 ? size - m : 0;  // columns / rows size - m .. size - 1
    PaintRect(dc, 0, 0, size, inner, background);
    PaintRect(dc, 0, outer, size, size, background);
    PaintRect(dc, 0, 0, inner, size, background);
    PaintRect(dc, outer, 0, size, size, background);
    if (s == 0) return;
    for (int y = 0; y < rows; ++y) {
        int top = m + y * s;
        if (top >= size) break;
        int bottom = top + s < size ? top + s : size;
        int x = 0;
        while (x < cols) {
            bool dark = isDark(x, y);
            int end = x + 1;
            while (end < cols && isDark(end, y) == dark) ++end;
            int left = m + x * s;
            if (left >= size) break;
            int right = m + end * s < size ? m + end * s : size;
            PaintRect(dc, left, top, right, bottom, dark ? foreground : background);
            x = end;
        }
    }
}

// Entry v holds the colour masks of eight modules whose bits are v: element
// i all ones where bit i of v is set (dark), 0 where it is clear.
struct BitMasks {
    uint32_t masks[256][8];
};

constexpr BitMasks MakeBitMasks() {
    BitMasks t{};
    for (int v = 0; v < 256; ++v)
        for (int i = 0; i < 8; ++i) t.masks[v][i] = ((v >> i) & 1) != 0 ? 0xFFFFFFFFu : 0u;
    return t;
}

constexpr BitMasks kBitMasks = MakeBitMasks();

// The rows for the row-wise drawing below: Row (y) gives the words of row y;
// Eight (row, x) the colour masks of its modules x .. x + 7, read from the
// table of bit patterns rather than built bit by bit (x + 7 may pass the
// row's last module, but not its last word).
class RowMasks {
   public:
    explicit RowMasks(const ModuleRows& rows) : rows_(rows) {}
    const uint64_t* Row(int y) const { return rows_.words + size_t(y) * size_t(rows_.stride); }
    static const uint32_t* Eight(const uint64_t* row, int x) {
        const int at = x & 63;
        uint64_t bits = row[x >> 6] >> at;
        if (at > 56) bits |= row[(x >> 6) + 1] << (64 - at);  // the eight span two words
        return kBitMasks.masks[bits & 0xFF];
    }

   private:
    const ModuleRows& rows_;
};

// Eight pixels of one-pixel modules: the background, or the foreground
// where a mask is set.
inline void StoreEight(uint32_t* __restrict out, const uint32_t* __restrict dark, uint32_t bg,
                       uint32_t flip) {
    for (int i = 0; i < 8; ++i) out[i] = bg ^ (flip & dark[i]);
}

#ifndef _WIN32
// The same picture stored straight into the rows of one of the library's own
// 32-bit bitmaps: each pixel row is written once, and the s pixel rows of a
// module row are copies of the first. The size is 2m + s * cols, so in a
// module row the modules fill the columns m .. size - m - 1 exactly. Rows
// outside the modules but inside the band's inner edge (only when rows <
// cols) keep the bitmap's initial black between the side bands, as drawing
// the band and the modules pixel by pixel leaves them. Returns false when dc
// holds no such bitmap of side size.
template <typename RowSource>
bool StoreSymbol(HDC dc, int size, int m, int s, COLORREF background, COLORREF foreground, int cols,
                 int rows, RowSource& rowSource) {
    int width = 0, height = 0;
    uint32_t* pixels = GdiBitmapRows(dc, &width, &height);
    if (pixels == nullptr || width != size || height != size ||
        int64_t(size) != 2 * int64_t(m) + int64_t(s) * cols)
        return false;
    const uint32_t bg = background & 0x00FFFFFF;
    const uint32_t flip = (foreground & 0x00FFFFFF) ^ bg;  // bg ^ flip is the foreground
    const size_t stride = size_t(size);
    const int side = size - m;  // first column / row of the right / bottom band
    const int moduleRows = s > 0 && cols > 0 ? rows : 0;
    // Module row k starts at pixel row m + k * s, and the pixel rows of a
    // module row are taken in one step, so the next module row is counted
    // rather than divided out of y.
    int nextModule = 0;
    for (int y = 0; y < size;) {
        uint32_t* row = pixels + size_t(y) * stride;
        int copies = 1;  // pixel rows that take this row's pixels
        if (y >= m && nextModule < moduleRows) {
            const int module = nextModule++;
            const uint64_t* cells = rowSource.Row(module);
            std::fill(row, row + m, bg);
            uint32_t* out = row + m;
            if (s == 1 && cols >= 8) {
                // Whole eights, the last one ending at the last module (it
                // may overlap the one before, with the same pixels).
                for (int x = 0; x < cols; x += 8) {
                    const int at = x + 8 <= cols ? x : cols - 8;
                    StoreEight(out + at, RowSource::Eight(cells, at), bg, flip);
                }
            } else if (s == 1) {
                const uint32_t* dark = RowSource::Eight(cells, 0);
                for (int x = 0; x < cols; ++x) out[x] = bg ^ (flip & dark[x]);
            } else {
                for (int x = 0; x < cols; ++x) {
                    uint32_t colour = bg ^ (flip & RowSource::Eight(cells, x & ~7)[x & 7]);
                    std::fill(out + size_t(x) * s, out + size_t(x + 1) * s, colour);
                }
            }
            std::fill(out + size_t(cols) * s, row + size, bg);
            copies = m + (module + 1) * s - y;
        } else if (y <= m || y >= side) {
            std::fill(row, row + size, bg);
        } else {
            int band = m + 1 < size ? m + 1 : size;
            std::fill(row, row + band, bg);
            if (side > band) std::fill(row + band, row + side, 0u);
            std::fill(row + (side > band ? side : band), row + size, bg);
        }
        if (copies > size - y) copies = size - y;
        for (int k = 1; k < copies; ++k) std::memcpy(row + size_t(k) * stride, row, stride * 4);
        y += copies;
    }
    return true;
}
#endif

// Draws through the fastest way the platform offers.
template <typename IsDark, typename RowSource>
void DrawSymbol(HDC dc, int size, int m, int s, COLORREF background, COLORREF foreground, int cols,
                int rows, IsDark isDark, RowSource& rowSource) {
#ifndef _WIN32
    if (StoreSymbol(dc, size, m, s, background, foreground, cols, rows, rowSource)) return;
#else
    (void)rowSource;
#endif
    PaintSymbol(dc, size, m, s, background, foreground, cols, rows, isDark);
}

// Side of the bitmap, 2m + sN, or 0 when the figures are out of range or
// would draw no symbol (no module pixels: a module size or width of 0).
int BitmapSide(int64_t m, int64_t s, int64_t n) {
    if (m < 0 || s <= 0 || n <= 0) return 0;
    int64_t size = 2 * m + s * n;
    return size > 0 && size <= INT32_MAX ? int(size) : 0;
}

// Makes the bitmap, paints it through paint(dc) and releases the contexts;
// the bitmap, or null on failure.
template <typename Paint>
HBITMAP DrawBitmap(int size, Paint paint) {
    if (size <= 0) return nullptr;
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return nullptr;
    HBITMAP result = nullptr;
    HDC dc = CreateCompatibleDC(screen);
    if (dc != nullptr) {
        // Compatible with the screen, not with the memory context, so that the
        // bitmap has the display's pixel format.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
        if (bitmap != nullptr && SelectObject(dc, bitmap) != nullptr) {
            result = bitmap;
            paint(dc);
        } else if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
        // Deleting the context leaves the bitmap selected nowhere.
        DeleteDC(dc);
    }
    ReleaseDC(nullptr, screen);
    return result;
}

}  // namespace

HBITMAP DrawModuleRows(const DrawStyle& style, const ModuleRows& rows) {
    if (rows.width < 0 || rows.width > kModuleRowsMaxWidth || rows.height < 0 ||
        (rows.height > 0 && (rows.words == nullptr || rows.stride < (rows.width + 63) / 64)))
        return nullptr;
    const DrawStyle st = style;
    const int size = BitmapSide(st.margin, st.moduleSize, rows.width);
    RowMasks rowSource(rows);
    return DrawBitmap(size, [&](HDC dc) {
        DrawSymbol(
            dc, size, st.margin, st.moduleSize, st.background, st.foreground, rows.width,
            rows.height, [&](int x, int y) { return rows.Dark(x, y); }, rowSource);
    });
}

}  // namespace qrsym
