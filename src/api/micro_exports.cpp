// The Micro QR exports: fill a request from the host's WorkSpace, run the
// Micro QR encoder and draw its packed rows into the library-held bitmap.
#include <cstdint>

#include "api/library_state.h"
#include "api/workspace_style.h"
#include "microqr/micro_qr.h"
#include "api/micro_drawing.h"
#include "qrsym/workspace.h"

namespace {

// The symbol holds level and mode one-based; the wrap of the largest int is
// harmless, as the encoder treats any value out of range as the default.
int32_t OneBased(int32_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u);
}

}  // namespace

extern "C" {

QRSYM_API HBITMAP QRSYM_CALL MicroQREncode2Bitmap(const WorkSpace* ws) {
    // No record, no encode: the held bitmap stays as it is.
    if (ws == nullptr) return nullptr;
    qrsym::MicroQrSymbol symbol =
        qrsym::MicroSymbolInputs(OneBased(ws->nEcLevel), OneBased(ws->nMode), ws->nVersion, 0, 0);
    const int code = qrsym::MicroQREncodeSymbol(&symbol, ws->szData);
    // Every Micro QR encode ends the life of the bitmap held before, whatever
    // its outcome.
    qrsym::ReleaseLibraryHandles();
    if (code == qrsym::MICRO_OK)
        qrsym::g_hBitmap = qrsym::RenderMicroQRSymbol(qrsym::WorkSpaceStyle(*ws), symbol);
    return qrsym::g_hBitmap;
}

QRSYM_API int QRSYM_CALL MicroQREncode2File(const WorkSpace* ws, const char* path) {
    if (path == nullptr) return 0;
    HBITMAP bitmap = MicroQREncode2Bitmap(ws);
    if (bitmap == nullptr) return 0;
    const int result = qrsym::WriteBitmapFile(bitmap, path);
    // As for QR Code files: the bitmap drawn for the file is not kept.
    qrsym::ReleaseLibraryHandles();
    return result;
}

}  // extern "C"
