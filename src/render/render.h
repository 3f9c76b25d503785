// Drawing finished symbols into bitmaps, and writing bitmaps to BMP files.
#ifndef QRSYM_RENDER_RENDER_H
#define QRSYM_RENDER_RENDER_H

#include "microqr/micro_request.h"
#include "qr/matrix/module_matrix.h"
#include "qrsym/workspace.h"

namespace qrsym {

// Draws the matrix (2 * margin + moduleSize * nWidth pixels square), stores
// the bitmap in g_hBitmap and returns it; null (g_hBitmap null) when it
// cannot be made. Releases the matrix in every case.
HBITMAP RenderQRCodeBitmap(const WorkSpace* ws, ModuleMatrix* matrix);

// The same for the rows of a Micro QR request.
HBITMAP RenderMicroQRBitmap(const MicroQrRequest* request, int moduleSize);

// Writes a 24-bit BMP file; 1 on success, 0 on any failure (no partial file).
int WriteBitmapFile(HBITMAP bitmap, const char* path);

}  // namespace qrsym

#endif
