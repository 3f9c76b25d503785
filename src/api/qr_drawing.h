// Handing a finished QR Code matrix to drawing.
#ifndef QRSYM_API_QR_DRAWING_H
#define QRSYM_API_QR_DRAWING_H

#include "qr/matrix/module_matrix.h"
#include "render/render.h"

namespace qrsym {

// Draws the matrix (2 * margin + moduleSize * nWidth pixels square) into a
// new bitmap and returns it, the caller's, selected into no context. Null
// when it cannot be made or would show no symbol: a module size or matrix
// width of 0, a matrix width or height outside 0..kMatrixStride, a bitmap
// over the GDI limit, no memory. Releases the matrix (ReleaseBlock) in every
// case, before the bitmap is made, so that the two large blocks are never
// alive together.
HBITMAP RenderQRCodeBitmap(const DrawStyle& style, ModuleMatrix* matrix);

}  // namespace qrsym

#endif
