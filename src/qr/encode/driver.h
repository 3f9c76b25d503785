// The QR Code encoding driver.
#ifndef QRSYM_QR_ENCODE_DRIVER_H
#define QRSYM_QR_ENCODE_DRIVER_H

#include "qr/encode/bit_string.h"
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

// The first half of QRCodeEncodeSymbol: checks the request, prepares the
// data and writes the bit stream (Structured Append, ECI, FNC1, then the
// data segments, with an ECI header wherever an ECI escape stood), choosing
// the version when bAutoVersion is set. On success bits holds the stream
// (without terminator or padding) and request->nVersion the version it was
// built for. Fails (false) on: level outside 0..3; fixed version outside
// 1..40; nDataLength outside 0..7100; data longer than the fixed version's
// capacity for the mode; nMode outside 0..4 with data; a fixed mode that
// cannot carry the data; Structured Append index or total outside 1..16,
// index above total or an explicit parity outside 0..255; nEci above 999999; a stream past the
// BitString capacity; no memory; no version up to 40 (printing "Could not find any version to
// encode "). request->pEciMarks is null on return.
bool QRCodeBuildBitStream(QrRequest* request, BitString* bits);

// The same with explicit settings; on failure *f says why (f not null).
bool QRCodeBuildBitStream(QrRequest* request, BitString* bits, const QrSettings& settings,
                          EncodeFailure* f);

}  // namespace qrsym

#endif
