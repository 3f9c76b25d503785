// The QR Code bit stream of a request: checks, data preparation, segments
// and the version search.
#ifndef QRSYM_QR_ENCODE_BIT_STREAM_H
#define QRSYM_QR_ENCODE_BIT_STREAM_H

#include "base/bit_string.h"
#include "qr/encode/qr_work.h"
#include "qr/encode/request.h"

namespace qrsym {

// The first half of QRCodeEncodeSymbol (qr/driver.h): checks the request, prepares the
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
// encode ", through settings.sink). request->pEciMarks is null on return.
// On failure *f says why (f not null). The fixed interface's request runs
// with FixedQrSettings().
bool QRCodeBuildBitStream(QrRequest* request, BitString* bits, const QrSettings& settings,
                          EncodeFailure* f);

// Records in *f (when it holds no failure yet) that the stream built for
// request->nVersion does not fit that version's data codewords.
void QRCodeFailStreamTooLong(EncodeFailure* f, const QrRequest* request);

}  // namespace qrsym

#endif
