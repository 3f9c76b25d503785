// Fast drawing inside the library's own GDI layer (hosts without a platform
// GDI only): the renderers fill whole rectangles instead of single pixels.
#ifndef QRSYM_RENDER_GDI_FILL_H
#define QRSYM_RENDER_GDI_FILL_H

#ifndef _WIN32

#include "qrsym/gdi.h"

namespace qrsym {

// Sets every pixel (x, y) with left <= x < right and top <= y < bottom of the
// bitmap selected into the memory context hdc to color, exactly as SetPixel
// would one by one; the rectangle is clipped to the bitmap. Returns false
// when hdc is not a live memory context.
bool GdiFillRect(HDC hdc, int left, int top, int right, int bottom, COLORREF color);

}  // namespace qrsym

#endif
#endif
