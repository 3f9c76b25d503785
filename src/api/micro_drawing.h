// Handing a finished Micro QR symbol to drawing.
#ifndef QRSYM_API_MICRO_DRAWING_H
#define QRSYM_API_MICRO_DRAWING_H

#include "microqr/micro_request.h"
#include "render/render.h"

namespace qrsym {

// Draws the rows of a Micro QR request ('1' dark, any other character
// light) into a new bitmap and returns it, the caller's, selected into no
// context; the request stays the caller's. Null when it cannot be made or
// would show no symbol: rows or columns beyond the record, a module size or
// width of 0, a bitmap over the GDI limit, no memory.
HBITMAP RenderMicroQRBitmap(const DrawStyle& style, const MicroQrRequest* request);

// The same for a finished symbol's packed rows, drawn as they are.
HBITMAP RenderMicroQRSymbol(const DrawStyle& style, const MicroQrSymbol& symbol);

}  // namespace qrsym

#endif
