#include "api/library_state.h"

namespace qrsym {

HBITMAP g_hBitmap = nullptr;
HDC g_hMemDC = nullptr;

void ReleaseLibraryHandles() {
    // The context goes first: a bitmap still selected into it could not be
    // deleted otherwise. Between calls no context is held at all.
    if (g_hMemDC != nullptr) {
        DeleteDC(g_hMemDC);
        g_hMemDC = nullptr;
    }
    if (g_hBitmap != nullptr) {
        DeleteObject(g_hBitmap);
        g_hBitmap = nullptr;
    }
}

}  // namespace qrsym
