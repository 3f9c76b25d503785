// Process-wide handles the library keeps between calls.
#ifndef QRSYM_API_LIBRARY_STATE_H
#define QRSYM_API_LIBRARY_STATE_H

#include "qrsym/gdi.h"

namespace qrsym {

// The bitmap made by the last successful encode export (null when none).
extern HBITMAP g_hBitmap;
// The memory context a bitmap is being drawn into; null between calls.
extern HDC g_hMemDC;

// What FreeWorkSpace does: deletes the held bitmap and context, if any.
void ReleaseLibraryHandles();

}  // namespace qrsym

#endif
