// The QR Code encoding driver.
#ifndef QRSYM_QR_ENCODE_DRIVER_H
#define QRSYM_QR_ENCODE_DRIVER_H

#include "qr/encode/request.h"
#include "qr/matrix/module_matrix.h"

namespace qrsym {

// Turns a request into a finished symbol (heap ModuleMatrix owned by the
// caller), or nullptr on failure. Writes the version used into
// request->nVersion; request->pEciMarks is null on return.
ModuleMatrix* QRCodeEncodeSymbol(QrRequest* request);

}  // namespace qrsym

#endif
