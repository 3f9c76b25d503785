// Input preparation: tilde escapes and the value arrays.
#ifndef QRSYM_QR_ENCODE_INPUT_PREP_H
#define QRSYM_QR_ENCODE_INPUT_PREP_H

#include "qr/encode/request.h"

namespace qrsym {

// Expands the tilde escapes of data[0 .. *length - 1] into the process-wide
// expansion buffer and returns it; *length becomes the result length.
// ECI escapes (~e / ~E and six digits) are recorded in request->pEciMarks
// (see input_prep.cpp for the layout); the caller releases it with
// QRCodeReleaseEciMarks. Returns nullptr when the mark list cannot be
// allocated.
const unsigned char* QRCodeExpandTilde(QrRequest* request, const unsigned char* data,
                                       int* length);

// Releases request->pEciMarks and sets it to null.
void QRCodeReleaseEciMarks(QrRequest* request);

// One value per byte (0..255). Owned by the caller (ReleaseBlock); nullptr
// when no memory.
int* QRCodeByteValues(const unsigned char* data, int length);

// One value per byte pair (first byte high); *count receives the number of
// values (length + 1) / 2; entries from *count to length - 1 are 0.
int* QRCodeKanjiValues(const unsigned char* data, int length, int* count);

}  // namespace qrsym

#endif
