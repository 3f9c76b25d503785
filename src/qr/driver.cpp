/*
 * Encodes a request into a symbol in fixed stages: bit stream, codewords, placement into packed
 * rows, then masking. The core overload keeps its state in a QrWork record and hands back rows.
 * The request overload wraps it with a temporary record, expands the rows into a ModuleMatrix and
 * copies results out to the caller's request and the global count.
 */
#include "qr/driver.h"

#include <cstring>

#include "base/allocation.h"
#include "qr/ecc/codewords.h"
#include "qr/ecc/version_tables.h"
#include "qr/encode/bit_stream.h"
#include "qr/matrix/masking.h"
#include "qr/matrix/symbol_rows.h"

namespace qrsym {

ModuleMatrix* QRCodeEncodeSymbol(QrRequest* request) {
    QrWork* work = NewQrWork(FixedQrSettings());
    if (work == nullptr) return nullptr;
    // The core works on this copy, so the caller's request changes only through the two
    // assignments near the end.
    std::memcpy(&work->request, request, sizeof(QrRequest));
    SymbolRows* rows = QRCodeEncodeSymbol(work);
    ModuleMatrix* matrix = nullptr;
    if (rows != nullptr) {
        matrix = static_cast<ModuleMatrix*>(AllocateBlock(sizeof(ModuleMatrix)));
        // The layout was made for the rows: it is there.
        if (matrix != nullptr)
            RowsToModuleMatrix(*rows, *QRCodeSymbolLayout(rows->version),
                               QRCodeFormatIndex(work->request.nEcLevel, work->maskUsed), matrix);
        ReleaseBlock(rows);
    }
    // The core counts into the work record, so a failed call leaves the global at its previous
    // value.
    if (matrix != nullptr) g_nCodewordCount = work->codewordCount;
    // Runs on failure too, and must come before the work record is released.
    request->nVersion = work->request.nVersion;
    request->pEciMarks = nullptr;
    ReleaseBlock(work);
    return matrix;
}

SymbolRows* QRCodeEncodeSymbol(QrWork* work) {
    QrRequest* request = &work->request;
    EncodeFailure* f = &work->failure;
    if (!QRCodeBuildBitStream(request, &work->bits, work->settings, f)) return nullptr;
    // Saved now because QRCodeCreateCodewords resets nLength to 0 when it succeeds.
    work->streamLength = work->bits.nLength;
    int* codewords =
        QRCodeCreateCodewords(&work->bits, request->nVersion, request->nEcLevel, &work->codewords,
                              work->settings.sink, &work->codewordCount);
    if (codewords == nullptr) {
        // The stream is left as it was: too long for the version, or no memory.
        const bool tooLong =
            work->bits.bOverflow ||
            work->bits.nLength >
                CapacityRow(request->nVersion, request->nEcLevel)[CAPACITY_DATA_BITS];
        if (tooLong) QRCodeFailStreamTooLong(f, request);
        Fail(f, QRSYM_ERR_NO_MEMORY);
        return nullptr;
    }
    const SymbolLayout* layout = QRCodeSymbolLayout(request->nVersion);
    SymbolRows* rows = static_cast<SymbolRows*>(AllocateBlock(sizeof(SymbolRows)));
    if (layout == nullptr || rows == nullptr) {
        // Either pointer may be the null one here, so rows can be a live block that needs
        // releasing.
        ReleaseBlock(rows);
        ReleaseBlock(codewords);
        Fail(f, QRSYM_ERR_NO_MEMORY);
        return nullptr;
    }
    QRCodePlaceCodewordRows(rows, *layout, codewords, work->codewordCount);
    ReleaseBlock(codewords);
    // maskUsed must be set here, as the wrapper derives the format index from it.
    if (!QRCodeMaskSymbolRows(rows, *layout, request->nEcLevel, work->settings.forcedMask,
                              work->settings.sink, &work->maskUsed)) {
        ReleaseBlock(rows);
        Fail(f, QRSYM_ERR_NO_MEMORY);
        return nullptr;
    }
    return rows;
}

}  // namespace qrsym
