// Drawing finished symbols into bitmaps, and writing bitmaps to BMP files.
#ifndef QRSYM_RENDER_RENDER_H
#define QRSYM_RENDER_RENDER_H

#include <cstdint>

#include "microqr/micro_request.h"
#include "qr/matrix/module_matrix.h"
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

// Draws the matrix (2 * margin + moduleSize * nWidth pixels square) into a
// new bitmap in the display's pixel format and returns it; it is the
// caller's, selected into no context. Null when it cannot be made or would
// show no symbol: a module size or matrix width of 0, a matrix width outside
// 0..kMatrixStride, a bitmap over the GDI limit, no memory. Releases the
// matrix (ReleaseBlock) in every case.
HBITMAP RenderQRCodeBitmap(const DrawStyle& style, ModuleMatrix* matrix);

// The same for the rows of a Micro QR request ('1' dark); the request stays
// the caller's. Rows or columns beyond the record, or a module size or width
// of 0, give null.
HBITMAP RenderMicroQRBitmap(const DrawStyle& style, const MicroQrRequest* request);

// The matrix's modules row by row (nWidth bytes per row, top row first), 1
// where a cell is dark as the bitmaps draw it: the same packing the renderer
// uses, without a bitmap. The matrix width must be 0..kMatrixStride.
void MatrixToModuleRows(const ModuleMatrix& matrix, uint8_t* rows);

// Writes the bitmap as a 24-bit bottom-up BMP file at path; 1 on success, 0
// on any failure: a bitmap that cannot be read or copied (no file is touched
// then), a file that may not be written or could not be fully written. The
// file is written by WriteOutputFile (file_writer.h): replaced by rename where
// that keeps it what it is, written in place where it must be. The bitmap
// stays the caller's and is selected nowhere afterwards.
int WriteBitmapFile(HBITMAP bitmap, const char* path);

}  // namespace qrsym

#endif
