// The QR Code exports: QRCodeEncode2Bitmap, QRCodeEncode2File, Encode2File.
#include <cstring>

#include "api/library_state.h"
#include "api/workspace_style.h"
#include "base/allocation.h"
#include "qr/driver.h"
#include "qr/ecc/codewords.h"
#include "qr/encode/request.h"
#include "qrsym/workspace.h"

namespace {

// Copies the encoding fields of the host's record; false when the data
// cannot be delimited (no length and no zero byte) or is longer than
// szData holds.
bool FillRequest(const WorkSpace* ws, qrsym::QrRequest* request) {
    if (ws->nDataLength < 0 || ws->nDataLength > QRSYM_MAX_DATA) return false;
    size_t length = static_cast<size_t>(ws->nDataLength);
    if (length == 0) {
        const void* end = std::memchr(ws->szData, 0, sizeof ws->szData);
        if (end == nullptr) return false;
        length = static_cast<size_t>(static_cast<const char*>(end) - ws->szData);
    }
    request->nVersion = ws->nVersion;
    request->pEciMarks = nullptr;
    request->nEcLevel = ws->nEcLevel;
    request->nMode = ws->nMode;
    request->nEci = ws->nEci;
    request->nFnc1 = ws->nFnc1;
    request->nSaIndex = ws->nSaIndex;
    request->nSaTotal = ws->nSaTotal;
    request->nAppIndicator = ws->nAppIndicator;
    request->bStructuredAppend = ws->bStructuredAppend;
    request->bTilde = ws->bTilde;
    request->bAutoVersion = ws->bAutoVersion;
    // The encoder reads the data bytes and the zero byte behind them only.
    std::memcpy(request->szData, ws->szData, length);
    request->szData[length] = '\0';
    request->nDataLength = ws->nDataLength;
    request->bOptimalSegments = 0;
    request->bExplicitParity = 0;
    request->nSaParity = 0;
    return true;
}

}  // namespace

extern "C" {

QRSYM_API HBITMAP QRSYM_CALL QRCodeEncode2Bitmap(const WorkSpace* ws) {
    if (ws == nullptr) return nullptr;
    // The work record (request, stream, codeword storage) lives on the heap,
    // so that the export runs on small thread stacks.
    qrsym::QrWork* work = qrsym::NewQrWork(qrsym::FixedQrSettings());
    if (work == nullptr) return nullptr;
    qrsym::SymbolRows* rows =
        FillRequest(ws, &work->request) ? qrsym::QRCodeEncodeSymbol(work) : nullptr;
    // The codeword count of the last symbol, kept for the fixed exports only.
    if (rows != nullptr) qrsym::g_nCodewordCount = work->codewordCount;
    qrsym::ReleaseBlock(work);
    // A failed encode leaves the held bitmap alone. From drawing on, the
    // bitmap held before belongs to the host, also when the drawing fails:
    // the export then returns null and holds nothing.
    if (rows == nullptr) return nullptr;
    qrsym::g_hBitmap = qrsym::DrawModuleRows(qrsym::WorkSpaceStyle(*ws), rows->View());
    qrsym::ReleaseBlock(rows);
    return qrsym::g_hBitmap;
}

QRSYM_API int QRSYM_CALL QRCodeEncode2File(const WorkSpace* ws, const char* path) {
    if (path == nullptr) return 0;
    HBITMAP bitmap = QRCodeEncode2Bitmap(ws);
    if (bitmap == nullptr) return 0;
    const int result = qrsym::WriteBitmapFile(bitmap, path);
    // The host is never handed this bitmap, so it goes with the file written
    // or failed; nothing is held afterwards.
    qrsym::ReleaseLibraryHandles();
    return result;
}

QRSYM_API int QRSYM_CALL Encode2File(const char* data, int ecLevel, int margin, int moduleSize,
                                     const char* path) {
    int result = 0;
    // szData holds at most QRSYM_MAX_DATA bytes: longer text is refused
    // rather than cut.
    const size_t length = data == nullptr ? 0 : strnlen(data, QRSYM_MAX_DATA + 1);
    if (data != nullptr && length <= QRSYM_MAX_DATA) {
        WorkSpace ws;
        InitWorkSpace(&ws);
        ws.crBackground = 0x00FFFFFF;
        ws.bAutoVersion = 1;
        ws.crForeground = 0;
        ws.nEcLevel = ecLevel;
        ws.nMode = 4;
        ws.nMargin = static_cast<uint8_t>(margin & 0xFF);
        ws.nModuleSize = static_cast<uint8_t>(moduleSize & 0xFF);
        std::memcpy(ws.szData, data, length);
        ws.szData[length] = '\0';
        ws.nDataLength = static_cast<int32_t>(length);
        result = QRCodeEncode2File(&ws, path);
    }
    // Encode2File keeps nothing: the bitmap is the library's only while the
    // file is written.
    FreeWorkSpace();
    return result;
}

}  // extern "C"
