// The QR Code encoding driver: bit stream, codewords, placement and mask.
#ifndef QRSYM_QR_DRIVER_H
#define QRSYM_QR_DRIVER_H

#include "qr/encode/qr_work.h"
#include "qr/encode/request.h"
#include "qr/matrix/module_matrix.h"
#include "qr/matrix/symbol_rows.h"

namespace qrsym {

// Turns a request into a finished symbol (heap ModuleMatrix owned by the
// caller, made from the packed rows of the core below), or nullptr on
// failure. Writes the version used into request->nVersion;
// request->pEciMarks is null on return.
ModuleMatrix* QRCodeEncodeSymbol(QrRequest* request);

// The encoder core that every interface runs: encodes work->request with
// work->settings in the work record's own storage. On success returns the
// symbol as packed rows (heap, the caller's: ReleaseBlock) and sets
// work->request.nVersion, codewordCount and maskUsed; on failure returns
// nullptr with work->failure saying why.
SymbolRows* QRCodeEncodeSymbol(QrWork* work);

}  // namespace qrsym

#endif
