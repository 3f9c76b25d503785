// Direct pixel access inside the library's own GDI layer (hosts without a
// platform GDI only): the renderers and the BMP writer work on whole rows
// instead of single pixels.
#ifndef QRSYM_RENDER_GDI_FILL_H
#define QRSYM_RENDER_GDI_FILL_H

#ifndef _WIN32

#include <cstdint>

#include "qrsym/gdi.h"

namespace qrsym {

// The pixels of the 32-bit bitmap selected into the memory context hdc: row y
// (top-down) starts at the result + y * *width, one COLORREF (top byte 0) per
// pixel; writing through the pointer is drawing into the bitmap, exactly as
// SetPixel would. Null (width and height untouched) when hdc is not a live
// memory context or its bitmap is not a 32-bit one.
uint32_t* GdiBitmapRows(HDC hdc, int* width, int* height);

// Test hook: the contexts and bitmaps alive (made and not yet deleted or
// released), so that a test can see a GDI object nobody will delete.
long GdiLiveObjectCount();

}  // namespace qrsym

#endif
#endif
