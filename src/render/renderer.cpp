// Drawing a finished QR Code matrix or Micro QR rows into a new bitmap in the
// display's pixel format: a light margin around squares of s x s pixels.
#include <cstdint>

#include "api/allocation.h"
#include "api/library_state.h"
#include "render/gdi_fill.h"
#include "render/render.h"

namespace qrsym {
namespace {

// Sets the pixels of [left, right) x [top, bottom), already clipped to the
// bitmap, to one colour.
void PaintRect(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
#ifdef _WIN32
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) SetPixel(dc, x, y, color);
#else
    GdiFillRect(dc, left, top, right, bottom, color);
#endif
}

// Paints the whole picture of a symbol of cols x rows modules into a size x
// size bitmap. The background band covers every pixel with x <= m, y <= m,
// x >= size - m or y >= size - m; the modules are painted over it, so the
// margin ends up exactly m pixels wide. Runs of modules of one colour in a
// row are painted as one rectangle; the pixels are those of painting each
// module on its own.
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

// Side of the bitmap, 2m + sN, or 0 when the figures are out of range.
int BitmapSide(int64_t m, int64_t s, int64_t n) {
    if (m < 0 || s < 0 || n < 0) return 0;
    int64_t size = 2 * m + s * n;
    return size > 0 && size <= INT32_MAX ? int(size) : 0;
}

// Makes the bitmap, paints it through paint(dc) and releases the contexts.
// Leaves g_hBitmap holding the bitmap, or null on failure.
template <typename Paint>
HBITMAP DrawBitmap(int size, Paint paint) {
    g_hBitmap = nullptr;
    if (size <= 0) return nullptr;
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return nullptr;
    g_hMemDC = CreateCompatibleDC(screen);
    if (g_hMemDC != nullptr) {
        // Compatible with the screen, not with the memory context, so that the
        // bitmap has the display's pixel format.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
        if (bitmap != nullptr && SelectObject(g_hMemDC, bitmap) != nullptr) {
            g_hBitmap = bitmap;
            paint(g_hMemDC);
        } else if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
        DeleteDC(g_hMemDC);
        g_hMemDC = nullptr;
    }
    ReleaseDC(nullptr, screen);
    return g_hBitmap;
}

}  // namespace

HBITMAP RenderQRCodeBitmap(const WorkSpace* ws, ModuleMatrix* matrix) {
    HBITMAP result = nullptr;
    if (ws != nullptr && matrix != nullptr && matrix->nWidth >= 0 &&
        matrix->nWidth <= kMatrixStride && matrix->nHeight >= 0 &&
        matrix->nHeight <= kMatrixStride) {
        int m = ws->nMargin;
        int s = ws->nModuleSize;
        COLORREF background = ws->crBackground;
        COLORREF foreground = ws->crForeground;
        const ModuleMatrix& mx = *matrix;
        int size = BitmapSide(m, s, mx.nWidth);
        result = DrawBitmap(size, [&](HDC dc) {
            PaintSymbol(dc, size, m, s, background, foreground, mx.nWidth, mx.nHeight,
                        [&](int x, int y) { return (mx.cells[x][y] & 0xF0) != 0; });
        });
    } else {
        g_hBitmap = nullptr;
    }
    ReleaseBlock(matrix);
    return result;
}

HBITMAP RenderMicroQRBitmap(const MicroQrRequest* request, int moduleSize) {
    constexpr int kMaxRows = int(sizeof(request->szRows) / sizeof(request->szRows[0]));
    constexpr int kMaxCols = int(sizeof(request->szRows[0]));
    g_hBitmap = nullptr;
    if (request == nullptr || request->nRows < 0 || request->nRows > kMaxRows ||
        request->nCols < 0 || request->nCols > kMaxCols)
        return nullptr;
    const MicroQrRequest& r = *request;
    int m = r.nMargin;
    int size = BitmapSide(m, moduleSize, r.nCols);
    return DrawBitmap(size, [&](HDC dc) {
        PaintSymbol(dc, size, m, moduleSize, r.crBackground, r.crForeground, r.nCols, r.nRows,
                    [&](int c, int row) { return r.szRows[row][c] == '1'; });
    });
}

}  // namespace qrsym
