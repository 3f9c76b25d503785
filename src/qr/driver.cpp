#include "qr/driver.h"

#include <cstring>

#include "base/allocation.h"
#include "qr/ecc/codewords.h"
#include "qr/ecc/version_tables.h"
#include "qr/encode/bit_stream.h"
#include "qr/matrix/masking.h"
#include "qr/matrix/placement.h"

namespace qrsym {

ModuleMatrix* QRCodeEncodeSymbol(QrRequest* request) {
    QrWork* work = NewQrWork(FixedQrSettings());
    if (work == nullptr) return nullptr;
    std::memcpy(&work->request, request, sizeof(QrRequest));
    ModuleMatrix* matrix = QRCodeEncodeSymbol(work);
    if (matrix != nullptr) g_nCodewordCount = work->codewordCount;
    request->nVersion = work->request.nVersion;
    request->pEciMarks = nullptr;
    ReleaseBlock(work);
    return matrix;
}

ModuleMatrix* QRCodeEncodeSymbol(QrWork* work) {
    QrRequest* request = &work->request;
    EncodeFailure* f = &work->failure;
    if (!QRCodeBuildBitStream(request, &work->bits, work->settings, f)) return nullptr;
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
    ModuleMatrix* matrix = static_cast<ModuleMatrix*>(AllocateBlock(sizeof(ModuleMatrix)));
    if (matrix == nullptr) {
        ReleaseBlock(codewords);
        Fail(f, QRSYM_ERR_NO_MEMORY);
        return nullptr;
    }
    const int size = versionTable[request->nVersion - 1][VERSION_ROW_SIZE];
    QRCodeInitMatrix(matrix, size, size, request->nVersion);
    QRCodePlaceCodewords(matrix, codewords, work->codewordCount);
    ReleaseBlock(codewords);
    if (!QRCodeMaskSymbol(matrix, request->nEcLevel, work->settings.forcedMask, work->settings.sink,
                          &work->maskUsed)) {
        ReleaseBlock(matrix);
        Fail(f, QRSYM_ERR_NO_MEMORY);
        return nullptr;
    }
    return matrix;
}

}  // namespace qrsym
