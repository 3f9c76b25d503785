// Drawing finished symbols into bitmaps, and writing bitmaps to BMP files.
#ifndef QRSYM_RENDER_RENDER_H
#define QRSYM_RENDER_RENDER_H

#include <cstdint>

#include "base/module_rows.h"
#include "qrsym/gdi.h"

namespace qrsym {

// How a symbol is drawn: a light margin of `margin` pixels around squares of
// moduleSize x moduleSize pixels, light modules and margin in background,
// dark modules in foreground.
struct DrawStyle {
    int margin;
    int moduleSize;
    COLORREF background;
    COLORREF foreground;
};

// Draws the rows (2 * margin + moduleSize * width pixels square) into a new
// bitmap in the display's pixel format and returns it; it is the caller's,
// selected into no context. Null when it cannot be made or would show no
// symbol: a module size or width of 0, a width above kModuleRowsMaxWidth, a
// bitmap over the GDI limit, no memory. Rows beyond the side are clipped;
// with fewer rows than columns the pixels between the side bands below the
// last row stay black.
HBITMAP DrawModuleRows(const DrawStyle& style, const ModuleRows& rows);

// Writes the bitmap as a 24-bit bottom-up BMP file at path; 1 on success, 0
// on any failure: a bitmap that cannot be read or copied (no file is touched
// then), a file that may not be written or could not be fully written. The
// file is written by WriteOutputFile (file_writer.h): replaced by rename where
// that keeps it what it is, written in place where it must be. The bitmap
// stays the caller's and is selected nowhere afterwards.
int WriteBitmapFile(HBITMAP bitmap, const char* path);

}  // namespace qrsym

#endif
