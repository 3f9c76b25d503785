// Drawing finished symbols into bitmaps, and writing bitmaps to BMP files.
#ifndef QRSYM_RENDER_RENDER_H
#define QRSYM_RENDER_RENDER_H

#include <cstdint>

#include "microqr/micro_request.h"
#include "qr/matrix/module_matrix.h"
#include "qrsym/workspace.h"

namespace qrsym {

// Draws the matrix (2 * margin + moduleSize * nWidth pixels square) in the
// WorkSpace's margin, module size and colours, stores the bitmap in g_hBitmap
// and returns it; the bitmap held before is not deleted. Null (g_hBitmap
// null) when it cannot be made or would show no symbol: a module size or
// matrix width of 0, a matrix width outside 0..kMatrixStride, a bitmap over
// the GDI limit, no memory. Releases the
// matrix (ReleaseBlock) in every case; g_hMemDC is null again on return.
HBITMAP RenderQRCodeBitmap(const WorkSpace* ws, ModuleMatrix* matrix);

// The same for the rows of a Micro QR request ('1' dark), drawn with the
// request's margin and colours and moduleSize pixels per module; the request
// stays the caller's. Rows or columns beyond the record, or a module size or
// width of 0, give null.
HBITMAP RenderMicroQRBitmap(const MicroQrRequest* request, int moduleSize);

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
