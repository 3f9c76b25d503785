// The QR Code encoding driver: bit stream, codewords, placement and mask.
#ifndef QRSYM_QR_DRIVER_H
#define QRSYM_QR_DRIVER_H

#include "qr/encode/qr_work.h"
#include "qr/encode/request.h"
#include "qr/matrix/module_matrix.h"

namespace qrsym {

// Turns a request into a finished symbol (heap ModuleMatrix owned by the
// caller), or nullptr on failure. Writes the version used into
// request->nVersion; request->pEciMarks is null on return.
ModuleMatrix* QRCodeEncodeSymbol(QrRequest* request);

// The encoder core that every interface runs: encodes work->request with
// work->settings in the work record's own storage. On success returns the
// symbol and sets work->request.nVersion, codewordCount and maskUsed; on
// failure returns nullptr with work->failure saying why.
ModuleMatrix* QRCodeEncodeSymbol(QrWork* work);

}  // namespace qrsym

#endif
